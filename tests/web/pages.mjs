// The pages of the web test's cases: opened with their requests and errors watched, waited on
// for a state of the run, pressed as a hand does, and the moves all of them make (a link, a
// pause, the end of a run).
import { join } from 'node:path';
import { shownFrame, watchRequests } from './harness.mjs';
import { check, comparePictures, Failure, isBlack } from './checks.mjs';
import { nativeFrame } from './desktop.mjs';

// The server and the browser, as run.mjs started them, and where screenshots go (--keep).
export let server;
export let browser;
let keep;
export function usePages(started) {
  ({ server, browser, keep } = started);
}
// What every page has asked for that failed or left the machine, and the errors they threw; the
// last case looks at both.
export const badRequests = [];
export const pageErrors = [];
export const contexts = [];

export async function openPage(path, { fresh = false, viewport = null } = {}) {
  let context = browser.defaultBrowserContext();
  if (fresh) {
    context = await browser.createBrowserContext();
    contexts.push(context);
  }
  const page = await context.newPage();
  watchRequests(page, server.origin, badRequests);
  page.on('pageerror', (error) => pageErrors.push(`${page.url()}: ${error.message}`));
  // A page that aborts (a broken build, say) fails its wait at once instead of at the timeout.
  page.aborted = new Promise((_, reject) => page.once('pageerror', (error) =>
    reject(new Failure(`${page.url()}: ${error.message}`))));
  page.aborted.catch(() => {});
  if (viewport) await page.setViewport(viewport);
  await page.goto(path.startsWith('http') ? path : `${server.origin}/${path}`);
  return page;
}
export const status = (page) => page.$eval('#status', (element) => element.textContent);
// What the pause button offers, as it tells a screen reader and its tooltip.
export const pauseWord = (page) => page.$eval('#pause', (b) => b.getAttribute('aria-label'));
export const frameNow = (page) => page.evaluate(() => window.vgaFrame);
// `page` may be a frame of a page too.
export function until(page, what, predicate, arg, timeout = 20000) {
  const waited = page.waitForFunction(predicate, { timeout, polling: 10 }, arg);
  return Promise.race([waited, page.aborted ?? waited]).catch(async (error) => {
    if (error instanceof Failure) throw error;
    throw new Failure(`${what}: not within ${timeout} ms (frame ${await frameNow(page)}, ` +
                      `"${await status(page)}"): ${error.message.split('\n')[0]}`);
  });
}
export const untilFrame = (page, frame) => until(page, `frame ${frame}`,
  (f) => window.vgaFrame >= f, frame);
// Passing the frame ends the wait at once, and fails.
export async function untilHeld(page, frame) {
  await until(page, `held at frame ${frame}`, (f) => window.vgaFrame > f ||
    (window.vgaFrame === f && document.getElementById('status').textContent.endsWith(' paused')),
  frame);
  const now = await frameNow(page);
  check(now === frame, `not held at frame ${frame}: the run went on to ${now} ("${await status(page)}")`);
}
export const untilEnded = (page) => until(page, 'the end of the run', () => window.vgaExitCode !== null);
export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
// Two of the page's animation frames: whatever a change of its layout re-fits has been re-fitted.
export const twoFrames = (page) =>
  page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
// A click at x, y of the page held down over a frame of the page's, as a hand holds it: what
// the page moves under the pointer meanwhile shows.
export async function heldClick(page, x, y) {
  await page.mouse.move(x, y);
  await page.mouse.down();
  await twoFrames(page);
  await page.mouse.up();
}

export async function screenshot(page, name) {
  if (keep) await page.screenshot({ path: join(keep, `${name}.png`) });
}

export const shown = shownFrame;
export const canvasPixels = async (page) => (await shownFrame(page)).pixels;
// The end of a run the program ended itself: the picture it left (or, where that is black, the
// last with anything in it) under a note, "Run again", and the controls of a live run disabled,
// and looking it.
export async function expectEndedWithZero(page, program) {
  await untilEnded(page);
  check(await page.evaluate(() => window.vgaExitCode) === 0,
        `${program} ended with exit code ${await page.evaluate(() => window.vgaExitCode)}`);
  const line = await status(page);
  check(line === `${program}: ended with exit code 0`, `status line "${line}" after the end`);
  const end = await page.evaluate(() => {
    const look = (id) => {
      const style = getComputedStyle(document.getElementById(id));
      return `${style.color} ${style.backgroundColor} ${style.cursor}`;
    };
    return {
      note: document.getElementById('endnote').hidden ? null : document.getElementById('endtext').textContent,
      again: !document.getElementById('again').hidden,
      disabled: ['link', 'pause', 'step', 'back', 'forward', 'restart', 'esc']
        .filter((id) => !document.getElementById(id).disabled),
      looks: [look('pause'), look('fullscreen')],
    };
  });
  check(end.note === `${program} has ended.`, `the end note is "${end.note}"`);
  check(end.again, 'no "Run again" button after the end');
  check(end.disabled.length === 0, `${end.disabled.join(', ')} still enabled after the end`);
  check(end.looks[0] !== end.looks[1], `a disabled button looks like an enabled one: ${end.looks[0]}`);
  check(!isBlack(await canvasPixels(page)), `${program} left no picture after its end`);
}
// A link as the page makes it: the button, then the URL it shows and keeps.
export async function makeLink(page) {
  await page.click('#link');
  const link = await page.evaluate(() => window.vgaLastLink);
  const shownLink = await page.$eval('#linkout', (element) => element.value);
  check(typeof link === 'string' && link === shownLink,
        `the link "${link}" and the one shown, "${shownLink}", differ`);
  check(link.startsWith(server.origin + '/'), `the link ${link} leaves the page's origin`);
  const request = link.split('#')[0];
  check(request.length < 8192, `the link asks the server for ${request.length} bytes`);
  return new URL(link);
}
// Pauses a live page and returns what it holds.
export async function pause(page) {
  await page.click('#pause');
  await until(page, 'paused', () => document.getElementById('status').textContent.endsWith(' paused'));
  check(await pauseWord(page) === 'Resume', 'the pause button says Pause');
  return shown(page);
}
// The replay of `link` in a page of its own must hold `frame` exactly as `pixels`, and so must
// the desktop given the same time and keys.
export async function expectLinkReplays(link, program, frame, pixels, what) {
  const t = link.searchParams.get('t');
  check(t === `${frame}f`, `${what}: the link holds t=${t}, not ${frame}f`);
  check(link.searchParams.has('paused'), `${what}: the link does not hold the run paused`);
  const replay = await openPage(link.href, { fresh: true });
  await untilHeld(replay, frame);
  comparePictures(await canvasPixels(replay), pixels, `${what}: the link's page`);
  const args = ['--time', link.searchParams.get('time')];
  const keys = link.searchParams.get('keys') ?? new URLSearchParams(link.hash.slice(1)).get('keys');
  if (keys) args.push('--keys', keys);
  comparePictures(pixels, await nativeFrame(program, frame, args), `${what}: the desktop`);
  return replay;
}
