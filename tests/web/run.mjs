// The browser build in a real browser: each page's canvas against the desktop's raw dump of the
// same frame, keys typed into the page, the links that replay a moment, and every request the
// pages make.
//
//   node tests/web/run.mjs --site build/web/site --native build/release [--keep DIR] [--only TEXT]
//
// Needs `npm ci --prefix tests/web` (puppeteer-core, which brings no browser) and chromium on
// PATH or in CHROMIUM. A missing site, module or browser skips (exit code 77) unless
// VGA_REQUIRE_WEB=1, which makes any of them a failure. --keep DIR keeps a screenshot of each
// page there; --only TEXT runs only the tests whose names hold TEXT.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { findChromium, launch, loadPuppeteer, serve, shownFrame, watchRequests } from
  './harness.mjs';

const SKIP = 77;
// The time of day of the runs that must be the same every time (cheerfire's fire).
const TIME = '12:34:56.78';
const WIDTH = 320;
const HEIGHT = 200;
const required = process.env.VGA_REQUIRE_WEB === '1';

function option(name) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : undefined;
}
function unavailable(what) {
  console.log(`web test: ${what}` + (required ? '' : ' (skipped; VGA_REQUIRE_WEB=1 makes it a failure)'));
  process.exit(required ? 1 : SKIP);
}

const site = resolve(option('--site') ?? 'build/web/site');
const native = resolve(option('--native') ?? 'build/release');
const keep = option('--keep');
if (!existsSync(join(site, 'index.html'))) unavailable(`no site at ${site}: scripts/web.sh builds it`);
const puppeteer = await loadPuppeteer();
if (!puppeteer) unavailable('puppeteer-core is not installed: run npm ci --prefix tests/web');
const chromium = findChromium();
if (!chromium) unavailable('no chromium on PATH or in CHROMIUM: scripts/setup.sh web-test installs it');
const crtFrame = join(native, 'tests', 'web', 'web_crt_frame');
for (const file of [...['blocksmoke', 'cheerfire', 'bannershow'].map((p) => join(native, p, p)), crtFrame]) {
  if (!existsSync(file)) {
    console.log(`web test: no ${file}: build the release preset first`);
    process.exit(1);
  }
}

// --- The desktop's frames -------------------------------------------------------------------

const dumps = mkdtempSync(join(tmpdir(), 'vga-web-dumps-'));
const dumpFiles = new Map();
let dumpCount = 0;

// The picture of `frame` as the desktop build shows it, RGBA, from its headless raw dump.
async function nativeFrame(program, frame, args = []) {
  const dump = readFileSync(await dumpFile(program, frame, args));
  // platform::WidenDacComponent: the top bits repeated below, so 63 becomes 255.
  const widen = (v) => (v << 2) | (v >> 4);
  const rgba = Buffer.alloc(WIDTH * HEIGHT * 4);
  for (let i = 0; i < WIDTH * HEIGHT; ++i) {
    const entry = 65536 + dump[i] * 3;
    rgba[i * 4] = widen(dump[entry]);
    rgba[i * 4 + 1] = widen(dump[entry + 1]);
    rgba[i * 4 + 2] = widen(dump[entry + 2]);
    rgba[i * 4 + 3] = 255;
  }
  return rgba;
}
// The same frame with the CRT look, as the window draws it (--crt) in a picture `width` x
// `height`.
async function nativeCrtFrame(program, frame, args, width, height) {
  const out = join(dumps, `crt-${dumpCount++}.rgba`);
  await runDesktop(crtFrame, [await dumpFile(program, frame, args), String(width), String(height), out]);
  return readFileSync(out);
}
// A desktop program run to its end; its error output.
function runDesktop(file, argv) {
  return new Promise((done, fail) => {
    const child = spawn(file, argv, { stdio: ['ignore', 'ignore', 'pipe'] });
    let text = '';
    child.stderr.on('data', (chunk) => { text += chunk; });
    child.on('error', fail);
    child.on('close', (code) => code === 0 ? done(text)
      : fail(new Error(`${file} ${argv.join(' ')}: exit code ${code}: ${text.trim()}`)));
  });
}
// The desktop's raw dump of `frame`, made once.
function dumpFile(program, frame, args = []) {
  const id = JSON.stringify([program, frame, args]);
  if (!dumpFiles.has(id)) dumpFiles.set(id, dumpFrame(program, frame, args));
  return dumpFiles.get(id);
}
async function dumpFrame(program, frame, args) {
  const dir = join(dumps, String(dumpCount++));
  const argv = ['--headless', '--frames', String(frame + 1), '--dump-frames', `${frame}-${frame}`,
                '--dump', dir, ...args];
  const stderr = await runDesktop(join(native, program, program), argv);
  const file = join(dir, String(frame).padStart(6, '0') + '.vga');
  if (!existsSync(file)) throw new Error(`${program} ${argv.join(' ')} wrote no ${file}: ${stderr}`);
  const length = readFileSync(file).length;
  if (length !== 65536 + 768) throw new Error(`${file}: ${length} bytes`);
  return file;
}

// --- Checks ---------------------------------------------------------------------------------

class Failure extends Error {}
function check(condition, message) {
  if (!condition) throw new Failure(message);
}
// Two RGBA pictures `width` pixels wide.
function comparePictures(got, want, what, width = WIDTH) {
  check(got.length === want.length, `${what}: ${got.length} bytes of canvas, not ${want.length}`);
  let differ = 0;
  let first = -1;
  for (let i = 0; i < want.length; i += 4) {
    if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2] ||
        got[i + 3] !== want[i + 3]) {
      if (first < 0) first = i;
      ++differ;
    }
  }
  if (differ > 0) {
    const p = first / 4;
    const at = (b) => `(${[...b.subarray(first, first + 4)].join(',')})`;
    throw new Failure(`${what}: ${differ} of ${want.length / 4} pixels differ, the first at ` +
                      `x ${p % width}, y ${Math.floor(p / width)}: ${at(got)}, not ${at(want)}`);
  }
}
function isBlack(pixels) {
  for (let i = 0; i < pixels.length; i += 4) {
    if (pixels[i] || pixels[i + 1] || pixels[i + 2]) return false;
  }
  return true;
}

// --- The pages ------------------------------------------------------------------------------

// A page of someone else's with a program in an iframe: it asks through postMessage and keeps
// the answers.
const embedder = `<!doctype html><meta charset="utf-8"><title>embedder</title><link rel="icon" href="data:,">
<iframe src="cheerfire.html?embed&time=${TIME}" width="640" height="530"></iframe>
<script>
  const frame = document.querySelector('iframe');
  const asked = new Map();
  let next = 0;
  window.ask = (message) => new Promise((resolve) => {
    asked.set(++next, resolve);
    frame.contentWindow.postMessage({ ...message, id: next }, '*');
  });
  window.addEventListener('message', (event) => {
    if (event.source === frame.contentWindow && asked.has(event.data.id)) asked.get(event.data.id)(event.data);
  });
</script>`;
const server = await serve(site, { '/embedder.html': { type: 'text/html; charset=utf-8', body: embedder } });
const { browser, close } = await launch(puppeteer, chromium);
const badRequests = [];
const pageErrors = [];
const contexts = [];

async function openPage(path, { fresh = false, viewport = null } = {}) {
  let context = browser.defaultBrowserContext();
  if (fresh) {
    context = await browser.createBrowserContext();
    contexts.push(context);
  }
  const page = await context.newPage();
  watchRequests(page, server.origin, badRequests);
  page.on('pageerror', (error) => pageErrors.push(`${page.url()}: ${error.message}`));
  // A page that aborts (a broken build, say) fails its wait at once instead of at the timeout.
  page.aborted = new Promise((_, reject) => page.once('pageerror', (error) =>
    reject(new Failure(`${page.url()}: ${error.message}`))));
  page.aborted.catch(() => {});
  if (viewport) await page.setViewport(viewport);
  await page.goto(path.startsWith('http') ? path : `${server.origin}/${path}`);
  return page;
}
const status = (page) => page.$eval('#status', (element) => element.textContent);
// What the pause button offers, as it tells a screen reader and its tooltip.
const pauseWord = (page) => page.$eval('#pause', (b) => b.getAttribute('aria-label'));
const frameNow = (page) => page.evaluate(() => window.vgaFrame);
// `page` may be a frame of a page too.
function until(page, what, predicate, arg, timeout = 20000) {
  const waited = page.waitForFunction(predicate, { timeout, polling: 10 }, arg);
  return Promise.race([waited, page.aborted ?? waited]).catch(async (error) => {
    if (error instanceof Failure) throw error;
    throw new Failure(`${what}: not within ${timeout} ms (frame ${await frameNow(page)}, ` +
                      `"${await status(page)}"): ${error.message.split('\n')[0]}`);
  });
}
const untilFrame = (page, frame) => until(page, `frame ${frame}`,
  (f) => window.vgaFrame >= f, frame);
// Passing the frame ends the wait at once, and fails.
async function untilHeld(page, frame) {
  await until(page, `held at frame ${frame}`, (f) => window.vgaFrame > f ||
    (window.vgaFrame === f && document.getElementById('status').textContent.endsWith(' paused')),
  frame);
  const now = await frameNow(page);
  check(now === frame, `not held at frame ${frame}: the run went on to ${now} ("${await status(page)}")`);
}
const untilEnded = (page) => until(page, 'the end of the run', () => window.vgaExitCode !== null);
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
// Two of the page's animation frames: whatever a change of its layout re-fits has been re-fitted.
const twoFrames = (page) =>
  page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
// A click at x, y of the page held down over a frame of the page's, as a hand holds it: what
// the page moves under the pointer meanwhile shows.
async function heldClick(page, x, y) {
  await page.mouse.move(x, y);
  await page.mouse.down();
  await twoFrames(page);
  await page.mouse.up();
}

async function screenshot(page, name) {
  if (keep) await page.screenshot({ path: join(keep, `${name}.png`) });
}

const shown = shownFrame;
const canvasPixels = async (page) => (await shownFrame(page)).pixels;
// The end of a run the program ended itself: the picture it left (or, where that is black, the
// last with anything in it) under a note, "Run again", and the controls of a live run disabled,
// and looking it.
async function expectEndedWithZero(page, program) {
  await untilEnded(page);
  check(await page.evaluate(() => window.vgaExitCode) === 0,
        `${program} ended with exit code ${await page.evaluate(() => window.vgaExitCode)}`);
  const line = await status(page);
  check(line === `${program}: ended with exit code 0`, `status line "${line}" after the end`);
  const end = await page.evaluate(() => {
    const look = (id) => {
      const style = getComputedStyle(document.getElementById(id));
      return `${style.color} ${style.backgroundColor} ${style.cursor}`;
    };
    return {
      note: document.getElementById('endnote').hidden ? null : document.getElementById('endtext').textContent,
      again: !document.getElementById('again').hidden,
      disabled: ['link', 'pause', 'step', 'back', 'forward', 'restart', 'esc']
        .filter((id) => !document.getElementById(id).disabled),
      looks: [look('pause'), look('fullscreen')],
    };
  });
  check(end.note === `${program} has ended.`, `the end note is "${end.note}"`);
  check(end.again, 'no "Run again" button after the end');
  check(end.disabled.length === 0, `${end.disabled.join(', ')} still enabled after the end`);
  check(end.looks[0] !== end.looks[1], `a disabled button looks like an enabled one: ${end.looks[0]}`);
  check(!isBlack(await canvasPixels(page)), `${program} left no picture after its end`);
}
// A link as the page makes it: the button, then the URL it shows and keeps.
async function makeLink(page) {
  await page.click('#link');
  const link = await page.evaluate(() => window.vgaLastLink);
  const shownLink = await page.$eval('#linkout', (element) => element.value);
  check(typeof link === 'string' && link === shownLink,
        `the link "${link}" and the one shown, "${shownLink}", differ`);
  check(link.startsWith(server.origin + '/'), `the link ${link} leaves the page's origin`);
  const request = link.split('#')[0];
  check(request.length < 8192, `the link asks the server for ${request.length} bytes`);
  return new URL(link);
}
// Pauses a live page and returns what it holds.
async function pause(page) {
  await page.click('#pause');
  await until(page, 'paused', () => document.getElementById('status').textContent.endsWith(' paused'));
  check(await pauseWord(page) === 'Resume', 'the pause button says Pause');
  return shown(page);
}
// The replay of `link` in a page of its own must hold `frame` exactly as `pixels`, and so must
// the desktop given the same time and keys.
async function expectLinkReplays(link, program, frame, pixels, what) {
  const t = link.searchParams.get('t');
  check(t === `${frame}f`, `${what}: the link holds t=${t}, not ${frame}f`);
  check(link.searchParams.has('paused'), `${what}: the link does not hold the run paused`);
  const replay = await openPage(link.href, { fresh: true });
  await untilHeld(replay, frame);
  comparePictures(await canvasPixels(replay), pixels, `${what}: the link's page`);
  const args = ['--time', link.searchParams.get('time')];
  const keys = link.searchParams.get('keys') ?? new URLSearchParams(link.hash.slice(1)).get('keys');
  if (keys) args.push('--keys', keys);
  comparePictures(pixels, await nativeFrame(program, frame, args), `${what}: the desktop`);
  return replay;
}

// Frames that show something of each program's own: blocksmoke's still start and two steps of
// its cycle, the fire with a message crisp and later ones burning, bannershow's two burns and
// its closing line.
const chosenFrames = [
  { program: 'blocksmoke', frames: [100, 700, 1234] },
  { program: 'cheerfire', frames: [330, 520, 1500], time: TIME },
  { program: 'bannershow', frames: [300, 440, 1000] },
];

const tests = [];
const test = (name, body) => tests.push({ name, body });

for (const { program, frames, time } of chosenFrames) {
  test(`frames.${program}`, async () => {
    const args = time ? ['--time', time] : [];
    for (const frame of frames) void nativeFrame(program, frame, args).catch(() => {});
    for (const frame of frames) {
      const page = await openPage(`${program}.html?${time ? `time=${time}&` : ''}t=${frame}f&paused`);
      await untilHeld(page, frame);
      const line = await status(page);
      check(line.startsWith(`${program}  `) && line.includes(` frame ${frame}  paused`),
            `status line "${line}" at frame ${frame}`);
      comparePictures(await canvasPixels(page), await nativeFrame(program, frame, args),
                      `${program} frame ${frame}`);
      await screenshot(page, `${program}-${frame}`);
      await page.close();
    }
  });
}

// blocksmoke tests Esc once a step and not in its start pause, so the run starts past it.
for (const { program, query, args = [], how, again = false } of [
  { program: 'blocksmoke', query: 't=150f', how: 'keyboard' },
  { program: 'blocksmoke', query: 't=150f', how: 'button' },
  { program: 'cheerfire', query: `time=${TIME}&t=100f`, args: ['--time', TIME], how: 'keyboard',
    again: true },
]) {
  test(`keys.${program}.esc-${how}`, async () => {
    const page = await openPage(`${program}.html?${query}`);
    const start = Number(query.match(/t=(\d+)f/)[1]);
    await untilFrame(page, start + 10);
    check(await page.evaluate(() => window.vgaExitCode) === null, `${program} ended by itself`);
    if (how === 'button') {
      await page.click('#esc');
    } else {
      await page.keyboard.down('Escape');
      await sleep(300);
      await page.keyboard.up('Escape');
    }
    await expectEndedWithZero(page, program);
    await screenshot(page, `${program}-ended`);
    if (again) {
      // A fresh machine in the same page: the same run from its start, frame for frame the
      // desktop's.
      await page.evaluate(() => { window.vgaSamePage = true; });
      await page.click('#again');
      await until(page, 'the second run', () => window.vgaExitCode === null && window.vgaFrame >= 0 &&
        document.getElementById('endnote').hidden);
      await untilFrame(page, start + 30);
      const second = await pause(page);
      check(await page.evaluate(() => window.vgaSamePage === true), '"Run again" loaded the page again');
      comparePictures(second.pixels, await nativeFrame(program, second.frame, args),
                      `${program} run again, frame ${second.frame}`);
    }
    await page.close();
  });
}

// The pause button says what it would do, from the first frame on, however the run was paused.
for (const { name, query, duringSeek } of [
  { name: 'given-paused', query: 'blocksmoke.html?t=700f&paused', duringSeek: false },
  { name: 'paused-while-seeking', query: 'blocksmoke.html?t=30000f', duringSeek: true },
]) {
  test(`pause.${name}`, async () => {
    const page = await openPage(query);
    const button = () => pauseWord(page);
    const frame = Number(query.match(/t=(\d+)f/)[1]);
    if (duringSeek) {
      await until(page, 'seeking', () => document.getElementById('status').textContent.includes('  seeking to '));
      await page.click('#pause');
    }
    await untilHeld(page, frame);
    check(await button() === 'Resume', `held at frame ${frame}, the button says "${await button()}"`);
    await sleep(200);
    check(await frameNow(page) === frame, `held at frame ${frame}, the run went on`);
    await page.click('#pause');
    await untilFrame(page, frame + 10);
    check(await button() === 'Pause', `playing, the button says "${await button()}"`);
    check(!(await status(page)).includes('paused'), `playing, the status line says "${await status(page)}"`);
    await page.close();
  });
}

test('keys.bannershow.closing-line', async () => {
  // ?t=14.5 plays live from the closing line on: a still picture that waits for a key.
  const page = await openPage('bannershow.html?t=14.5');
  await untilFrame(page, 1);
  const first = await shown(page);
  comparePictures(first.pixels, await nativeFrame('bannershow', first.frame),
                  `bannershow at ?t=14.5 (frame ${first.frame})`);
  await untilFrame(page, first.frame + 20);
  check(await page.evaluate(() => window.vgaExitCode) === null, 'bannershow ended without a key');
  await screenshot(page, 'bannershow-closing');
  await page.keyboard.press('KeyK');
  await expectEndedWithZero(page, 'bannershow');
  await page.close();
});

test('link.bannershow.early-key', async () => {
  // A key typed early waits in the BIOS queue and ends the closing line's wait at once; the
  // link carries it, so that its replay past the closing line ends by itself.
  const page = await openPage('bannershow.html');
  await untilFrame(page, 30);
  await page.keyboard.press('Space', { delay: 50 });
  await untilFrame(page, 200);
  const { frame, pixels } = await pause(page);
  const link = await makeLink(page);
  check(/space:down@\d+f/.test(link.searchParams.get('keys') ?? ''),
        `the link ${link.href} does not hold the Space typed`);
  const replay = await expectLinkReplays(link, 'bannershow', frame, pixels, 'bannershow');
  await replay.close();
  const onward = new URL(link.href);
  onward.searchParams.set('t', '1100f');
  onward.searchParams.delete('paused');
  const ended = await openPage(onward.href, { fresh: true });
  await expectEndedWithZero(ended, 'bannershow');
  check(await frameNow(ended) < 1100, `bannershow ran on to frame ${await frameNow(ended)}`);
  await ended.close();
  await page.close();
});

test('link.cheerfire.chained', async () => {
  // Without ?time the run takes the real time of day; the link must carry it. Letters change
  // nothing visible but are recorded; the Esc typed in the link's own page starts the fade, so
  // the second link shows whether keys from both pages land at their frames.
  const page = await openPage('cheerfire.html');
  await untilFrame(page, 60);
  await page.keyboard.type('vga', { delay: 40 });
  await untilFrame(page, 120);
  const one = await pause(page);
  const link = await makeLink(page);
  check(/^\d\d:\d\d:\d\d\.\d\d$/.test(link.searchParams.get('time') ?? ''),
        `the link ${link.href} holds no time of day`);
  check((link.searchParams.get('keys') ?? '').split(',').length === 6,
        `the link ${link.href} does not hold the three letters typed, down and up`);
  const replay = await expectLinkReplays(link, 'cheerfire', one.frame, one.pixels, 'cheerfire');
  await page.close();

  await replay.click('#pause');
  await untilFrame(replay, one.frame + 20);
  await replay.keyboard.down('Escape');
  await sleep(50);
  await replay.keyboard.up('Escape');
  await untilFrame(replay, one.frame + 60);
  const two = await pause(replay);
  const second = await makeLink(replay);
  check(/^esc:down@\d+f,esc:up@\d+f,/.test(second.searchParams.get('keys') ?? ''),
        `the second link ${second.href} does not put the Esc typed before the earlier keys`);
  const again = await expectLinkReplays(second, 'cheerfire', two.frame, two.pixels,
                                        'cheerfire, second link');
  await screenshot(again, 'cheerfire-fading');
  check(await again.evaluate(() => window.vgaExitCode) === null, 'the fade ended before its link');
  await again.close();
  await replay.close();
});

// The CRT look is the window's: the run makes the picture at its size in device pixels with the
// window's converter, and makes it again when that size changes while the run is held; where
// the picture is under 400 pixels tall it is plain, and the page says so. The button turns it
// off (back to the 320 x 200 picture) and on, and a link keeps it.
const crtCases = [
  { width: 1024, height: 768, deviceScaleFactor: 1, lines: true },
  { width: 375, height: 667, deviceScaleFactor: 3, lines: true },
  { width: 320, height: 480, deviceScaleFactor: 1, lines: false },
];
test('crt.cheerfire', async () => {
  const frame = 330;
  const args = ['--time', TIME];
  const page = await openPage(`cheerfire.html?time=${TIME}&t=${frame}f&paused&crt`,
                              { viewport: crtCases[0] });
  await untilHeld(page, frame);
  const crtDrawn = () => {
    const canvas = document.getElementById('screen');
    const wide = Math.round(parseFloat(canvas.style.width) * devicePixelRatio);
    const tall = Math.round(parseFloat(canvas.style.height) * devicePixelRatio);
    return canvas.width === wide && canvas.height === tall && tall !== 200;
  };
  const expectCrt = async (what) => {
    await until(page, `${what}: the CRT picture at its size`, crtDrawn);
    // The page may fit the picture again as its words change: the size read with the pixels.
    const { frame: held, pixels, width, height } = await shown(page);
    comparePictures(pixels, await nativeCrtFrame('cheerfire', held, args, width, height),
                    `${what}: ${width} x ${height}, frame ${held}`, width);
    return height;
  };
  for (const { width, height, deviceScaleFactor, lines } of crtCases) {
    const what = `${width} x ${height} at ${deviceScaleFactor} x`;
    await page.setViewport({ width, height, deviceScaleFactor });
    const tall = await expectCrt(what);
    const said = await page.$eval('#scale', (note) => note.textContent);
    check((tall >= 400) === lines && said.includes('CRT lines') === !lines,
          `${what}: a picture ${tall} pixels tall, and the page says "${said}"`);
    await screenshot(page, `crt-${width}x${height}`);
  }
  await page.setViewport(crtCases[0]);
  await expectCrt('back at the first size');
  await page.click('#crt');
  await until(page, 'the plain picture', () => document.getElementById('screen').width === 320);
  comparePictures(await canvasPixels(page), await nativeFrame('cheerfire', frame, args),
                  'the CRT look turned off');
  await page.click('#crt');
  await expectCrt('turned on again');
  check((await makeLink(page)).searchParams.has('crt'), 'the link leaves the CRT look out');
  // The end keeps the last picture with something in it, with the CRT look.
  await page.click('#pause');
  await page.focus('#screen');
  await page.keyboard.down('Escape');
  await sleep(50);
  await page.keyboard.up('Escape');
  await expectEndedWithZero(page, 'cheerfire');
  check(await page.evaluate(crtDrawn), 'the end picture is not the CRT one');
  await page.close();
});

// The window's seek and pause keys work in the page too, and so do the buttons that stand for
// them: 5 s forward, 5 s back (a fresh machine run to there with the keys typed before it),
// pause, one frame on and back again (a fresh run too), back to the start; the frame held is the
// desktop's.
for (const how of ['keys', 'buttons']) {
  test(`seek.cheerfire.${how}`, async () => {
    const page = await openPage(`cheerfire.html?time=${TIME}&t=100f`);
    await untilFrame(page, 110);
    await page.keyboard.press('KeyV', { delay: 40 });
    const chords = { forward: 'ArrowRight', back: 'ArrowLeft', pause: 'F9', step: 'F10',
                     stepback: 'F7', restart: 'Home' };
    const press = async (action) => {
      if (how === 'buttons') {
        // Low on the button, where the page moving under the press would take it off it.
        const box = await page.$eval(`#${action}`, (b) => b.getBoundingClientRect().toJSON());
        return heldClick(page, box.left + box.width / 2, box.bottom - 4);
      }
      await page.keyboard.down('Control');
      await page.keyboard.press(chords[action]);
      await page.keyboard.up('Control');
    };
    await press('forward');
    await until(page, 'seeking forward', () => window.vgaFrame >= 460);
    const ahead = await frameNow(page);
    await press('back');
    await until(page, 'seeking back', (f) => window.vgaFrame < f - 200 &&
      !document.getElementById('status').textContent.includes('seeking'), ahead);
    await press('pause');
    await until(page, 'paused', () => document.getElementById('status').textContent.endsWith(' paused'));
    check(await pauseWord(page) === 'Resume', 'paused, the pause button says Pause');
    const before = await shown(page);
    const paused = before.frame;
    await press('step');
    await untilHeld(page, paused + 1);
    const held = await shown(page);
    const link = await makeLink(page);
    check(/v:down@\d+f/.test(link.searchParams.get('keys') ?? ''),
          `the link ${link.href} lost the V typed before the seek back`);
    const replay = await expectLinkReplays(link, 'cheerfire', held.frame, held.pixels,
                                           `cheerfire after seeking (${how})`);
    await replay.close();
    await press('stepback');
    await until(page, 'one frame back', (f) => window.vgaFrame === f &&
      document.getElementById('status').textContent.endsWith(' paused'), paused);
    comparePictures(await canvasPixels(page), before.pixels,
                    `cheerfire one frame back (${how})`);
    await press('restart');
    await until(page, 'back at the start', () => window.vgaFrame === 0 &&
      document.getElementById('status').textContent.endsWith(' paused'));
    comparePictures(await canvasPixels(page), await nativeFrame('cheerfire', 0, ['--time', TIME]),
                    `cheerfire back at the start (${how})`);
    await page.close();
  });
}

// --- The inspector --------------------------------------------------------------------------

// The desktop's --events row of `frame`, as name -> value.
async function nativeEvents(program, frame, args) {
  const file = join(dumps, `events-${dumpCount++}.tsv`);
  await nativeFrame(program, frame, [...args, '--events', file]);
  const [header, ...rows] = readFileSync(file, 'utf8').trimEnd().split('\n');
  const cells = rows.map((row) => row.split('\t')).find((row) => Number(row[0]) === frame);
  check(cells, `the desktop's --events holds no row for frame ${frame}`);
  return Object.fromEntries(header.split('\t').map((name, i) => [name, cells[i]]));
}
// What the page's panel shows, read from its canvas's own pixels (the panel's, 336 x 476 or as
// the run draws it): the centres of the cursor's and the pinned pixel's swatches
// (host/inspector/inspector_panel.cpp), and the counts it draws, by name.
function panelReadout() {
  const panel = document.getElementById('panel');
  if (panel.hidden || !panel.width) return null;
  const data = panel.getContext('2d').getImageData(0, 0, panel.width, panel.height).data;
  const at = (x, y) => [...data.subarray((y * panel.width + x) * 4, (y * panel.width + x) * 4 + 3)];
  const counts = Object.fromEntries(window.vgaInspectorCounts().split(' ').filter(Boolean)
    .map((word) => word.split('=')));
  return { cursor: at(312, 255), pinned: at(312, 279), counts };
}
const colourAt = (rgba, x, y) => [...rgba.subarray((y * WIDTH + x) * 4, (y * WIDTH + x) * 4 + 3)];
// As host::TintChanged: half the colour and half magenta.
const tinted = ([r, g, b]) => [(r >> 1) + 127, g >> 1, (b >> 1) + 127];
// A hash of the picture's canvas, to wait for it to change. Runs in the page.
function pictureHash() {
  const canvas = document.getElementById('screen');
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let hash = 0;
  for (let i = 0; i < data.length; ++i) hash = (Math.imul(hash, 31) + data[i]) >>> 0;
  return hash;
}
// The middle of picture pixel (x, y) on the page.
async function pointAtPixel(page, x, y, how = 'move') {
  const box = await page.$eval('#screen', (c) => c.getBoundingClientRect().toJSON());
  const [cx, cy] = [box.left + (x + 0.5) * box.width / WIDTH, box.top + (y + 0.5) * box.height / HEIGHT];
  await (how === 'tap' ? page.touchscreen.tap(cx, cy) : page.mouse.move(cx, cy));
}
async function clickPanel(page, x, y) {
  const box = await page.$eval('#panel', (c) => c.getBoundingClientRect().toJSON());
  const width = await page.$eval('#panel', (c) => c.width);
  const scale = box.width / width;
  await heldClick(page, box.left + (x + 0.5) * scale, box.top + (y + 0.5) * scale);
}
// What is wrong with the layout with the panel shown: the picture and the panel each wholly
// inside the stage's width, apart, the picture 4:3 and whole on screen, the panel at a whole
// number of device pixels to each of its own, nothing wider than the window. Runs in the page.
function inspectorLayoutProblems() {
  const problems = [];
  const stage = document.getElementById('stage').getBoundingClientRect();
  const picture = document.getElementById('screen').getBoundingClientRect();
  const element = document.getElementById('panel');
  const panel = element.getBoundingClientRect();
  const size = (r) => `${r.width} x ${r.height} at ${r.left}, ${r.top}`;
  if (element.hidden || !panel.width) return ['no panel'];
  for (const [name, box] of [['picture', picture], ['panel', panel]]) {
    if (box.left < stage.left - 0.01 || box.right > stage.right + 0.01) {
      problems.push(`the ${name}, ${size(box)}, sticks out of the stage, ${size(stage)}`);
    }
  }
  if (picture.top < stage.top - 0.01 || picture.bottom > stage.bottom + 0.01) {
    problems.push(`the picture, ${size(picture)}, is not wholly in the stage, ${size(stage)}`);
  }
  if (picture.right > panel.left + 0.01 && panel.right > picture.left + 0.01 &&
      picture.bottom > panel.top + 0.01 && panel.bottom > picture.top + 0.01) {
    problems.push(`the panel, ${size(panel)}, lies over the picture, ${size(picture)}`);
  }
  if (Math.abs(picture.width * 3 - picture.height * 4) > 4) problems.push(`the picture, ${size(picture)}, is not 4:3`);
  const scale = panel.width * devicePixelRatio / element.width;
  if (Math.abs(scale - Math.round(scale)) > 0.01 && panel.width < stage.width - 1) {
    problems.push(`the panel is ${scale} device pixels to its pixel`);
  }
  const wide = document.documentElement.scrollWidth;
  if (wide > innerWidth) problems.push(`the page is ${wide} px wide in a window ${innerWidth} px wide`);
  return problems;
}

// With ?inspect the run draws the window's panel beside the picture: the pixel under the
// pointer and the pinned one read back from the panel's pixels are the desktop's colours of
// those pixels, its counts are the desktop's --events row, and both follow a step on and back;
// the changed pixels' shade is on the page's picture only while it is switched on; a tap pins
// as a click does and types nothing; Ctrl+F8 and the button put the panel away and back; and it
// lies beside the picture or under it at every size.
test('inspector.cheerfire', async () => {
  const frame = 330;
  const args = ['--time', TIME];
  // Pixels of the fire, each of another colour; the last changes with the step.
  const points = [[40, 150], [160, 100], [300, 190]];
  const page = await openPage(`cheerfire.html?time=${TIME}&t=${frame}f&paused&inspect`,
                              { viewport: { width: 1024, height: 768, hasTouch: true } });
  await untilHeld(page, frame);
  const readout = () => page.evaluate(panelReadout);
  const expectCounts = async (at) => {
    await until(page, `the panel at frame ${at}`, (f) => window.vgaInspectorCounts().startsWith(`frame=${f} `), at);
    const { counts } = await readout();
    const desktop = await nativeEvents('cheerfire', at, args);
    const differ = Object.keys(counts).filter((name) => counts[name] !== desktop[name]);
    check(Object.keys(counts).length >= 12 && differ.length === 0,
          `frame ${at}: the panel counts ${JSON.stringify(counts)}, the desktop ${JSON.stringify(desktop)}`);
  };
  const untilSwatch = async (which, want, what) => {
    await until(page, what, `(() => { const got = (${panelReadout})();
      return !!got && got.${which}.join() === '${want.join()}'; })()`).catch(async (error) => {
      throw new Failure(`${error.message}; the ${which} swatch is ${(await readout())?.[which]}, not ${want}`);
    });
  };
  await expectCounts(frame);
  const picture = await nativeFrame('cheerfire', frame, args);
  for (const [x, y] of points) {
    await pointAtPixel(page, x, y);
    await untilSwatch('cursor', colourAt(picture, x, y), `the pointer at ${x}, ${y}`);
  }
  const [px, py] = points[2];
  // A tap pins as a click does, and is no Space for the program.
  await pointAtPixel(page, px, py, 'tap');
  await untilSwatch('pinned', colourAt(picture, px, py), `pinned at ${px}, ${py}`);

  // The shade: each pixel is the desktop's colour or that tinted, and every pixel whose colour
  // changed since the frame before is tinted; switched off, the picture is the desktop's again.
  comparePictures(await canvasPixels(page), picture, 'the picture under the panel');
  const before = await nativeFrame('cheerfire', frame - 1, args);
  const plainHash = await page.evaluate(pictureHash);
  await clickPanel(page, 20, 442);
  await until(page, 'the changed pixels shaded', `(${pictureHash})() !== ${plainHash}`);
  const shaded = await canvasPixels(page);
  let tints = 0;
  for (let i = 0; i < WIDTH * HEIGHT; ++i) {
    const [x, y] = [i % WIDTH, Math.floor(i / WIDTH)];
    const got = colourAt(shaded, x, y).join();
    const plain = colourAt(picture, x, y);
    const changed = plain.join() !== colourAt(before, x, y).join();
    check(got === tinted(plain).join() || (!changed && got === plain.join()),
          `shaded, pixel ${x}, ${y} is ${got}: the desktop's ${plain}, ${changed ? '' : 'un'}changed`);
    if (got !== plain.join()) ++tints;
  }
  check(tints > 0 && tints < WIDTH * HEIGHT, `${tints} pixels shaded`);
  await clickPanel(page, 20, 442);
  await until(page, 'the shade off', `(${pictureHash})() === ${plainHash}`);
  comparePictures(await canvasPixels(page), picture, 'the shade switched off');

  // A step: the counts and the pinned pixel are the next frame's.
  await page.keyboard.down('Control');
  await page.keyboard.press('F10');
  await page.keyboard.up('Control');
  await untilHeld(page, frame + 1);
  await expectCounts(frame + 1);
  await untilSwatch('pinned', colourAt(await nativeFrame('cheerfire', frame + 1, args), px, py),
                    `pinned at ${px}, ${py}, a frame on`);
  // And back: a fresh run to the frame before, the panel following it.
  await page.keyboard.down('Control');
  await page.keyboard.press('F7');
  await page.keyboard.up('Control');
  await expectCounts(frame);
  await untilSwatch('pinned', colourAt(picture, px, py), `pinned at ${px}, ${py}, a frame back`);
  const link = await makeLink(page);
  check(link.searchParams.has('inspect') && !/space/.test(link.href),
        `the link ${link.href} does not keep ?inspect, or holds a Space the tap typed`);

  // At each size the pointer still finds its pixel, with three device pixels to a CSS pixel too.
  for (const [width, height, deviceScaleFactor, [x, y]] of [[375, 667, 3, points[0]],
                                                            [1920, 1080, 1, points[1]],
                                                            [320, 480, 1, points[0]]]) {
    await page.setViewport({ width, height, deviceScaleFactor });
    const what = `${width} x ${height} at ${deviceScaleFactor} x`;
    const settled = `(${inspectorLayoutProblems})().length === 0`;
    await until(page, `${what} with the panel`, settled, undefined, 5000).catch(async () => {
      throw new Failure(`${what}: ${(await page.evaluate(inspectorLayoutProblems)).join('; ')}`);
    });
    await pointAtPixel(page, x, y);
    await untilSwatch('cursor', colourAt(picture, x, y), `${what}: the pointer at ${x}, ${y}`);
    await screenshot(page, `inspector-${width}x${height}`);
  }
  await page.keyboard.down('Control');
  await page.keyboard.press('F8');
  await page.keyboard.up('Control');
  await until(page, 'the panel put away by Ctrl+F8', `document.getElementById('panel').hidden &&
    document.getElementById('inspect').getAttribute('aria-pressed') === 'false' &&
    (${layoutProblems})(false).length === 0`);
  await page.click('#inspect');
  await until(page, 'the panel back from the button', `(${inspectorLayoutProblems})().length === 0`);
  await page.close();
});

// --- The page's layout ----------------------------------------------------------------------

// What is wrong with the page's layout now: the picture must lie wholly inside its stage and be
// as large as fits (4:3, or whole multiples with ?integer, which the page must say), nothing
// may be wider than the window, the pixels must stay hard, and every control must be a touch
// target in the window, its link on one line. Runs in the page.
function layoutProblems(integer) {
  const problems = [];
  const stage = document.getElementById('stage').getBoundingClientRect();
  const canvas = document.getElementById('screen');
  const picture = canvas.getBoundingClientRect();
  const size = (r) => `${r.width} x ${r.height} at ${r.left}, ${r.top}`;
  if (picture.left < stage.left - 0.01 || picture.top < stage.top - 0.01 ||
      picture.right > stage.right + 0.01 || picture.bottom > stage.bottom + 0.01) {
    problems.push(`the picture, ${size(picture)}, is not inside its stage, ${size(stage)}`);
  }
  const scale = document.getElementById('scale').textContent;
  if (integer) {
    const n = picture.width / 320;
    const tall = (k) => 200 * Math.round(1.2 * k);
    if (!Number.isInteger(n) || picture.height !== tall(n)) {
      problems.push(`the picture, ${size(picture)}, is not a whole multiple`);
    } else if (320 * (n + 1) <= stage.width && tall(n + 1) <= stage.height) {
      problems.push(`the picture is ${n} x in ${size(stage)}, where ${n + 1} x fits`);
    }
    if (!scale.startsWith('Whole multiples only')) problems.push(`with ?integer the page says "${scale}"`);
  } else {
    if (Math.abs(picture.width * 3 - picture.height * 4) > 4) {
      problems.push(`the picture, ${size(picture)}, is not 4:3`);
    }
    if (stage.width - picture.width > 1 && stage.height - picture.height > 1) {
      problems.push(`the picture, ${size(picture)}, is not as large as fits in ${size(stage)}`);
    }
    if (picture.width < 0.65 * innerWidth && picture.height < 0.65 * innerHeight) {
      problems.push(`the picture, ${size(picture)}, leaves most of the window to the rest`);
    }
  }
  const wide = document.documentElement.scrollWidth;
  if (wide > innerWidth) problems.push(`the page is ${wide} px wide in a window ${innerWidth} px wide`);
  const rendering = getComputedStyle(canvas).imageRendering;
  if (rendering !== 'pixelated') problems.push(`image-rendering is ${rendering}`);
  for (const control of document.querySelectorAll('#bar button, #bar a.button')) {
    if (control.offsetParent === null) continue;
    const box = control.getBoundingClientRect();
    if (box.width < 44 || box.height < 44 || box.right > innerWidth || box.bottom > innerHeight) {
      problems.push(`#${control.id} is ${size(box)}`);
    }
  }
  const link = document.getElementById('linkout');
  if (!link.hidden && link.getBoundingClientRect().height > 40) {
    problems.push(`the link takes ${link.getBoundingClientRect().height} px`);
  }
  return problems;
}

const viewports = [[320, 480], [375, 667], [800, 600], [1024, 768], [1920, 1080]];
test('layout.viewports', async () => {
  // Each page goes through every size, so that the fit follows each change of the layout.
  // A page in the background is not laid out: one page at a time.
  for (const integer of [false, true]) {
    const page = await openPage(`cheerfire.html?time=${TIME}&t=100f&paused${integer ? '&integer' : ''}`);
    await untilHeld(page, 100);
    await page.click('#link');
    for (const [width, height] of viewports) {
      const what = `${width} x ${height}${integer ? ' with ?integer' : ''}`;
      await page.setViewport({ width, height });
      const settled = `(${layoutProblems})(${integer}).length === 0`;
      await until(page, what, settled, undefined, 5000).catch(async () => {
        throw new Failure(`${what}: ${(await page.evaluate(layoutProblems, integer)).join('; ')}`);
      });
      if (!integer) await screenshot(page, `layout-${width}x${height}`);
    }
    await page.close();
  }
});

// While the picture has the focus the PC gets the keys, and the page keeps them from the
// browser, but for the browser's own shortcuts; Tab leaves the picture for the controls.
const keyCases = [
  ...['F5', 'F11', 'F12'].map((code) => ({ code, browsers: true })),
  ...['KeyL', 'KeyR', 'KeyT', 'KeyW', 'KeyF', 'Equal', 'Minus', 'KeyC'].map((code) =>
    ({ code, ctrl: true, browsers: true })),
  ...['Space', 'ArrowDown', 'Escape', 'F1', 'Backspace'].map((code) => ({ code, browsers: false })),
  { code: 'F12', ctrl: true, browsers: false },
];
test('keys.focus', async () => {
  const page = await openPage(`cheerfire.html?time=${TIME}&t=100f&paused`);
  await untilHeld(page, 100);
  for (const { code, ctrl = false, browsers } of keyCases) {
    const prevented = await page.evaluate((c, control) => {
      const event = new KeyboardEvent('keydown', { code: c, key: c, ctrlKey: control, bubbles: true,
                                                   cancelable: true });
      document.getElementById('screen').dispatchEvent(event);
      document.getElementById('screen').dispatchEvent(new KeyboardEvent('keyup',
        { code: c, key: c, ctrlKey: control, bubbles: true, cancelable: true }));
      return event.defaultPrevented;
    }, code, ctrl);
    const name = (ctrl ? 'Ctrl+' : '') + code;
    check(prevented !== browsers, `${name} is ${prevented ? '' : 'not '}kept from the browser`);
  }
  const controls = await page.$$eval('#bar button:not([disabled]), #bar a.button',
    (all) => all.filter((c) => c.offsetParent !== null).map((c) => c.id));
  const reached = new Set();
  await page.focus('#screen');
  await twoFrames(page);
  const box = () => page.$eval('#screen', (c) => JSON.stringify(c.getBoundingClientRect()));
  const placed = await box();
  for (let i = 0; i < controls.length + 3; ++i) {
    await page.keyboard.press('Tab');
    reached.add(await page.evaluate(() => document.activeElement.id));
    if (i === 0) {
      // What the page says of the keys may change with the focus, but not the picture's place.
      await twoFrames(page);
      const moved = await box();
      check(moved === placed, `the focus gone from the picture moves it from ${placed} to ${moved}`);
    }
  }
  const missed = controls.filter((id) => !reached.has(id));
  check(missed.length === 0, `Tab from the picture does not reach ${missed.join(', ')}`);
  await page.close();
});

// The URL's words: a bad value refuses the run in the page's own words, wrapped; a word not
// understood is named and the run goes on; keys may come in the fragment, and a link with
// more of them than a request can carry keeps them there.
const manyKeys = Array.from({ length: 1500 }, (_, i) => `v@${i * 3}f`).join(',') + ',esc@100f';
const urlCases = [
  { url: 'blocksmoke.html?t=-5', refused: 't=-5: not a time; write t=12.5 or t=875f' },
  { url: 'cheerfire.html?speed=fast', refused: 'speed=fast: not a speed' },
  { url: 'cheerfire.html?time=25:00:00', refused: 'time=25:00:00: not a time of day' },
  { url: 'cheerfire.html?keys=esc@2,boom@3', refused: 'keys: "boom" is not a key' },
  { url: 'blocksmoke.html?t=100f&paused&colour=red&scanlines', note: 'colour, scanlines', held: 100 },
  { url: `cheerfire.html?time=${TIME}&t=150f&paused#keys=${manyKeys}`, held: 150, link: true,
    args: ['--time', TIME, '--keys', manyKeys] },
];
for (const { url, refused, note, held, link = false, args = [] } of urlCases) {
  test(`url.${url.slice(0, 48)}`, async () => {
    const page = await openPage(url, { viewport: { width: 375, height: 667 } });
    const shownNote = () => page.$eval('#note', (n) => (n.hidden ? '' : n.textContent));
    if (refused) {
      await untilEnded(page);
      const end = await page.evaluate(() => ({
        code: window.vgaExitCode, frame: window.vgaFrame,
        text: document.getElementById('endnote').hidden ? null : document.getElementById('endtext').textContent,
        wide: document.documentElement.scrollWidth,
      }));
      check(end.code === 2 && end.frame === -1, `${url} ran (exit code ${end.code}, frame ${end.frame})`);
      check(end.text?.startsWith(refused), `${url}: the page says "${end.text}"`);
      check(end.wide <= 375, `${url}: the message makes the page ${end.wide} px wide`);
      await screenshot(page, `refused-${refused.split(':')[0]}`);
    } else {
      await untilHeld(page, held);
      check((await shownNote()).includes(note ?? '') && (note ? true : (await shownNote()) === ''),
            `${url}: the page notes "${await shownNote()}"`);
      const pixels = await canvasPixels(page);
      comparePictures(pixels, await nativeFrame(url.split('.')[0], held, args), url);
      if (link) {
        const made = await makeLink(page);
        check(made.hash.startsWith('#keys='), `the link ${made.href.slice(0, 200)}... holds its keys in the request`);
        const replay = await expectLinkReplays(made, 'cheerfire', held, pixels, 'a long link');
        await replay.close();
      }
    }
    await page.close();
  });
}

// --- Recordings -----------------------------------------------------------------------------

// The file a click on `selector` downloads.
async function download(page, selector) {
  const dir = mkdtempSync(join(dumps, 'download-'));
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior',
                     { behavior: 'allow', downloadPath: dir, eventsEnabled: true });
  let name = null;
  session.on('Browser.downloadWillBegin', (event) => { name = event.suggestedFilename; });
  const done = new Promise((resolve, reject) => session.on('Browser.downloadProgress', (event) => {
    if (event.state === 'completed') resolve();
    if (event.state === 'canceled') reject(new Failure(`the download from ${selector} was cancelled`));
  }));
  await page.click(selector);
  await Promise.race([done, sleep(10000).then(() => {
    throw new Failure(`nothing downloaded from ${selector} within 10 s`);
  })]);
  await session.detach();
  return join(dir, name);
}
// A live run of the desktop build recording its keys: in a terminal, which `script` gives it.
function recordOnDesktop(program, file, args) {
  const quoted = [join(native, program, program), '--terminal', ...args, '--record-keys', file]
    .map((word) => `'${word}'`).join(' ');
  return new Promise((done, fail) => {
    const child = spawn('script', ['-qec', quoted, '/dev/null'],
                        { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, TERM: 'xterm-256color' } });
    let text = '';
    child.stderr.on('data', (chunk) => { text += chunk; });
    child.on('error', fail);
    child.on('close', (code) => (code === 0 && existsSync(file) ? done()
      : fail(new Error(`${quoted}: exit code ${code}: ${text.trim()}`))));
  });
}

test('recording.page-to-desktop', async () => {
  const page = await openPage(`cheerfire.html?time=${TIME}&t=100f`);
  await untilFrame(page, 110);
  await page.keyboard.type('vga', { delay: 30 });
  await page.keyboard.down('Escape');
  await sleep(50);
  await page.keyboard.up('Escape');
  await untilFrame(page, 150);
  const held = await pause(page);
  const file = await download(page, '#save');
  check(file.endsWith('/cheerfire.keys'), `the recording is named ${file}`);
  const lines = readFileSync(file, 'utf8').trimEnd().split('\n');
  check(lines[0] === '# cheerfire key recording; replay it with --keys @FILE', `its first line is "${lines[0]}"`);
  check(new RegExp(`^# run: --time ${TIME} --speed 1 --memory \\d+ --heap \\d+ --frames ${held.frame + 1}$`)
    .test(lines[1]), `its run line is "${lines[1]}"`);
  const events = lines.slice(2);
  check(events.length === 8 && events.every((line) => /^[a-z0-9]+:(down|up)@\d+f$/.test(line)),
        `its events are ${events.join(', ')}`);
  comparePictures(held.pixels, await nativeFrame('cheerfire', held.frame, ['--keys', '@' + file]),
                  "the page's recording replayed on the desktop");
  await page.close();
});

test('recording.desktop-to-page', async () => {
  const file = join(dumps, 'desktop.keys');
  await recordOnDesktop('cheerfire', file, ['--time', TIME, '--keys', 'v@20f,esc@100f',
                                            '--start-at', '120f', '--frames', '130']);
  const page = await openPage('cheerfire.html');
  await untilFrame(page, 0);
  await (await page.$('#file')).uploadFile(file);
  await until(page, "the recording's end", () => window.vgaExitCode !== null && window.vgaFrame >= 0);
  const text = await page.$eval('#endtext', (element) => element.textContent);
  check(text === 'The run stops here, at frame 129, where its recording ends.', `the end note is "${text}"`);
  comparePictures(await canvasPixels(page), await nativeFrame('cheerfire', 129, ['--keys', '@' + file]),
                  "the desktop's recording replayed in the page");
  await page.close();
});

// --- In another page ------------------------------------------------------------------------

// An iframe at its first frame, held until clicked; then it answers messages.
test('embed.cheerfire', async () => {
  const page = await openPage('embedder.html');
  const frame = await (await page.waitForSelector('iframe')).contentFrame();
  await untilHeld(frame, 0);
  check(await frame.$eval('#about', (about) => about.offsetParent === null), 'the iframe shows the words about it');
  const ask = async (message) => {
    const answer = await Promise.race([page.evaluate((m) => window.ask(m), message), sleep(20000)]);
    check(answer?.vga === 'state', `no answer to ${JSON.stringify(message)} within 20 s`);
    return answer;
  };
  const first = await ask({ vga: 'state' });
  check(first.frame === 0 && first.paused && !first.ended, `at the start: ${JSON.stringify(first)}`);
  await frame.click('#screen');
  await untilFrame(frame, 10);
  const paused = await ask({ vga: 'pause' });
  check(paused.paused, `asked to pause: ${JSON.stringify(paused)}`);
  await untilHeld(frame, paused.frame);
  const sought = await ask({ vga: 'seek', frame: 500 });
  check(sought.frame === 500 && sought.paused, `asked to seek: ${JSON.stringify(sought)}`);
  await untilHeld(frame, 500);
  comparePictures(await canvasPixels(frame), await nativeFrame('cheerfire', 500, ['--time', TIME]),
                  'the iframe after a seek');
  const played = await ask({ vga: 'play' });
  check(!played.paused, `asked to play: ${JSON.stringify(played)}`);
  await untilFrame(frame, 510);
  await page.close();
});

test('index', async () => {
  const page = await openPage('index.html');
  const pictures = await page.$$eval('img', (images) => images.map((image) =>
    ({ src: image.getAttribute('src'), width: image.naturalWidth, height: image.naturalHeight })));
  check(pictures.length === 3, `${pictures.length} pictures on the index`);
  for (const { src, width, height } of pictures) {
    check(width === WIDTH && height === HEIGHT, `${src} is ${width} x ${height}`);
  }
  await screenshot(page, 'index');
  await page.close();
});

// Last, so that it sees every page the others opened.
test('requests', async () => {
  await sleep(200);
  const failed = server.seen.filter(({ status }) => status >= 400)
    .map(({ path, status }) => `the server answered ${path} with ${status}`);
  const all = [...new Set([...badRequests, ...failed, ...pageErrors])];
  check(all.length === 0, `${all.length} bad requests or page errors:\n    ${all.join('\n    ')}`);
});

// --- Run ------------------------------------------------------------------------------------

if (keep) mkdirSync(keep, { recursive: true });
let failures = 0;
const only = option('--only');
const chosen = tests.filter((t) => !only || t.name.includes(only));
const ran = chosen.length;
const started = Date.now();
try {
  for (const { name, body } of chosen) {
    const t0 = Date.now();
    try {
      await body();
      console.log(`ok    ${name} (${Date.now() - t0} ms)`);
    } catch (error) {
      ++failures;
      console.log(`FAIL  ${name} (${Date.now() - t0} ms): ` +
                  (error instanceof Failure ? error.message : error.stack));
    }
  }
} finally {
  for (const context of contexts) await context.close().catch(() => {});
  await close();
  await server.close();
  rmSync(dumps, { recursive: true, force: true });
}
console.log(`web test: ${ran - failures} of ${ran} passed in ` +
            `${((Date.now() - started) / 1000).toFixed(1)} s`);
process.exit(failures ? 1 : 0);
