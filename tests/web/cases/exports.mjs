// The page's exports against the desktop's files: the PNG of the picture shown against the
// desktop's --png of the same frame, and clips (APNG and GIF) decoded by ffmpeg, frame by frame,
// against the desktop's PNGs of their source frames, with their frame counts and delays, and
// against the desktop's --video of the same range.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { caseList, check, Failure, TIME } from '../checks.mjs';
import { dumps, native } from '../desktop.mjs';
import { browser, canvasPixels, heldClick, openPage, sleep, until, untilHeld } from '../pages.mjs';

const { tests, test } = caseList();

// The file that `action` makes the page download.
async function downloaded(page, action, what, timeout = 60000) {
  const dir = mkdtempSync(join(dumps, 'export-'));
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior',
                     { behavior: 'allow', downloadPath: dir, eventsEnabled: true });
  let name = null;
  session.on('Browser.downloadWillBegin', (event) => { name = event.suggestedFilename; });
  const done = new Promise((resolve, reject) => session.on('Browser.downloadProgress', (event) => {
    if (event.state === 'completed') resolve();
    if (event.state === 'canceled') reject(new Failure(`${what}: the download was cancelled`));
  }));
  try {
    await action();
    await Promise.race([done, page.aborted, sleep(timeout).then(async () => {
      const note = await page.$eval('#clipnote', (element) => element.textContent);
      throw new Failure(`${what}: nothing downloaded within ${timeout} ms ("${note}")`);
    })]);
  } finally {
    await session.detach();
  }
  return { name, file: join(dir, name), bytes: readFileSync(join(dir, name)) };
}

// Every frame of an image file as ffmpeg decodes it: RGB, 3 bytes a pixel.
function decoded(file, width, height) {
  return new Promise((done, fail) => {
    const child = spawn('ffmpeg', ['-v', 'error', '-i', file, '-fps_mode', 'passthrough',
                                   '-f', 'rawvideo', '-pix_fmt', 'rgb24', 'pipe:1'],
                        { stdio: ['ignore', 'pipe', 'pipe'] });
    const out = [];
    let errors = '';
    child.stdout.on('data', (chunk) => out.push(chunk));
    child.stderr.on('data', (chunk) => { errors += chunk; });
    child.on('error', fail);
    child.on('close', (code) => {
      if (code !== 0) return fail(new Error(`ffmpeg: exit code ${code}: ${errors.trim()}`));
      const all = Buffer.concat(out);
      const size = width * height * 3;
      if (all.length % size !== 0) return fail(new Error(`ffmpeg gave ${all.length} bytes`));
      const frames = [];
      for (let at = 0; at < all.length; at += size) frames.push(all.subarray(at, at + size));
      done(frames);
    });
  });
}

// The desktop's `program` run headless up to `last` with `args`.
function runDesktop(program, last, args) {
  return new Promise((done, fail) => {
    const argv = ['--headless', '--frames', String(last + 1), ...args];
    const child = spawn(join(native, program, program), argv, { stdio: 'ignore' });
    child.on('error', fail);
    child.on('close', (code) => code === 0 ? done()
      : fail(new Error(`${program} ${argv.join(' ')}: exit code ${code}`)));
  });
}
// The desktop's --video of frames first to last at a size, as a file.
async function desktopVideo(program, first, last, args, kind, size) {
  const file = join(mkdtempSync(join(dumps, 'video-')), `clip.${kind}`);
  await runDesktop(program, last, ['--dump-frames', `${first}-${last}`, '--video', file,
                                   '--video-size', size, ...args]);
  return file;
}
// The desktop's --png of frames first to last of `program` with `args`, each decoded by ffmpeg.
async function desktopPngs(program, first, last, args) {
  const dir = mkdtempSync(join(dumps, 'png-'));
  await runDesktop(program, last, ['--dump-frames', `${first}-${last}`, '--png', dir, ...args]);
  const frames = [];
  for (let frame = first; frame <= last; ++frame) {
    const file = join(dir, String(frame).padStart(6, '0') + '.png');
    check(existsSync(file), `the desktop wrote no ${file}`);
    frames.push((await decoded(file, 320, 200))[0]);
  }
  return frames;
}

// A 320 x 200 RGB picture scaled to width x height as the exports scale: output pixel (X, Y)
// shows source pixel (X x 320 / width, Y x 200 / height), in whole numbers.
function scaled(rgb, width, height) {
  const out = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const from = (Math.floor(y * 200 / height) * 320 + Math.floor(x * 320 / width)) * 3;
      rgb.copy(out, (y * width + x) * 3, from, from + 3);
    }
  }
  return out;
}

function sameRgb(got, want, width, what) {
  check(got.length === want.length, `${what}: ${got.length} bytes, not ${want.length}`);
  let differ = 0;
  let first = -1;
  for (let i = 0; i < want.length; i += 3) {
    if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) {
      if (first < 0) first = i / 3;
      ++differ;
    }
  }
  if (differ) {
    const at = (b) => `(${[...b.subarray(first * 3, first * 3 + 3)].join(',')})`;
    throw new Failure(`${what}: ${differ} of ${want.length / 3} pixels differ, the first at ` +
                      `x ${first % width}, y ${Math.floor(first / width)}: ${at(got)}, not ${at(want)}`);
  }
}

// The chunks of a PNG or APNG, as {type, data}.
function pngChunks(bytes) {
  check(bytes.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])),
        'not a PNG');
  const chunks = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    chunks.push({ type: bytes.toString('latin1', at + 4, at + 8), data: bytes.subarray(at + 8, at + 8 + length) });
    at += 12 + length;
  }
  return chunks;
}

// A GIF's frames as {delay (1/100 s), local colour table}, walked block by block.
function gifFrames(bytes) {
  check(bytes.toString('latin1', 0, 6) === 'GIF89a', 'not a GIF89a');
  const tableSize = (packed) => (packed & 0x80 ? 3 << ((packed & 7) + 1) : 0);
  let at = 13 + tableSize(bytes[10]);
  const frames = [];
  let delay = null;
  const skipBlocks = () => {
    while (bytes[at] !== 0) at += bytes[at] + 1;
    ++at;
  };
  for (;;) {
    const introducer = bytes[at++];
    if (introducer === 0x3b) break;
    if (introducer === 0x21) {
      const label = bytes[at++];
      if (label === 0xf9) delay = bytes.readUInt16LE(at + 2);
      skipBlocks();
    } else if (introducer === 0x2c) {
      const packed = bytes[at + 8];
      frames.push({ delay, local: tableSize(packed) === 768, width: bytes.readUInt16LE(at + 4),
                    height: bytes.readUInt16LE(at + 6) });
      at += 9 + tableSize(packed) + 1;  // the descriptor, its table and the LZW code size
      skipBlocks();
      delay = null;
    } else {
      throw new Failure(`the GIF has a block 0x${introducer.toString(16)} at byte ${at - 1}`);
    }
  }
  return frames;
}

// The clip's form filled in and made; what the progress bar went through, and the file.
async function makeClip(page, { from, to, kind, size }) {
  await page.evaluate(() => {
    window.vgaProgressSeen = [];
    new MutationObserver(() => {
      const bar = document.getElementById('clipprogress');
      window.vgaProgressSeen.push([bar.value, bar.max, bar.hidden]);
    }).observe(document.getElementById('clipprogress'), { attributes: true });
  });
  for (const [id, value] of [['#clipfrom', from], ['#clipto', to]]) {
    await page.$eval(id, (input) => { input.value = ''; });
    await page.type(id, value);
  }
  await page.select('#clipkind', kind);
  await page.select('#clipsize', size);
  const file = await downloaded(page, () => page.click('#clipmake'), `the ${kind} clip ${from}-${to}`);
  return { ...file, progress: await page.evaluate(() => window.vgaProgressSeen) };
}

// One page load: cheerfire held just before Esc starts its closing fade, its picture saved by
// Ctrl+F12 and by the button, then clips of a range that runs on past the frame shown into the
// fade (a new palette every frame), and a range the run refuses.
test('exports.cheerfire', async () => {
  const args = ['--time', TIME, '--keys', 'esc@290f'];
  const page = await openPage(`cheerfire.html?time=${TIME}&keys=esc@290f&t=286f&paused&inspect`);
  await untilHeld(page, 286);
  const desktop = await desktopPngs('cheerfire', 280, 309, args);

  // The PNG: 320 x 200 RGB, the desktop's pixels, whatever the inspector shades in on the page.
  const expectPicture = async (file, frame, what) => {
    check(file.name === `cheerfire-${String(frame).padStart(6, '0')}.png`, `${what}: named ${file.name}`);
    const ihdr = pngChunks(file.bytes)[0];
    check(ihdr.type === 'IHDR' && ihdr.data.readUInt32BE(0) === 320 && ihdr.data.readUInt32BE(4) === 200 &&
          ihdr.data[8] === 8 && ihdr.data[9] === 2, `${what}: not a 320 x 200 RGB PNG`);
    sameRgb((await decoded(file.file, 320, 200))[0], desktop[frame - 280], 320,
            `${what} against the desktop's --png of frame ${frame}`);
  };
  // The inspector's shade of the pixels that changed, switched on: the canvas is no longer the
  // desktop's picture, and the PNG still is. Its switch is at 20, 462 of the panel.
  const box = await page.$eval('#panel', (c) => ({ ...c.getBoundingClientRect().toJSON(), pixels: c.width }));
  const scale = box.width / box.pixels;
  await heldClick(page, box.left + 20.5 * scale, box.top + 462.5 * scale);
  const differs = async () => {
    const rgba = await canvasPixels(page);
    return desktop[6].some((value, i) => rgba[(i / 3 | 0) * 4 + i % 3] !== value);
  };
  for (let tries = 0; !(await differs()); ++tries) {
    check(tries < 100, "the inspector's shade never showed on the canvas");
    await sleep(20);
  }
  await page.focus('#screen');
  await expectPicture(await downloaded(page, async () => {
    await page.keyboard.down('Control');
    await page.keyboard.press('F12');
    await page.keyboard.up('Control');
  }, 'Ctrl+F12'), 286, 'Ctrl+F12');
  await page.click('#step');
  await untilHeld(page, 287);
  await expectPicture(await downloaded(page, () => page.click('#snap'), 'the picture button'),
                      287, 'the picture button');

  // The clip's form offers the last 5 s up to the frame shown.
  await page.click('#clip');
  const offered = await page.evaluate(() =>
    [document.getElementById('clipfrom').value, document.getElementById('clipto').value]);
  check(offered[0] === '0f' && offered[1] === '287f', `the clip's form offers ${offered.join(' to ')}`);

  const cases = [
    { kind: 'apng', size: '640x480', from: '280f', to: '309f' },
    { kind: 'gif', size: '320x240', from: '280f', to: '309f' },
  ];
  for (const clip of cases) {
    const what = `the ${clip.kind} clip at ${clip.size}`;
    const [width, height] = clip.size.split('x').map(Number);
    const { name, file, bytes, progress } = await makeClip(page, clip);
    check(name === `cheerfire-${clip.from}-${clip.to}.${clip.kind}`, `${what}: named ${name}`);
    // Shown as it goes, over the frames run up to the range's last: values part of the way,
    // then all 310.
    const values = progress.filter(([, max, hidden]) => !hidden && max === 310).map(([value]) => value);
    check(values.some((value) => value > 0 && value < 280) &&
          values.some((value) => value > 280 && value < 310) && values.includes(310),
          `${what}: the progress went through ${JSON.stringify(progress)}`);
    // Source frame of each of the file's frames, counted from the range's first.
    let sources;
    if (clip.kind === 'apng') {
      const chunks = pngChunks(bytes);
      const ihdr = chunks[0].data;
      check(ihdr.readUInt32BE(0) === width && ihdr.readUInt32BE(4) === height && ihdr[9] === 2,
            `${what}: not ${width} x ${height} RGB`);
      const actl = chunks.find((chunk) => chunk.type === 'acTL');
      check(actl && actl.data.readUInt32BE(0) === 30, `${what}: acTL says ${actl?.data.readUInt32BE(0)} frames`);
      const delays = chunks.filter((chunk) => chunk.type === 'fcTL')
        .map((chunk) => `${chunk.data.readUInt16BE(20)}/${chunk.data.readUInt16BE(22)}`);
      const want = Array.from({ length: 30 }, (_, i) => `${i % 5 === 4 ? 360 : 359}/25175`);
      check(delays.join() === want.join(), `${what}: delays ${delays.join()}`);
      sources = Array.from({ length: 30 }, (_, i) => i);
    } else {
      const frames = gifFrames(bytes);
      sources = [];
      for (let k = 0; Math.ceil(k * 125875 / 89800) < 30; ++k) sources.push(Math.ceil(k * 125875 / 89800));
      check(frames.length === sources.length, `${what}: ${frames.length} frames, not ${sources.length}`);
      for (const [k, frame] of frames.entries()) {
        check(frame.delay === 2 && frame.width === width && frame.height === height &&
              (k === 0 || frame.local), `${what}: frame ${k} is ${JSON.stringify(frame)}`);
      }
    }
    const pictures = await decoded(file, width, height);
    check(pictures.length === sources.length, `${what}: ffmpeg decodes ${pictures.length} frames`);
    for (const [k, source] of sources.entries()) {
      sameRgb(pictures[k], scaled(desktop[source], width, height), width,
              `${what}: frame ${k} against the desktop's frame ${280 + source}`);
    }
    // And the desktop's --video of the same range and size holds the same frames.
    const video = await decoded(await desktopVideo('cheerfire', 280, 309, args, clip.kind, clip.size),
                                width, height);
    check(video.length === pictures.length,
          `${what}: ${pictures.length} frames, the desktop's --video ${video.length}`);
    for (const [k, picture] of video.entries()) {
      sameRgb(pictures[k], picture, width, `${what}: frame ${k} against the desktop's --video`);
    }
  }

  // A long clip cancelled while it is made: nothing is downloaded, and the form is ready again.
  await page.$eval('#clipto', (input) => { input.value = '100000f'; });
  await page.evaluate(() => { window.vgaLastExport = null; });
  await page.click('#clipmake');
  await until(page, 'a long clip under way', () => document.getElementById('clipprogress').value > 0);
  await page.click('#clipcancel');
  await until(page, 'the clip cancelled', () => document.getElementById('clipnote').textContent === 'Cancelled.' &&
    document.getElementById('clipprogress').hidden && !document.getElementById('clipmake').disabled);
  await sleep(200);
  check(await page.evaluate(() => window.vgaLastExport === null), 'a cancelled clip was saved');

  // A range the run refuses is said in the clip's note, and nothing is made.
  await page.$eval('#clipfrom', (input) => { input.value = 'soon'; });
  await page.click('#clipmake');
  await until(page, 'the refusal of a range', () =>
    document.getElementById('clipnote').textContent.startsWith('No clip:') &&
    !document.getElementById('clipmake').disabled);
  const note = await page.$eval('#clipnote', (element) => element.textContent);
  check(note === "No clip: 'soon' is not seconds (2.5) or frames (140f)", `the refusal says "${note}"`);
  await page.close();
});

export default tests;
