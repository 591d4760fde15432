// The browser build in a real browser: each page's canvas against the desktop's raw dump of the
// same frame, keys typed into the page, the links that replay a moment, and every request the
// pages make.
//
//   node tests/web/run.mjs --site build/web/site --native build/release [--keep DIR] [--only TEXT]
//
// Needs `npm ci --prefix tests/web` (puppeteer-core, which brings no browser) and chromium on
// PATH or in CHROMIUM. A missing site, module or browser skips (exit code 77) unless
// VGA_REQUIRE_WEB=1, which makes any of them a failure. --keep DIR keeps a screenshot of each
// page there; --only TEXT runs only the tests whose names hold TEXT.
//
// The cases are in cases/, a module for each thing they test, written with the desktop's frames
// (desktop.mjs), the checks (checks.mjs) and the pages' moves (pages.mjs). This starts the
// server and the browser and runs the cases in the order below: the last sees every request.
import {
  existsSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync,
} from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { findChromium, launch, loadPuppeteer, serve } from './harness.mjs';
import { Failure } from './checks.mjs';
import { dumps, useDesktop } from './desktop.mjs';
import { contexts, usePages } from './pages.mjs';
import runs from './cases/runs.mjs';
import crt from './cases/crt.mjs';
import seek from './cases/seek.mjs';
import inspector from './cases/inspector.mjs';
import layout from './cases/layout.mjs';
import urlWords from './cases/url_words.mjs';
import recordings from './cases/recordings.mjs';
import embedding, { embedderPages } from './cases/embedding.mjs';
import hands, { handsPages, useHandsPages } from './cases/hands.mjs';
import exports from './cases/exports.mjs';

const SKIP = 77;
const required = process.env.VGA_REQUIRE_WEB === '1';

function option(name) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : undefined;
}
function unavailable(what) {
  console.log(`web test: ${what}` + (required ? '' : ' (skipped; VGA_REQUIRE_WEB=1 makes it a failure)'));
  process.exit(required ? 1 : SKIP);
}

const site = resolve(option('--site') ?? 'build/web/site');
const native = resolve(option('--native') ?? 'build/release');
const keep = option('--keep');
if (!existsSync(join(site, 'index.html'))) unavailable(`no site at ${site}: scripts/web.sh builds it`);
const puppeteer = await loadPuppeteer();
if (!puppeteer) unavailable('puppeteer-core is not installed: run npm ci --prefix tests/web');
const chromium = findChromium();
if (!chromium) unavailable('no chromium on PATH or in CHROMIUM: scripts/setup.sh web-test installs it');
const crtFrame = join(native, 'tests', 'web', 'web_crt_frame');
for (const file of [...['blocksmoke', 'cheerfire', 'bannershow'].map((p) => join(native, p, p)), crtFrame]) {
  if (!existsSync(file)) {
    console.log(`web test: no ${file}: build the release preset first`);
    process.exit(1);
  }
}

useDesktop(native, crtFrame);

// A site built before the code last changed tests the old code: say so, for a failure then is
// most likely that (scripts/web.sh builds the site again).
const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
// The machine's code builds the .wasm and its loader; the page's own files (web/) are composed
// into the .html and .css: each is compared with what it builds, so that a page-only rebuild,
// which leaves the .wasm alone, is not taken for a stale site.
function newestSource(dirs, pattern) {
  let newest = { path: '', time: 0 };
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) { if (entry.name !== 'node_modules') walk(path); }
      else if (pattern.test(entry.name)) {
        const time = statSync(path).mtimeMs;
        if (time > newest.time) newest = { path, time };
      }
    }
  };
  for (const dir of dirs) if (existsSync(join(root, dir))) walk(join(root, dir));
  return newest;
}
function oldestBuilt(pattern) {
  return Math.min(...readdirSync(site).filter((name) => pattern.test(name))
    .map((name) => statSync(join(site, name)).mtimeMs));
}
const machineSource = newestSource(['host', 'platform', 'blocksmoke', 'cheerfire', 'bannershow'],
  /\.(cpp|h|inc|cmake|txt)$/);
// The page's script and markup are composed into each program's .html and the export worker
// into exporter.js, each made again when its sources change; index.html and style.css are
// copied only when they differ, so their times say nothing: the style sheet is compared by its
// bytes.
const newestOf = (paths) => paths.filter((path) => existsSync(path))
  .map((path) => ({ path, time: statSync(path).mtimeMs }))
  .reduce((a, b) => (b.time > a.time ? b : a), { path: '', time: 0 });
const later = (a, b) => (b.time > a.time ? b : a);
const pageSource = later(newestSource(['web/page/script'], /\.js$/), newestOf(
  [join(root, 'web/page/program.html.in'), join(root, 'web/compose_page.cmake')]));
const exporterSource = newestSource(['web/page/export'], /\.js$/);
const sheet = join(root, 'web', 'page', 'style.css');
const sheetCopy = join(site, 'style.css');
const stale = [
  machineSource.time > oldestBuilt(/^(blocksmoke|cheerfire|bannershow)\.(wasm|js)$/) ? machineSource : null,
  pageSource.time > oldestBuilt(/^(blocksmoke|cheerfire|bannershow)\.html$/) ? pageSource : null,
  exporterSource.time > oldestBuilt(/^exporter\.js$/) ? exporterSource : null,
  existsSync(sheet) && (!existsSync(sheetCopy) ||
    !readFileSync(sheet).equals(readFileSync(sheetCopy))) ? { path: sheet } : null,
].filter(Boolean);
const staleSite = stale.length > 0
  ? `web test: the site is older than the code (${relative(root, stale[0].path)} changed after it ` +
    'was built): scripts/web.sh builds it again'
  : '';
if (staleSite) console.log(staleSite);

// A failure's line stays short enough to read; its whole message goes to a file beside it.
const failuresDir = join(native, 'web-test-failures');
rmSync(failuresDir, { recursive: true, force: true });
function failureLine(name, elapsed, message) {
  const head = `FAIL  ${name} (${elapsed} ms): `;
  const line = head + message.replace(/\s*\n\s*/g, ' | ');
  if (line.length <= 200) return line;
  mkdirSync(failuresDir, { recursive: true });
  const file = join(failuresDir, `${name.replace(/[^A-Za-z0-9]+/g, '_')}.txt`);
  writeFileSync(file, `${name}\n${message}\n`);
  const whole = ` ... (whole: ${file})`;
  return line.slice(0, Math.max(head.length + 40, 200 - whole.length)) + whole;
}

const server = await serve(site, { ...embedderPages, ...handsPages });
useHandsPages(server.origin);
const { browser, close } = await launch(puppeteer, chromium);
usePages({ server, browser, keep });
const tests = [...runs, ...crt, ...seek, ...inspector, ...layout, ...urlWords, ...recordings,
               ...hands, ...exports, ...embedding];

// --- Run ------------------------------------------------------------------------------------

if (keep) mkdirSync(keep, { recursive: true });
let failures = 0;
const only = option('--only');
const chosen = tests.filter((t) => !only || t.name.includes(only));
const ran = chosen.length;
const started = Date.now();
try {
  for (const { name, body } of chosen) {
    const t0 = Date.now();
    try {
      await body();
      console.log(`ok    ${name} (${Date.now() - t0} ms)`);
    } catch (error) {
      ++failures;
      console.log(failureLine(name, Date.now() - t0,
                              error instanceof Failure ? error.message : String(error.stack)));
    }
  }
} finally {
  for (const context of contexts) await context.close().catch(() => {});
  await close();
  await server.close();
  rmSync(dumps, { recursive: true, force: true });
}
console.log(`web test: ${ran - failures} of ${ran} passed in ` +
            `${((Date.now() - started) / 1000).toFixed(1)} s`);
// scripts/test.sh's summary counts the cases from here; ctest keeps no output of a test passed.
if (process.env.VGA_WEB_SUMMARY) writeFileSync(process.env.VGA_WEB_SUMMARY, `${ran - failures} ${ran}\n`);
if (failures && staleSite) console.log(staleSite);
process.exit(failures ? 1 : 0);
