// Figures for the browser build, measured in headless chromium (not a test: nothing is judged).
//
//   npm ci --prefix tests/web           # once: puppeteer-core, shared with the web test
//   node bench/web/measure.mjs [--site build/web/site]... [--loads 10] [--runs 3] [--seconds 20]
//                              [--late-seconds 60]
//
// More than one --site (a build before a change and after it, say) are measured side by side
// in one run, their loads and runs interleaved with each other and with the plain page's, so
// that whatever else the machine is doing falls on all of them alike. It reports:
//   - each site's size, and each program's page gzip-compressed as its first load fetched it:
//     every file the page asked for, the page itself included;
//   - the time from navigation start to the first frame drawn, and to its being painted,
//     min/median/max of --loads loads, beside a plain page of our own that only putImageData's a
//     320 x 200 canvas at 70 Hz, loaded in between; and the ratio of the two medians;
//   - the browser's CPU time (every process of chromium's tree, utime + stime from /proc) while
//     cheerfire plays live for --seconds, as a ratio to the plain page, runs interleaved, --runs
//     of each;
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
const siteDirs = process.argv.flatMap((word, at) => (word === '--site' ? [process.argv[at + 1]] : []));
// Each site by the folder as given.
const sites = (siteDirs.length ? siteDirs : ['build/web/site']).map((dir) => ({ dir: resolve(dir), label: dir }));
const loads = Number(option('--loads', 10));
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

const gzipped = (file) => gzipSync(readFileSync(file), { level: 9 }).length;
for (const site of sites) {
  let siteBytes = 0;
  for (const name of readdirSync(site.dir)) siteBytes += statSync(join(site.dir, name)).size;
  console.log(`site ${site.label}: ${readdirSync(site.dir).length} files, ${kib(siteBytes)}`);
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
window.vgaFirstFrameMs = null;
function draw() {
  for (let i = 0; i < pixels.length; ++i) pixels[i] = 0xff000000 | ((i + frame) * 2654435761 >>> 8);
  context.putImageData(image, 0, 0);
  // As the program's page stamps it: once the first picture is on the canvas.
  if (window.vgaFirstFrameMs === null) window.vgaFirstFrameMs = performance.now();
  window.vgaFrame = frame++;
  setTimeout(draw, Math.max(0, start + frame * period - performance.now()));
}
draw();
</script>`;

const plainServer = await serve(sites[0].dir, { '/plain.html': { type: 'text/html; charset=utf-8', body: plainPage } });
for (const site of sites) site.server = await serve(site.dir);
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

async function playing(origin, path) {
  const page = await browser.newPage();
  await page.goto(`${origin}/${path}`);
  await page.waitForFunction(() => window.vgaFrame >= 10, { timeout: 30000 });
  return page;
}

const query = (program) => (program === 'cheerfire' ? `?time=${TIME}` : '');

// Milliseconds from navigation start to the first picture: drawn, as the page stamps it once it
// is on the canvas, and painted, the first task after the browser's next frame from then, which
// is watched for in every page alike from before its first script runs.
async function firstFrame(origin, path) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    let drawn = null;
    window.vgaFirstPaintMs = null;
    Object.defineProperty(window, 'vgaFirstFrameMs', {
      configurable: true,
      get: () => drawn,
      set: (ms) => {
        if (drawn === null && ms !== null) {
          requestAnimationFrame(() => setTimeout(() => { window.vgaFirstPaintMs = performance.now(); }));
        }
        drawn = ms;
      },
    });
  });
  await page.goto(`${origin}/${path}`);
  await page.waitForFunction(() => window.vgaFirstPaintMs !== null, { timeout: 30000 });
  const ms = await page.evaluate(() => ({ drawn: window.vgaFirstFrameMs, painted: window.vgaFirstPaintMs }));
  await page.close();
  return ms;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length % 2 ? sorted[(sorted.length - 1) / 2]
    : (sorted[sorted.length / 2 - 1] + sorted[sorted.length / 2]) / 2;
};

try {
  // --- What each page fetches ---------------------------------------------------------------
  for (const site of sites) {
    for (const program of programs) {
      // What reached the server, which answers everything with no-store: a file asked for twice
      // (a preload that its fetch does not match) is downloaded twice.
      const from = site.server.seen.length;
      await firstFrame(site.server.origin, `${program}.html${query(program)}`);
      await sleep(500);  // whatever the page fetches once it runs
      const fetched = site.server.seen.slice(from).map(({ path }) => path.slice(1));
      let raw = 0;
      let packed = 0;
      const parts = fetched.map((file) => {
        const path = join(site.dir, file);
        raw += statSync(path).size;
        const gz = gzipped(path);
        packed += gz;
        return `${file} ${kib(gz)}`;
      });
      console.log(`  ${site.label} ${program}: ${fetched.length} requests, ${kib(raw)}, ` +
                  `gzip -9 ${kib(packed)} = ${(packed / 1000).toFixed(1)} kB (${parts.join(', ')})`);
    }
  }

  // --- First frame --------------------------------------------------------------------------
  // Each load of each site's page is followed by one of the plain page, in turn.
  for (const program of programs) {
    const times = new Map(sites.map((site) => [site, []]));
    const plain = [];
    for (let i = 0; i < loads; ++i) {
      for (const site of sites) {
        times.get(site).push(await firstFrame(site.server.origin, `${program}.html${query(program)}`));
        plain.push(await firstFrame(plainServer.origin, 'plain.html'));
      }
    }
    console.log(`first frame, ${program} (${loads} loads each, interleaved):`);
    for (const when of ['drawn', 'painted']) {
      const plainTimes = plain.map((ms) => ms[when]);
      for (const site of sites) {
        const own = times.get(site).map((ms) => ms[when]);
        console.log(`  ${when} ${site.label}: ${spread(own)} ms, median ` +
                    `${(median(own) / median(plainTimes)).toFixed(2)} times the plain page's`);
      }
      console.log(`  ${when} plain page: ${spread(plainTimes)} ms`);
    }
  }

  // --- CPU ------------------------------------------------------------------------------------
  const cpu = new Map([...sites.map((site) => [site.label, []]), ['plain', []]]);
  const pages = [...sites.map((site) => [site.label, site.server.origin, `cheerfire.html?time=${TIME}`]),
                 ['plain', plainServer.origin, 'plain.html']];
  for (let run = 0; run < runs; ++run) {
    for (const [kind, origin, path] of pages) {
      const page = await playing(origin, path);
      const frame0 = await page.evaluate(() => window.vgaFrame);
      const before = treeCpu(browserPid);
      await sleep(seconds * 1000);
      const used = cpuBetween(before, treeCpu(browserPid));
      const frames = await page.evaluate(() => window.vgaFrame) - frame0;
      cpu.get(kind).push(used);
      console.log(`  run ${run + 1} ${kind}: ${used.toFixed(2)} s CPU in ${seconds} s, ${frames} frames`);
      await page.close();
    }
  }
  for (const [kind] of pages) {
    const what = kind === 'plain' ? 'plain 70 Hz canvas' : `${kind} cheerfire live`;
    console.log(`browser CPU, ${what} ${seconds} s: ${spread(cpu.get(kind), 2)} s` +
                ` (${spread(cpu.get(kind).map((c) => 100 * c / seconds))} % of a core)`);
  }
  for (const site of sites) {
    const ratios = cpu.get(site.label).map((c, i) => c / cpu.get('plain')[i]);
    console.log(`ratio ${site.label} cheerfire / plain, run by run: ${spread(ratios, 2)}`);
  }

  // --- Late frames ----------------------------------------------------------------------------
  for (const site of sites) {
    const page = await playing(site.server.origin, `cheerfire.html?time=${TIME}`);
    const frame0 = await page.evaluate(() => window.vgaFrame);
    const late0 = await page.evaluate(() => window.vgaLateFrames());
    await sleep(lateSeconds * 1000);
    const frames = await page.evaluate(() => window.vgaFrame) - frame0;
    const late = await page.evaluate(() => window.vgaLateFrames()) - late0;
    console.log(`late frames, ${site.label} cheerfire live ${lateSeconds} s: ${late} of ${frames} ` +
                `more than a frame late (${(frames / lateSeconds).toFixed(2)} frames/s)`);
    await page.close();
  }
} finally {
  await close();
  for (const site of sites) await site.server.close();
  await plainServer.close();
}
