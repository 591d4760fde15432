// The runs, their links and keys: frames against the desktop's, Esc and "Run again", the pause
// button's words, bannershow's closing line and the links that replay a moment.
import { caseList, check, comparePictures, TIME } from '../checks.mjs';
import { nativeFrame } from '../desktop.mjs';
import {
  canvasPixels, expectEndedWithZero, expectLinkReplays, frameNow, makeLink, openPage, pause,
  pauseWord, screenshot, shown, sleep, status, until, untilFrame, untilHeld
} from '../pages.mjs';

const { tests, test } = caseList();

// Frames that show something of each program's own: blocksmoke's still start and two steps of
// its cycle, the fire with a message crisp and later ones burning, bannershow's two burns and
// its closing line.
const chosenFrames = [
  { program: 'blocksmoke', frames: [100, 700, 1234] },
  { program: 'cheerfire', frames: [330, 520, 1500], time: TIME },
  { program: 'bannershow', frames: [300, 440, 1000] },
];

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

export default tests;
