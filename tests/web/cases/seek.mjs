// Seeking in the page, by the keys and by the buttons.
import { caseList, check, comparePictures, TIME } from '../checks.mjs';
import { nativeFrame } from '../desktop.mjs';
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

export default tests;
