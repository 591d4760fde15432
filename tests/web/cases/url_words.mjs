// The words of the page's URL.
import { caseList, check, comparePictures, TIME } from '../checks.mjs';
import { nativeFrame } from '../desktop.mjs';
import {
  canvasPixels, expectLinkReplays, makeLink, openPage, screenshot, untilEnded, untilHeld
} from '../pages.mjs';

const { tests, test } = caseList();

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

export default tests;
