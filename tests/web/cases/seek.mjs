// Seeking in the page, by the keys and by the buttons.
import { caseList, check, comparePictures, TIME } from '../checks.mjs';
import { nativeFrame, nativePartStarts } from '../desktop.mjs';
import {
  canvasPixels, expectLinkReplays, frameNow, heldClick, makeLink, openPage, pauseWord, shown,
  until, untilFrame, untilHeld
} from '../pages.mjs';

const { tests, test } = caseList();

// How far a seek key goes, as in the window: 5 s.
const SEEK_FRAMES = 350;

// The window's seek and pause keys work in the page too, and so do the buttons that stand for
// them: 5 s forward (while paused, so that the run is held where the seek ends, 5 s on exactly,
// which it could not reach by itself), 5 s back while playing (a fresh machine run to there with
// the keys typed before it), pause, one frame on and back again (a fresh run too), back to the
// start; the frame held is the desktop's.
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
    // The V is in before the frame the run is paused at, so that seeking back keeps it.
    await untilFrame(page, await frameNow(page) + 5);
    await press('pause');
    await until(page, 'paused to seek', () => document.getElementById('status').textContent.endsWith(' paused'));
    const from = await frameNow(page);
    await press('forward');
    await untilHeld(page, from + SEEK_FRAMES);
    // The V changes nothing to see: the desktop's run without it shows the same.
    comparePictures(await canvasPixels(page),
                    await nativeFrame('cheerfire', from + SEEK_FRAMES, ['--time', TIME]),
                    `cheerfire 5 s on from frame ${from} (${how})`);
    await press('pause');
    await untilFrame(page, from + SEEK_FRAMES + 1);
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

// The parts of the show: Ctrl+Down on to where the next one begins, by running on; Ctrl+Up back
// to where this one began, or at its first frame to the one before, by a fresh run; and the
// buttons that stand for them. Each lands where the desktop's --events says a part begins,
// shows the desktop's frame there, and the state line names the part.
test('seek.blocksmoke.parts', async () => {
  const starts = await nativePartStarts('blocksmoke', 200, []);
  check(starts.length >= 4 && starts[1].frame > 140, `the desktop's parts: ${JSON.stringify(starts)}`);
  // Wide enough for the bar to hold the parts' buttons.
  const page = await openPage('blocksmoke.html?t=140f&paused', { viewport: { width: 1280, height: 800 } });
  await untilHeld(page, 140);
  const chordKey = async (code) => {
    await page.keyboard.down('Control');
    await page.keyboard.press(code);
    await page.keyboard.up('Control');
  };
  const clickButton = async (id) => {
    const box = await page.$eval(`#${id}`, (b) => b.getBoundingClientRect().toJSON());
    return heldClick(page, box.left + box.width / 2, box.bottom - 4);
  };
  // A seek back shows the frame it left until the fresh run begins: it passes the one sought.
  const landsAt = async (start, how, back = false) => {
    if (back) {
      await until(page, `held at frame ${start.frame} after ${how}`, (f) => window.vgaFrame === f &&
        document.getElementById('status').textContent.endsWith(' paused'), start.frame);
    } else {
      await untilHeld(page, start.frame);
    }
    comparePictures(await canvasPixels(page), await nativeFrame('blocksmoke', start.frame),
                    `blocksmoke at frame ${start.frame} after ${how}`);
    const phase = await page.$eval('#status', (element) => element.dataset.phase);
    check(phase === start.phase, `after ${how}, the state line names "${phase}", not "${start.phase}"`);
    const after = await page.$eval('#status', (element) => getComputedStyle(element, '::after').content);
    check(after.includes(start.phase), `the part is not shown after the state line: ${after}`);
  };
  await chordKey('ArrowDown');
  await landsAt(starts[1], 'Ctrl+Down inside the start frame');
  await clickButton('nextpart');
  await landsAt(starts[2], 'the next part\'s button at a part\'s first frame');
  await chordKey('ArrowUp');
  await landsAt(starts[1], 'Ctrl+Up at a part\'s first frame', true);
  await chordKey('F10');
  await untilHeld(page, starts[1].frame + 1);
  await clickButton('prevpart');
  await landsAt(starts[1], 'the previous part\'s button inside a part', true);
  await page.close();
});

export default tests;
