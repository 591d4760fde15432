// The inspector's panel in the page.
import { caseList, check, comparePictures, Failure, HEIGHT, TIME, WIDTH } from '../checks.mjs';
import { nativeEvents, nativeFrame, nativePanel } from '../desktop.mjs';
import {
  canvasPixels, heldClick, makeLink, openPage, screenshot, until, untilHeld
} from '../pages.mjs';
import { layoutProblems } from './layout.mjs';

const { tests, test } = caseList();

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
  await clickPanel(page, 20, 462);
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
  await clickPanel(page, 20, 462);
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

// The program's own buffer in the panel: cheerfire held at a frame, the fire canvas's tab
// clicked and then the frame's move on the event strip; the panel's canvas read back pixel for
// pixel against the desktop's panel for the same state (tests/window/panel_check.cpp: the
// canvas's picture from its bytes through the palette, the rest as the desktop draws it).
test('inspector.buffer', async () => {
  const frame = 300;
  const want = await nativePanel('cheerfire', TIME, frame, 0);
  const page = await openPage(`cheerfire.html?time=${TIME}&t=${frame}f&paused&inspect`,
                              { viewport: { width: 1920, height: 1080 } });
  await untilHeld(page, frame);
  await until(page, 'the panel drawn', () => !document.getElementById('panel').hidden &&
    document.getElementById('panel').width > 0);
  await clickPanel(page, ...want.tab);
  await clickPanel(page, ...want.run);
  // The panel's pixels against the desktop's: how many differ, and the first few.
  const differing = () => {
    const panel = document.getElementById('panel');
    const data = panel.getContext('2d').getImageData(0, 0, panel.width, panel.height).data;
    const bytes = window.vgaTestPanel;
    if (panel.width * panel.height * 3 !== bytes.length) return [`the panel is ${panel.width} x ${panel.height}`];
    const found = [];
    let count = 0;
    for (let i = 0; i < panel.width * panel.height; ++i) {
      const got = [data[i * 4], data[i * 4 + 1], data[i * 4 + 2]];
      const should = [bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2]];
      if (got.join() === should.join()) continue;
      if (count++ < 4) found.push(`(${i % panel.width}, ${Math.floor(i / panel.width)}) is ${got}, not ${should}`);
    }
    return count === 0 ? [] : [`${count} pixels differ`, ...found];
  };
  await page.evaluate((expected) => {
    window.vgaTestPanel = Uint8Array.from(atob(expected), (c) => c.charCodeAt(0));
  }, want.rgb.toString('base64'));
  await until(page, 'the panel as the desktop draws it', `(${differing})().length === 0`,
              undefined, 10000).catch(async () => {
    throw new Failure(`the page's panel: ${(await page.evaluate(differing)).join('; ')}`);
  });
  await screenshot(page, 'inspector-buffer');
  await page.close();
});

// Alt+F6 in the page: the pinned byte's story, drawn where its history was. Its first line is a
// heading (the operation that wrote the byte), in the panel's heading colour, which the history
// never uses there.
test('inspector.provenance', async () => {
  const frame = 330;
  const page = await openPage(`cheerfire.html?time=${TIME}&t=${frame}f&paused&inspect`,
                              { viewport: { width: 1920, height: 1080 } });
  await untilHeld(page, frame);
  const headingsInStory = () => page.evaluate(() => {
    const panel = document.getElementById('panel');
    if (panel.hidden || !panel.width) return -1;
    const data = panel.getContext('2d').getImageData(344, 313, 320, 9).data;
    let count = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (data[i] === 0x8C && data[i + 1] === 0xB8 && data[i + 2] === 0xF0) ++count;
    }
    return count;
  });
  const unpinned = (await page.evaluate(panelReadout)).pinned.join();
  await pointAtPixel(page, 121, 170);
  await page.mouse.down();
  await page.mouse.up();
  await until(page, 'the pixel pinned',
              `(() => { const got = (${panelReadout})(); return !!got && got.pinned.join() !== '${unpinned}'; })()`);
  check(await headingsInStory() === 0, 'the history already draws in the heading colour');
  await page.keyboard.down('Alt');
  await page.keyboard.press('F6');
  await page.keyboard.up('Alt');
  const started = Date.now();
  while (await headingsInStory() <= 0 && Date.now() - started < 20000) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  check(await headingsInStory() > 0, 'Alt+F6 drew no story in the pinned byte\'s section');
  await screenshot(page, 'inspector-provenance');
  await page.close();
});

export default tests;
