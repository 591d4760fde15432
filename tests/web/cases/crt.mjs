// The CRT look in the page.
import { caseList, check, comparePictures, TIME } from '../checks.mjs';
import { nativeCrtFrame, nativeFrame } from '../desktop.mjs';
import {
  canvasPixels, expectEndedWithZero, makeLink, openPage, screenshot, shown, sleep, until,
  untilHeld
} from '../pages.mjs';

const { tests, test } = caseList();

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

export default tests;
