// The page in another page's iframe, the index, and every request the pages made.
import { caseList, check, comparePictures, HEIGHT, TIME, WIDTH } from '../checks.mjs';
import { nativeFrame, nativePartStarts } from '../desktop.mjs';
import {
  badRequests, canvasPixels, openPage, pageErrors, screenshot, server, sleep, untilFrame,
  untilHeld
} from '../pages.mjs';

// A page of someone else's with a program in an iframe: it asks through postMessage and keeps
// the answers.
const embedder = `<!doctype html><meta charset="utf-8"><title>embedder</title><link rel="icon" href="data:,">
<iframe src="cheerfire.html?embed&time=${TIME}" width="640" height="530"></iframe>
<script>
  const frame = document.querySelector('iframe');
  const asked = new Map();
  let next = 0;
  window.ask = (message) => new Promise((resolve) => {
    asked.set(++next, resolve);
    frame.contentWindow.postMessage({ ...message, id: next }, '*');
  });
  window.addEventListener('message', (event) => {
    if (event.source === frame.contentWindow && asked.has(event.data.id)) asked.get(event.data.id)(event.data);
  });
</script>`;
// What run.mjs serves besides the site.
export const embedderPages = { '/embedder.html': { type: 'text/html; charset=utf-8', body: embedder } };

const { tests, test } = caseList();

// An iframe at its first frame, held until clicked; then it answers messages.
test('embed.cheerfire', async () => {
  const page = await openPage('embedder.html');
  const frame = await (await page.waitForSelector('iframe')).contentFrame();
  await untilHeld(frame, 0);
  check(await frame.$eval('#about', (about) => about.offsetParent === null), 'the iframe shows the words about it');
  const ask = async (message) => {
    const answer = await Promise.race([page.evaluate((m) => window.ask(m), message), sleep(20000)]);
    check(answer?.vga === 'state', `no answer to ${JSON.stringify(message)} within 20 s`);
    return answer;
  };
  const first = await ask({ vga: 'state' });
  check(first.frame === 0 && first.paused && !first.ended, `at the start: ${JSON.stringify(first)}`);
  await frame.click('#screen');
  await untilFrame(frame, 10);
  const paused = await ask({ vga: 'pause' });
  check(paused.paused, `asked to pause: ${JSON.stringify(paused)}`);
  await untilHeld(frame, paused.frame);
  const sought = await ask({ vga: 'seek', frame: 500 });
  check(sought.frame === 500 && sought.paused, `asked to seek: ${JSON.stringify(sought)}`);
  await untilHeld(frame, 500);
  comparePictures(await canvasPixels(frame), await nativeFrame('cheerfire', 500, ['--time', TIME]),
                  'the iframe after a seek');
  const played = await ask({ vga: 'play' });
  check(!played.paused, `asked to play: ${JSON.stringify(played)}`);
  await untilFrame(frame, 510);
  await page.close();
});

// The embedding page asks for the next and the previous part of the show, as Ctrl+Down and
// Ctrl+Up go to them: each answer comes where the desktop's --events says that part begins, the
// run held as it was; a part that is none is refused.
test('embed.cheerfire.parts', async () => {
  const starts = await nativePartStarts('cheerfire', 60, ['--time', TIME]);
  check(starts.length >= 3, `the desktop's parts: ${JSON.stringify(starts)}`);
  const page = await openPage('embedder.html');
  const frame = await (await page.waitForSelector('iframe')).contentFrame();
  await untilHeld(frame, 0);
  const ask = async (message) => {
    const answer = await Promise.race([page.evaluate((m) => window.ask(m), message), sleep(20000)]);
    check(answer?.vga === 'state', `no answer to ${JSON.stringify(message)} within 20 s`);
    return answer;
  };
  for (const [part, start] of [['next', starts[1]], ['next', starts[2]], ['previous', starts[1]]]) {
    const answer = await ask({ vga: 'seek', part });
    check(answer.frame === start.frame && answer.paused,
          `asked for the ${part} part: ${JSON.stringify(answer)}, not at ${start.frame} (${start.phase})`);
  }
  comparePictures(await canvasPixels(frame), await nativeFrame('cheerfire', starts[1].frame, ['--time', TIME]),
                  'the iframe at the part asked for');
  const refused = await ask({ vga: 'seek', part: 'sideways' });
  check(/^part: sideways is not a part/.test(refused.error ?? '') && refused.frame === starts[1].frame,
        `a part that is none: ${JSON.stringify(refused)}`);
  await page.close();
});

test('index', async () => {
  const page = await openPage('index.html');
  const pictures = await page.$$eval('img', (images) => images.map((image) =>
    ({ src: image.getAttribute('src'), width: image.naturalWidth, height: image.naturalHeight })));
  check(pictures.length === 3, `${pictures.length} pictures on the index`);
  for (const { src, width, height } of pictures) {
    check(width === WIDTH && height === HEIGHT, `${src} is ${width} x ${height}`);
  }
  await screenshot(page, 'index');
  await page.close();
});

// Last, so that it sees every page the others opened.
test('requests', async () => {
  await sleep(200);
  const failed = server.seen.filter(({ status }) => status >= 400)
    .map(({ path, status }) => `the server answered ${path} with ${status}`);
  const all = [...new Set([...badRequests, ...failed, ...pageErrors])];
  check(all.length === 0, `${all.length} bad requests or page errors:\n    ${all.join('\n    ')}`);
});

export default tests;
