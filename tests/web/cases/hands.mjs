// The page in other hands than its own: embedding pages of other origins and their neighbours,
// large and broken recordings, a touch screen, seeks too long to wait for, quick Ctrl+F7s,
// steps of one operation and a page opened from disk. A case per page load.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { caseList, check, comparePictures, Failure, TIME } from '../checks.mjs';
import { dumps, nativeFrame } from '../desktop.mjs';
import { layoutProblems } from './layout.mjs';
import {
  browser, canvasPixels, frameNow, openPage, screenshot, server, sleep, status, until, untilEnded,
  untilFrame, untilHeld
} from '../pages.mjs';

const { tests, test } = caseList();

// A page of another origin (the server as "localhost") with three frames: the program embedded
// as it should be, the same with ?origin= naming a third origin, and a sandboxed sibling of an
// origin of its own that tries to drive the first. `ask` posts to a frame and waits for its
// answer, or for `ms`.
const hostile = (site) => `<!doctype html><meta charset="utf-8"><title>another origin</title><link rel="icon" href="data:,">
<iframe id="good" src="${site}/cheerfire.html?embed&time=${TIME}" width="640" height="530"></iframe>
<iframe id="strict" src="${site}/cheerfire.html?embed&time=${TIME}&origin=https://elsewhere.example" width="320" height="300"></iframe>
<script>
  const asked = new Map();
  let next = 0;
  window.answers = [];
  window.ask = (id, message, ms = 20000) => new Promise((resolve) => {
    const n = ++next;
    asked.set(n, resolve);
    document.getElementById(id).contentWindow.postMessage({ ...message, id: n }, '*');
    setTimeout(() => resolve(null), ms);
  });
  // A burst, as a slider dragged over it sends them: every answer kept.
  window.burst = (frames) => Promise.all(frames.map((frame) => window.ask('good', { vga: 'seek', frame }, 60000)));
  window.addEventListener('message', (event) => {
    window.answers.push(event.data);
    if (asked.has(event.data.id)) asked.get(event.data.id)(event.data);
  });
  window.sibling = () => {
    const frame = document.createElement('iframe');
    frame.sandbox = 'allow-scripts';
    frame.srcdoc = '<script>for (const m of [{vga: "play"}, {vga: "seek", frame: 900}]) parent.frames[0].postMessage(m, "*");<' + '/script>';
    document.body.append(frame);
  };
</script>`;
export const handsPages = {
  '/hostile.html': { type: 'text/html; charset=utf-8', body: null },  // written once the port is known
};
export function useHandsPages(origin) {
  handsPages['/hostile.html'].body = hostile(origin);
}

test('hands.embed-from-another-origin', async () => {
  const other = server.origin.replace('127.0.0.1', 'localhost');
  // Not through openPage: its requests go to two origins on purpose.
  const page = await browser.newPage();
  await page.goto(`${other}/hostile.html`);
  const good = await (await page.waitForSelector('#good')).contentFrame();
  const strict = await (await page.waitForSelector('#strict')).contentFrame();
  await untilHeld(good, 0);
  await untilHeld(strict, 0);
  const ask = (id, message, ms) => page.evaluate((i, m, t) => window.ask(i, m, t), id, message, ms);

  // A neighbour of a third origin cannot play it, nor seek it.
  await page.evaluate(() => window.sibling());
  await sleep(1000);
  check(await frameNow(good) === 0 && (await status(good)).endsWith(' paused'),
        `a sibling frame drove the embed: frame ${await frameNow(good)}, "${await status(good)}"`);
  // Nor a page that opens it.
  const opened = await browser.newPage();
  await opened.goto(`${other}/hostile.html`);
  const popup = new Promise((resolve) => browser.once('targetcreated', (target) => resolve(target.page())));
  await opened.evaluate((site, time) => {
    window.child = window.open(`${site}/cheerfire.html?embed&time=${time}`);
  }, server.origin, TIME);
  const child = await Promise.race([popup, sleep(10000).then(() => null)]);
  check(child, 'the opened page is not found');
  await untilHeld(child, 0);
  await opened.evaluate(() => window.child.postMessage({ vga: 'play' }, '*'));
  await sleep(1000);
  check(await frameNow(child) === 0, `a page that opened the embed played it: frame ${await frameNow(child)}`);
  await child.close();
  await opened.close();

  // ?origin= names the one origin listened to: the embedding page's is not it.
  check(await ask('strict', { vga: 'play' }, 1500) === null, 'the embed with ?origin= answered another origin');
  check(await frameNow(strict) === 0, `the embed with ?origin= obeyed another origin: frame ${await frameNow(strict)}`);

  // Refused seeks leave the run as it was, and say why.
  for (const frame of [1e15, 641938475, -1, 2.5, '900']) {
    const answer = await ask('good', { vga: 'seek', frame });
    check(answer && typeof answer.error === 'string' && !answer.ended && answer.frame === 0,
          `a seek to ${frame}: ${JSON.stringify(answer)}`);
  }
  const unknown = await ask('good', { vga: 'rewind' });
  check(unknown && typeof unknown.error === 'string', `an unknown message: ${JSON.stringify(unknown)}`);
  // A burst of seeks: only the last is run, and every one is answered there.
  const frames = Array.from({ length: 300 }, (_, i) => 100 + i);
  const answers = await page.evaluate((f) => window.burst(f), frames);
  check(answers.every((a) => a && a.frame === 399 && a.paused && !a.ended),
        `a burst of 300 seeks: ${JSON.stringify(answers.find((a) => !a || a.frame !== 399))}`);
  await untilHeld(good, 399);
  comparePictures(await canvasPixels(good), await nativeFrame('cheerfire', 399, ['--time', TIME]),
                  'the embed after a burst of seeks');
  // Seeks a little apart, each run: one machine replaces another at most, and every seek lands.
  const spaced = await page.evaluate(() => Promise.all(Array.from({ length: 60 }, (_, i) =>
    new Promise((done) => setTimeout(done, 30 * i)).then(() => window.ask('good', { vga: 'seek', frame: 600 + i }, 60000)))));
  check(spaced.every((a) => a && a.frame >= 600 && !a.error) && spaced[59].frame === 659,
        `60 seeks 30 ms apart: ${JSON.stringify(spaced.find((a) => !a || a.error) ?? spaced[59])}`);
  await untilHeld(good, 659);
  // And it still plays.
  const played = await ask('good', { vga: 'play' });
  check(played && !played.paused, `asked to play after the burst: ${JSON.stringify(played)}`);
  await untilFrame(good, 420);
  // A long seek asked for is stopped by Esc in the embed, and answered where it stopped.
  const long = page.evaluate(() => window.ask('good', { vga: 'seek', frame: 200000 }, 60000));
  await until(good, "the long seek's progress", () => / \d+ %/.test(document.getElementById('status').textContent));
  await good.focus('#screen');
  await page.keyboard.press('Escape');
  const stopped = await long;
  check(stopped && stopped.frame < 200000 && !stopped.ended, `the long seek stopped: ${JSON.stringify(stopped)}`);
  const strays = await page.evaluate(() => window.answers.filter((a) => a.id === undefined).length);
  check(strays === 0, `${strays} answers went to the embedding page that it had not asked for`);

  // Events pushed, at the rate asked for, instead of polling.
  check((await ask('good', { vga: 'watch', every: 50 }))?.error, 'a rate of 50 ms is taken');
  const watching = await ask('good', { vga: 'watch', every: 200 });
  check(watching && !watching.error, `asked to watch: ${JSON.stringify(watching)}`);
  const events = (type) => page.evaluate((t) => window.answers.filter((a) => a.vga === 'event' && a.type === t), type);
  await sleep(2000);
  const pushed = await events('frame');
  check(pushed.length >= 3 && pushed.length <= 11 && pushed.every((e, i) => i === 0 || e.frame > pushed[i - 1].frame),
        `frame events in 2 s at one each 200 ms: ${pushed.map((e) => e.frame).join(', ')}`);
  await ask('good', { vga: 'pause' });
  await until(page, 'a paused event', () => window.answers.some((a) => a.vga === 'event' && a.type === 'paused' && a.paused));
  await ask('good', { vga: 'play' });
  await good.focus('#screen');
  await page.keyboard.press('Escape');
  await until(page, 'an ended event', () => window.answers.some((a) => a.vga === 'event' && a.type === 'ended' && a.ended));
  await page.close();
});

// A recording writes one event a line, or several: 2,000,000 taps in 12 MiB, which the desktop
// replays in a fraction of a second. Its run line names --frames twice: the first stands.
test('hands.recordings', async () => {
  const page = await openPage(`cheerfire.html?time=${TIME}`);
  await untilFrame(page, 5);
  const write = (name, text) => {
    const file = join(dumps, name);
    writeFileSync(file, text);
    return file;
  };
  const open = async (file) => {
    // What the last left is cleared, so that the waits below see only what this one says.
    await page.evaluate(() => {
      window.vgaExitCode = null;
      document.getElementById('endtext').textContent = '';
    });
    await (await page.$('#file')).uploadFile(file);
  };
  const endText = () => page.$eval('#endtext', (element) => element.textContent);

  // Refused in the page's words, with one blank between words; "Run again" goes back to the run
  // that played before.
  await open(write('late.keys', '# run: --time 24:00:00\nesc@2\n'));
  const noted = () => !document.getElementById('endnote').hidden && document.getElementById('endtext').textContent;
  await until(page, 'the refusal', noted);
  const refused = await endText();
  check(refused === "late.keys is not a recording this page can replay: line 1: --time '24:00:00' " +
        'is not a time of day HH:MM:SS or HH:MM:SS.hh', `the refusal says "${refused}"`);
  check(await page.$eval('#again', (b) => !b.hidden), 'no "Run again" after a refused recording');
  await page.click('#again');
  await untilFrame(page, 5);
  check(await status(page).then((s) => s.startsWith('cheerfire  ')), 'the page plays no more after the refusal');

  // --frames 0: nothing to show, said without a frame -1.
  await open(write('none.keys', '# run: --frames 0\n'));
  await untilEnded(page);
  await until(page, 'the end note', noted);
  const none = await endText();
  check(!none.includes('-1') && none.includes('--frames 0'), `a recording of no frames: "${none}"`);

  // One event more than a run takes: refused as the desktop refuses it.
  await open(write('many.keys', 'a@0f,'.repeat((1 << 22) + 1) + '\n'));
  await until(page, 'the refusal of too many events', noted, undefined, 30000);
  const many = await endText();
  check(many === 'many.keys is not a recording this page can replay: line 1: more than 8388608 key ' +
        'events, the most a run takes', `too many events: "${many}"`);

  let text = `# run: --time ${TIME} --frames 60 --frames 6\n`;
  const taps = [];
  for (let i = 0; i < 2_000_000; ++i) taps.push(`a@${i % 55}f`);
  text += taps.join(',') + '\n';
  const big = write('big.keys', text);
  const opened = Date.now();
  await open(big);
  await until(page, "the big recording's first frame", () => window.vgaFrame >= 0, undefined, 60000);
  console.log(`      2,000,000 taps read, and the first frame shown, in ${Date.now() - opened} ms`);
  await until(page, "the big recording's end", () => window.vgaExitCode !== null && window.vgaFrame >= 0,
              undefined, 60000);
  const end = await endText();
  check(end === 'The run stops here, at frame 59, where its recording ends.', `the end note is "${end}"`);
  comparePictures(await canvasPixels(page), await nativeFrame('cheerfire', 59, ['--keys', '@' + big]),
                  'the 2,000,000 taps replayed in the page');
  await page.close();
});

// bannershow's closing line ends at a tap; the end note's "Run again" comes up under the finger
// two frames later, before the finger is lifted: the same tap must not start the run again.
test('hands.touch-end', async () => {
  const viewport = { width: 800, height: 600, hasTouch: true, isMobile: true };
  // Where "Run again" comes up: at the end of a run ended from the keyboard.
  const first = await openPage('bannershow.html?t=14.5', { viewport });
  await untilFrame(first, 1030);
  await first.keyboard.press('KeyK');
  await until(first, 'the end note', () => !document.getElementById('endnote').hidden);
  const box = await first.$eval('#again', (b) => { const r = b.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; });
  await first.close();
  const page = await openPage('bannershow.html?t=14.5', { viewport });
  await untilFrame(page, 1030);
  await page.touchscreen.touchStart(box[0], box[1]);
  await untilEnded(page);
  await until(page, 'the end note', () => !document.getElementById('endnote').hidden);
  const under = await page.evaluate(([x, y]) => document.elementFromPoint(x, y)?.id, box);
  await page.touchscreen.touchEnd();
  await sleep(500);
  check(await page.evaluate(() => window.vgaExitCode) === 0 &&
        await page.$eval('#endnote', (n) => !n.hidden),
        `the tap that ended the run started it again (under the finger: #${under}); "${await status(page)}"`);
  // A tap of its own on "Run again" does.
  await page.tap('#again');
  await until(page, 'the run again', () => window.vgaExitCode === null && window.vgaFrame >= 0);
  await page.close();
});

// A seek that would take long shows how far it has come, and Esc stops it where it is, without
// reaching the PC; a link that asks for more than the page seeks to is refused.
test('hands.long-seek', async () => {
  const page = await openPage(`cheerfire.html?time=${TIME}&t=240000f`);
  await until(page, 'the progress', () => / \d+ %/.test(document.getElementById('status').textContent));
  const progress = await status(page);
  check(progress.includes('Esc stops it'), `the progress says "${progress}"`);
  await page.keyboard.press('Escape');
  await until(page, 'the seek stopped', () => !document.getElementById('status').textContent.includes('seeking'));
  const at = await frameNow(page);
  check(at > 0 && at < 240000, `stopped at frame ${at}`);
  await untilFrame(page, at + 30);
  check(await page.evaluate(() => window.vgaExitCode) === null, 'the Esc that stopped the seek ended cheerfire');

  await page.goto(`${server.origin}/cheerfire.html?time=${TIME}&t=641938475f`);
  await until(page, 'the refusal', () => !document.getElementById('endnote').hidden, undefined, 5000);
  const refused = await page.$eval('#endtext', (element) => element.textContent);
  check(/^t=641938475f: later than 252310f, an hour of the run/.test(refused), `the refusal says "${refused}"`);
  await page.close();
});

// Ctrl+F7 pressed 40 times while paused goes 40 frames back, however quickly.
test('hands.step-back-quickly', async () => {
  const page = await openPage(`cheerfire.html?time=${TIME}&t=3000f&paused`);
  await untilHeld(page, 3000);
  await page.keyboard.down('Control');
  for (let i = 0; i < 40; ++i) await page.keyboard.press('F7');
  await page.keyboard.up('Control');
  await until(page, 'held at frame 2960', () => window.vgaFrame === 2960 &&
    document.getElementById('status').textContent.endsWith(' paused'), undefined, 30000);
  await sleep(300);
  check(await frameNow(page) === 2960, `40 steps back from 3000 came to ${await frameNow(page)}`);
  comparePictures(await canvasPixels(page), await nativeFrame('cheerfire', 2960, ['--time', TIME]),
                  'frame 2960 after 40 steps back');
  await page.close();
});

// Ctrl+F6 one operation on, then Alt+F5 (a DAC write, then a move into video memory) and
// Ctrl+F5 on to that move: held mid-frame, the page shows the state just after it, which is
// the picture frame 3001's handover shows, before that handover.
test('hands.step-operations', async () => {
  const page = await openPage(`cheerfire.html?time=${TIME}&t=3000f&paused`);
  await untilHeld(page, 3000);
  const chord = async (modifier, key) => {
    await page.keyboard.down(modifier);
    await page.keyboard.press(key);
    await page.keyboard.up(modifier);
  };
  const saying = (words) => until(page, `the status saying "${words}"`, (w) =>
    document.getElementById('status').textContent.endsWith(w), ` ${words}`, 30000);
  await chord('Control', 'F6');
  await saying('after wait');
  await chord('Alt', 'F5');
  await chord('Control', 'F5');
  await saying('after move');
  check(await frameNow(page) === 3001, `held in frame ${await frameNow(page)}, not 3001`);
  comparePictures(await canvasPixels(page), await nativeFrame('cheerfire', 3001, ['--time', TIME]),
                  'the move into video memory before frame 3001');
  await page.close();
});

// Opened from disk, the page cannot fetch its program: it says what to run, in one line.
test('hands.from-disk', async () => {
  const page = await browser.newPage();
  await page.goto(`file://${server.root}/cheerfire.html`);
  await until(page, 'a word from the page', () => window.vgaFrame >= 0 ||
    /scripts\/web\.sh --serve/.test(document.getElementById('status').textContent), undefined, 10000);
  const line = await status(page);
  check(!line.includes('\n') && !line.includes('TypeError'), `opened from disk: "${line}"`);
  await page.close();
});

// Phones held sideways give the picture most of their height; the inspector goes beside the
// picture wherever it fits there, and says so where it goes under it, past the window's end;
// and the picture never moves once it is seen (the bar coming up as the first frame does).
test('hands.layout', async () => {
  const page = await openPage(`cheerfire.html?time=${TIME}&t=100f&paused`);
  await untilHeld(page, 100);
  for (const [width, height] of [[568, 320], [667, 375], [896, 414]]) {
    await page.setViewport({ width, height });
    const what = `${width} x ${height}`;
    const settled = `(${layoutProblems})(false).length === 0 && ` +
      `document.getElementById('screen').getBoundingClientRect().height >= ${0.8 * height}`;
    await until(page, what, settled, undefined, 3000).catch(async () => {
      const box = await page.$eval('#screen', (c) => `${c.getBoundingClientRect().width} x ${c.getBoundingClientRect().height}`);
      throw new Failure(`${what}: the picture is ${box} (80 % of the height is ${0.8 * height}): ` +
                        (await page.evaluate(layoutProblems, false)).join('; '));
    });
  }
  await page.close();

  const inspected = await openPage(`cheerfire.html?time=${TIME}&t=100f&paused&inspect`);
  await untilHeld(inspected, 100);
  for (const [width, height] of [[2200, 1200], [2400, 1300], [2560, 1440], [1920, 1080]]) {
    await inspected.setViewport({ width, height });
    await until(inspected, `the inspector beside the picture at ${width} x ${height}`, () => {
      const picture = document.getElementById('screen').getBoundingClientRect();
      const panel = document.getElementById('panel').getBoundingClientRect();
      return panel.width > 0 && panel.left >= picture.right;
    }, undefined, 3000);
  }
  await inspected.setViewport({ width: 800, height: 600 });
  await until(inspected, 'the inspector under the picture at 800 x 600, said', () => {
    const panel = document.getElementById('panel').getBoundingClientRect();
    return panel.bottom > innerHeight && /under the picture/.test(document.getElementById('scale').textContent);
  }, undefined, 3000);
  await inspected.close();

  // A fresh page in a context of its own, so that nothing of it is cached.
  const fresh = await openPage(`cheerfire.html?time=${TIME}`, { fresh: true });
  await fresh.evaluate(() => {
    window.shifts = [];
    new PerformanceObserver((list) => window.shifts.push(...list.getEntries().map((e) => e.value)))
      .observe({ type: 'layout-shift', buffered: true });
  });
  await untilFrame(fresh, 60);
  await sleep(200);
  const shifts = await fresh.evaluate(() => window.shifts);
  check(shifts.length === 0, `the page moved as it came up: layout shifts ${shifts.join(', ')}`);
  await fresh.close();
});

// A browser that asks for reduced motion is held at the start and told why; the screen is kept
// awake while the run plays, and let sleep when it is held; a shared link finds words and a
// picture in the page's head; every key is listed where it is asked for.
test('hands.reduced-motion-wake-keys', async () => {
  const page = await browser.newPage();
  await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  await page.evaluateOnNewDocument(() => {
    window.locks = [];
    const lock = { release: () => { window.locks.push('release'); return Promise.resolve(); },
                   addEventListener() {} };
    Object.defineProperty(navigator, 'wakeLock', { value: { request: (type) => {
      window.locks.push(`request ${type}`);
      return Promise.resolve(lock);
    } } });
  });
  await page.goto(`${server.origin}/cheerfire.html?time=${TIME}`);
  await untilHeld(page, 0);
  const said = await page.$eval('#note', (n) => (n.hidden ? '' : n.textContent));
  check(/reduced motion/.test(said), `held for reduced motion, the page says "${said}"`);
  check((await page.evaluate(() => window.locks)).length === 0, 'the screen is kept awake while held');
  await page.click('#pause');
  await untilFrame(page, 10);
  await page.click('#pause');
  await until(page, 'the lock let go', () => window.locks.join() === 'request screen,release');
  const head = await page.evaluate(() => ({
    description: document.querySelector('meta[name=description]')?.content,
    image: document.querySelector('meta[property="og:image"]')?.content,
    heading: document.querySelector('h1')?.textContent,
    landmarks: ['main', '[role=region][aria-label]', 'section[aria-label]'].every((s) => document.querySelector(s)),
  }));
  check(/^cheerfire/.test(head.heading ?? '') && head.landmarks, `headings and landmarks: ${JSON.stringify(head)}`);
  check(/^cheerfire, .*fire/.test(head.description ?? '') && !/[<>]/.test(head.description) &&
        head.image === 'cheerfire.png', `the head says ${JSON.stringify(head)}`);

  // Every key, from the bar's button, or F1 where the picture has not got the keys.
  const helpOpen = () => page.$eval('#help', (d) => d.open);
  await page.click('#keys');
  await until(page, 'the keys shown', () => document.getElementById('help').open);
  const listed = await page.$eval('#help', (d) => d.textContent);
  check(['Ctrl+F9', 'Ctrl+F7', 'Ctrl+End', 'Alt+Enter', 'Tab', 'cheerfire: a fire'].every((w) => listed.includes(w)),
        `the keys say "${listed}"`);
  await screenshot(page, 'keys');
  await page.keyboard.press('Escape');
  await until(page, 'the keys closed, and the picture given the keys again', () =>
    !document.getElementById('help').open && document.activeElement.id === 'screen');
  await page.keyboard.press('F1');
  check(!(await helpOpen()), 'F1 on the picture, which is the PC\'s, showed the keys');
  await page.focus('#pause');
  await page.keyboard.press('F1');
  await until(page, 'the keys shown by F1', () => document.getElementById('help').open);
  await page.close();
});

export default tests;
