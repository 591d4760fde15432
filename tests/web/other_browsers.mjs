// The page in the browsers other than Chromium: Firefox ESR (puppeteer over WebDriver BiDi) and
// WebKitGTK (its WebKitWebDriver, over classic WebDriver, under Xvfb), on the cases that matter
// most: the first picture, keys, a seek, the end and "Run again", a recording out and in, and
// the embed. Each picture is held against the desktop's frame.
//
//   node tests/web/other_browsers.mjs --site build/web/site --native build/release [--only NAME]
//
// Needs `npm ci --prefix tests/web`, and Debian's firefox-esr, webkit2gtk-driver and xvfb
// (scripts/setup.sh web-test). A browser that is missing is skipped (exit code 77 when none
// is there) unless VGA_REQUIRE_WEB=1, which makes it a failure.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { loadPuppeteer, serve } from './harness.mjs';
import { check, comparePictures, Failure, TIME } from './checks.mjs';
import { dumps, nativeFrame, useDesktop } from './desktop.mjs';
import { embedderPages } from './cases/embedding.mjs';

const SKIP = 77;
const required = process.env.VGA_REQUIRE_WEB === '1';
function option(name) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : undefined;
}
const site = resolve(option('--site') ?? 'build/web/site');
const native = resolve(option('--native') ?? 'build/release');
const only = option('--only');
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const onPath = (name) => spawnSync('sh', ['-c', `command -v ${name}`]).status === 0;
const firefox = ['firefox-esr', 'firefox'].map((name) => spawnSync('sh', ['-c', `command -v ${name}`],
  { encoding: 'utf8' }).stdout.trim()).find((path) => path);
const miniBrowser = ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
                     '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser'].find(existsSync);

// --- The two drivers: the same few moves, each as its protocol makes them ------------------

// Firefox through puppeteer.
async function firefoxDriver(puppeteer) {
  const profile = mkdtempSync(join(tmpdir(), 'vga-web-firefox-'));
  const browser = await puppeteer.launch({ browser: 'firefox', executablePath: firefox, headless: true,
                                           userDataDir: profile });
  let page = null;
  const errors = [];
  return {
    name: `Firefox ${(await browser.version()).split('/')[1]}`,
    errors,
    async open(url) {
      if (page) await page.close();
      page = await browser.newPage();
      await page.setViewport({ width: 1024, height: 768 });
      page.on('pageerror', (error) => errors.push(`${page.url()}: ${error.message}`));
      await page.goto(url);
    },
    // `script` is a function body, which may await and finds its values in `args`.
    eval: (script, ...args) =>
      page.evaluate(new Function('args', `return (async () => { ${script} })()`), args),
    click: (selector) => page.click(selector),
    // Keys held together: a chord's modifiers first, each let go after.
    async keys(codes, holdMs = 0) {
      for (const code of codes) await page.keyboard.down(code);
      if (holdMs) await sleep(holdMs);
      for (const code of [...codes].reverse()) await page.keyboard.up(code);
    },
    close: async () => {
      await browser.close().catch(() => {});
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// WebKitGTK's MiniBrowser through WebKitWebDriver: classic WebDriver over HTTP, a few calls.
const webDriverKeys = { Escape: '\uE00C', Control: '\uE009', ArrowRight: '\uE014', F7: '\uE037',
                        F9: '\uE039', KeyV: 'v' };
async function webkitDriver() {
  const port = 20000 + Math.floor(Math.random() * 20000);
  const process_ = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: 'ignore' });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    const response = await fetch(base + path, { method, headers: { 'Content-Type': 'application/json' },
                                                 body: body && JSON.stringify(body) });
    const { value } = await response.json();
    if (!response.ok) throw new Failure(`WebDriver ${path}: ${value?.error}: ${value?.message}`);
    return value;
  };
  let session = null;
  for (let i = 0; i < 50 && !session; ++i) {
    session = await call('POST', '/session', { capabilities: { alwaysMatch: {
      'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } } } }).catch(() => null);
    if (!session) await sleep(200);
  }
  check(session, 'WebKitWebDriver gave no session');
  const id = session.sessionId;
  const at = `/session/${id}`;
  const element = async (selector) => Object.values(await call('POST', `${at}/element`,
    { using: 'css selector', value: selector }))[0];
  await call('POST', `${at}/window/rect`, { width: 1024, height: 768 }).catch(() => {});
  return {
    name: `WebKitGTK ${session.capabilities.browserVersion}`,
    errors: [],
    open: (url) => call('POST', `${at}/url`, { url }),
    eval: (script, ...args) => call('POST', `${at}/execute/sync`,
      { script: `const args = arguments; return (async () => { ${script} })();`, args }),
    click: async (selector) => call('POST', `${at}/element/${await element(selector)}/click`, {}),
    async keys(codes, holdMs = 0) {
      const down = codes.map((code) => ({ type: 'keyDown', value: webDriverKeys[code] }));
      const up = [...codes].reverse().map((code) => ({ type: 'keyUp', value: webDriverKeys[code] }));
      const actions = [...down, ...(holdMs ? [{ type: 'pause', duration: holdMs }] : []), ...up];
      await call('POST', `${at}/actions`, { actions: [{ type: 'key', id: 'keys', actions }] });
    },
    close: async () => {
      await call('DELETE', at).catch(() => {});
      process_.kill();
    },
  };
}

// --- The cases ------------------------------------------------------------------------------

// Waits in the page for `condition` (an expression), or fails saying what it waited for.
async function until(driver, what, condition, ms = 20000) {
  const ends = Date.now() + ms;
  while (Date.now() < ends) {
    if (await driver.eval(`return !!(${condition});`)) return;
    await sleep(50);
  }
  const [frame, line] = await driver.eval("return [window.vgaFrame, document.getElementById('status').textContent];");
  throw new Failure(`${what}: not within ${ms} ms (frame ${frame}, "${line}")`);
}
const held = (frame) => `window.vgaFrame === ${frame} && document.getElementById('status').textContent.endsWith(' paused')`;
async function picture(driver, frame, what, args = ['--time', TIME], program = 'cheerfire') {
  const base64 = await driver.eval(`const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let text = ''; for (let i = 0; i < d.length; i += 0x8000) text += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return btoa(text);`);
  comparePictures(Buffer.from(base64, 'base64'), await nativeFrame(program, frame, args), what);
}

const cases = [
  ['picture, keys and a seek', async (driver, origin) => {
    await driver.open(`${origin}/cheerfire.html?time=${TIME}&t=330f&paused`);
    await until(driver, 'held at 330', held(330));
    await picture(driver, 330, 'the first picture, at frame 330');
    await driver.eval("document.getElementById('screen').focus();");
    await driver.keys(['Control', 'ArrowRight']);
    await until(driver, 'held at 680 after Ctrl+Right', held(680));
    await picture(driver, 680, 'frame 680 after Ctrl+Right');
    await driver.keys(['Control', 'F7']);
    await driver.keys(['Control', 'F7']);
    await until(driver, 'held at 678 after Ctrl+F7 twice', held(678));
    await picture(driver, 678, 'frame 678 after Ctrl+F7 twice');
  }],
  ['end and Run again', async (driver, origin) => {
    await driver.open(`${origin}/blocksmoke.html?t=150f`);
    await until(driver, 'frame 160', 'window.vgaFrame >= 160');
    await driver.eval("document.getElementById('screen').focus();");
    await driver.keys(['Escape'], 300);
    await until(driver, 'the end', "window.vgaExitCode === 0 && !document.getElementById('endnote').hidden");
    const text = await driver.eval("return document.getElementById('endtext').textContent;");
    check(text === 'blocksmoke has ended.', `the end note says "${text}"`);
    await driver.click('#again');
    await until(driver, 'the run again', 'window.vgaExitCode === null && window.vgaFrame >= 20');
  }],
  ['recording out and in', async (driver, origin) => {
    await driver.open(`${origin}/cheerfire.html?time=${TIME}&t=100f`);
    await until(driver, 'frame 110', 'window.vgaFrame >= 110');
    await driver.eval("document.getElementById('screen').focus();");
    await driver.keys(['KeyV'], 50);
    await until(driver, 'frame 140', 'window.vgaFrame >= 140');
    await driver.click('#pause');
    await until(driver, 'paused', "document.getElementById('status').textContent.endsWith(' paused')");
    const frame = await driver.eval('return window.vgaFrame;');
    // The file the save button makes, caught as it is handed to the browser.
    const text = await driver.eval(`const made = URL.createObjectURL;
      let blob = null;
      URL.createObjectURL = (b) => { blob = b; return made.call(URL, b); };
      document.getElementById('save').click();
      URL.createObjectURL = made;
      return blob.text();`);
    check(/^v:down@\d+f$/m.test(text), `the recording holds no v typed:\n${text}`);
    const file = join(dumps, `other-${Date.now()}.keys`);
    writeFileSync(file, text);
    await picture(driver, frame, "the page's recording replayed on the desktop", ['--keys', '@' + file]);
    // And back in, dropped on the page as a file: the run it holds, to its end.
    await driver.eval(`const file = new File([args[0]], 'back.keys', { type: 'text/plain' });
      const data = new DataTransfer(); data.items.add(file);
      document.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));`, text);
    await until(driver, "the recording's end", 'window.vgaExitCode !== null && window.vgaFrame >= 0');
    const end = await driver.eval("return document.getElementById('endtext').textContent;");
    check(end === `The run stops here, at frame ${frame}, where its recording ends.`, `the end note says "${end}"`);
    await picture(driver, frame, 'the recording replayed in the page', ['--keys', '@' + file]);
  }],
  ['embed', async (driver, origin) => {
    await driver.open(`${origin}/embedder.html`);
    const ask = (message) => driver.eval(`return Promise.race([window.ask(args[0]),
      new Promise((done) => setTimeout(() => done(null), 20000))]);`, message);
    await until(driver, 'the embed', "document.querySelector('iframe').contentWindow.document.getElementById('status')?.textContent.endsWith(' paused')");
    const first = await ask({ vga: 'state' });
    check(first && first.frame === 0 && first.paused, `at the start: ${JSON.stringify(first)}`);
    const refused = await ask({ vga: 'seek', frame: 1e15 });
    check(refused && refused.error && !refused.ended, `a seek too far: ${JSON.stringify(refused)}`);
    const sought = await ask({ vga: 'seek', frame: 500 });
    check(sought && sought.frame === 500 && sought.paused, `asked to seek: ${JSON.stringify(sought)}`);
    const played = await ask({ vga: 'play' });
    check(played && !played.paused && !played.ended, `asked to play: ${JSON.stringify(played)}`);
  }],
];

// --- Run ------------------------------------------------------------------------------------

function unavailable(what) {
  console.log(`other browsers: ${what}` + (required ? '' : ' (skipped; VGA_REQUIRE_WEB=1 makes it a failure)'));
  return required;
}
if (!existsSync(join(site, 'index.html'))) process.exit(unavailable(`no site at ${site}`) ? 1 : SKIP);
const puppeteer = await loadPuppeteer();
const makers = [];
let missing = false;
if (firefox && puppeteer) makers.push(() => firefoxDriver(puppeteer));
else missing = unavailable('no firefox-esr, or no puppeteer-core') || missing;
// WebKitGTK draws in an X display: Xvfb's, where there is none.
let xvfb = null;
if (miniBrowser && onPath('WebKitWebDriver') && (process.env.DISPLAY || onPath('Xvfb'))) {
  makers.push(async () => {
    if (!process.env.DISPLAY) {
      xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                   { stdio: ['ignore', 'pipe', 'ignore'] });
      const display = await new Promise((done) => xvfb.stdout.once('data', (chunk) => done(String(chunk).trim())));
      process.env.DISPLAY = `:${display}`;
    }
    return webkitDriver();
  });
} else {
  missing = unavailable('no WebKitWebDriver, MiniBrowser or Xvfb (webkit2gtk-driver, xvfb)') || missing;
}
if (!makers.length) process.exit(missing ? 1 : SKIP);

useDesktop(native, join(native, 'tests', 'web', 'web_crt_frame'));
const server = await serve(site, embedderPages);
let failures = missing ? 1 : 0;
let ran = 0;
try {
  for (const make of makers) {
    const driver = await make();
    try {
      for (const [name, body] of cases) {
        if (only && !name.includes(only)) continue;
        ++ran;
        const t0 = Date.now();
        try {
          await body(driver, server.origin);
          console.log(`ok    ${driver.name}: ${name} (${Date.now() - t0} ms)`);
        } catch (error) {
          ++failures;
          console.log(`FAIL  ${driver.name}: ${name} (${Date.now() - t0} ms): ` +
                      (error instanceof Failure ? error.message : error.stack));
        }
      }
      if (driver.errors.length) {
        ++failures;
        console.log(`FAIL  ${driver.name}: page errors:\n    ${driver.errors.join('\n    ')}`);
      }
    } finally {
      await driver.close();
    }
  }
} finally {
  await server.close();
  if (xvfb) xvfb.kill();
  rmSync(dumps, { recursive: true, force: true });
}
console.log(`other browsers: ${ran - failures} of ${ran} passed`);
process.exit(failures ? 1 : 0);
