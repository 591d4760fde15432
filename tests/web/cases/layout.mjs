// The page's layout at every size, and the keys' way with the focus.
import { caseList, check, Failure, TIME } from '../checks.mjs';
import { openPage, screenshot, twoFrames, until, untilHeld } from '../pages.mjs';

const { tests, test } = caseList();

// What is wrong with the page's layout now: the picture must lie wholly inside its stage and be
// as large as fits (4:3, or whole multiples with ?integer, which the page must say), nothing
// may be wider than the window, the pixels must stay hard, and every control must be a touch
// target in the window, its link on one line. Runs in the page.
export function layoutProblems(integer) {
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

export default tests;
