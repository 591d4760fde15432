// Figures for the browser build, measured in headless chromium (not a test: nothing is judged).
//
//   npm ci --prefix tests/web           # once: puppeteer-core, shared with the web test
//   node bench/web/measure.mjs [--site build/web/site] [--loads 5] [--runs 3] [--seconds 20]
//                              [--late-seconds 60]
//
// It reports:
//   - the site's size, and each program's page gzip-compressed (html, js, wasm, vga.js,
//     style.css): what a visitor downloads;
//   - the time from navigation start to the first frame drawn, min/median/max of --loads loads;
//   - the browser's CPU time (every process of chromium's tree, utime + stime from /proc) while
//     cheerfire plays live for --seconds, as a ratio to a plain page of our own that only
//     putImageData's a 320 x 200 canvas at 70 Hz, runs interleaved, --runs of each;
//   - cheerfire's frames shown more than a frame late over --late-seconds of live play.
// Chromium comes from PATH or CHROMIUM. Run it on an otherwise quiet machine.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { findChromium, launch, loadPuppeteer, serve } from '../../tests/web/harness.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
}
const site = resolve(option('--site', 'build/web/site'));
const loads = Number(option('--loads', 5));
const runs = Number(option('--runs', 3));
const seconds = Number(option('--seconds', 20));
const lateSeconds = Number(option('--late-seconds', 60));
const programs = ['blocksmoke', 'cheerfire', 'bannershow'];
const TIME = '12:34:56.78';

const puppeteer = await loadPuppeteer();
if (!puppeteer) throw new Error('puppeteer-core is missing: run npm ci --prefix tests/web');
const chromium = findChromium();
if (!chromium) throw new Error('no chromium on PATH or in CHROMIUM');

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const kib = (bytes) => (bytes / 1024).toFixed(1) + ' KiB';
function spread(values, digits = 1) {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted.length % 2 ? sorted[(sorted.length - 1) / 2]
    : (sorted[sorted.length / 2 - 1] + sorted[sorted.length / 2]) / 2;
  return `min ${sorted[0].toFixed(digits)}  median ${median.toFixed(digits)}  ` +
         `max ${sorted[sorted.length - 1].toFixed(digits)}`;
}

// --- Sizes ----------------------------------------------------------------------------------

let siteBytes = 0;
for (const name of readdirSync(site)) siteBytes += statSync(join(site, name)).size;
console.log(`site ${site}: ${readdirSync(site).length} files, ${kib(siteBytes)}`);
for (const program of programs) {
  const files = [`${program}.html`, `${program}.js`, `${program}.wasm`, 'vga.js', 'style.css'];
  let raw = 0;
  let packed = 0;
  const parts = files.map((file) => {
    const body = readFileSync(join(site, file));
    const gz = gzipSync(body, { level: 9 }).length;
    raw += body.length;
    packed += gz;
    return `${file} ${kib(gz)}`;
  });
  console.log(`  ${program}: ${kib(raw)}, gzip -9 ${kib(packed)} (${parts.join(', ')})`);
}

// --- A plain 70 Hz canvas, the yardstick for the browser's own cost ----------------------------

const plainPage = `<!doctype html><meta charset="utf-8"><title>plain</title>
<link rel="icon" href="data:,">
<body style="margin:0;background:#000"><canvas id="screen" width="320" height="200"
 style="width:960px;height:720px;image-rendering:pixelated"></canvas><script>
const context = document.getElementById('screen').getContext('2d', { alpha: false });
const image = context.createImageData(320, 200);
const pixels = new Uint32Array(image.data.buffer);
const period = 1000 * 1796 / 125875;
const start = performance.now();
let frame = 0;
window.vgaFrame = -1;
function draw() {
  for (let i = 0; i < pixels.length; ++i) pixels[i] = 0xff000000 | ((i + frame) * 2654435761 >>> 8);
  context.putImageData(image, 0, 0);
  window.vgaFrame = frame++;
  setTimeout(draw, Math.max(0, start + frame * period - performance.now()));
}
window.vgaFirstFrameMs = performance.now();
draw();
</script>`;

const server = await serve(site, { '/plain.html': { type: 'text/html; charset=utf-8', body: plainPage } });
const { browser, close } = await launch(puppeteer, chromium);
const clockTicks = 100;  // USER_HZ, the unit of /proc/<pid>/stat on Linux

// CPU seconds of `root` and every process below it, by pid.
function treeCpu(root) {
  const parent = new Map();
  const cpu = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue;  // gone meanwhile
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parent.set(Number(name), Number(fields[1]));
    cpu.set(Number(name), (Number(fields[11]) + Number(fields[12])) / clockTicks);
  }
  const inTree = (pid) => {
    for (let p = pid; p > 1; p = parent.get(p)) if (p === root) return true;
    return false;
  };
  return new Map([...cpu].filter(([pid]) => inTree(pid)));
}
function cpuBetween(before, after) {
  let total = 0;
  for (const [pid, time] of after) total += time - (before.get(pid) ?? 0);
  return total;
}
const browserPid = browser.process().pid;

async function playing(path) {
  const page = await browser.newPage();
  await page.goto(`${server.origin}/${path}`);
  await page.waitForFunction(() => window.vgaFrame >= 10, { timeout: 30000 });
  return page;
}

try {
  // --- First frame --------------------------------------------------------------------------
  for (const program of programs) {
    const times = [];
    for (let i = 0; i < loads; ++i) {
      const page = await browser.newPage();
      await page.goto(`${server.origin}/${program}.html${program === 'cheerfire' ? `?time=${TIME}` : ''}`);
      await page.waitForFunction(() => window.vgaFirstFrameMs !== null, { timeout: 30000 });
      times.push(await page.evaluate(() => window.vgaFirstFrameMs));
      await page.close();
    }
    console.log(`first frame, ${program} (${loads} loads): ${spread(times)} ms`);
  }

  // --- CPU ------------------------------------------------------------------------------------
  const cpu = { cheerfire: [], plain: [] };
  for (let run = 0; run < runs; ++run) {
    for (const [kind, path] of [['cheerfire', `cheerfire.html?time=${TIME}`], ['plain', 'plain.html']]) {
      const page = await playing(path);
      const frame0 = await page.evaluate(() => window.vgaFrame);
      const before = treeCpu(browserPid);
      await sleep(seconds * 1000);
      const used = cpuBetween(before, treeCpu(browserPid));
      const frames = await page.evaluate(() => window.vgaFrame) - frame0;
      cpu[kind].push(used);
      console.log(`  run ${run + 1} ${kind}: ${used.toFixed(2)} s CPU in ${seconds} s, ${frames} frames`);
      await page.close();
    }
  }
  const ratios = cpu.cheerfire.map((c, i) => c / cpu.plain[i]);
  console.log(`browser CPU, cheerfire live ${seconds} s: ${spread(cpu.cheerfire, 2)} s` +
              ` (${spread(cpu.cheerfire.map((c) => 100 * c / seconds))} % of a core)`);
  console.log(`browser CPU, plain 70 Hz canvas ${seconds} s: ${spread(cpu.plain, 2)} s` +
              ` (${spread(cpu.plain.map((c) => 100 * c / seconds))} % of a core)`);
  console.log(`ratio cheerfire / plain, run by run: ${spread(ratios, 2)}`);

  // --- Late frames ----------------------------------------------------------------------------
  const page = await playing(`cheerfire.html?time=${TIME}`);
  const frame0 = await page.evaluate(() => window.vgaFrame);
  const late0 = await page.evaluate(() => window.vgaLateFrames());
  await sleep(lateSeconds * 1000);
  const frames = await page.evaluate(() => window.vgaFrame) - frame0;
  const late = await page.evaluate(() => window.vgaLateFrames()) - late0;
  console.log(`late frames, cheerfire live ${lateSeconds} s: ${late} of ${frames} ` +
              `more than a frame late (${(frames / lateSeconds).toFixed(2)} frames/s)`);
  await page.close();
} finally {
  await close();
  await server.close();
}
