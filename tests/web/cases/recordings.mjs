// Key recordings, from the page to the desktop and back.
import { mkdtempSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { caseList, check, comparePictures, Failure, TIME } from '../checks.mjs';
import { dumps, nativeFrame, recordOnDesktop } from '../desktop.mjs';
import { browser, canvasPixels, openPage, pause, sleep, until, untilFrame } from '../pages.mjs';

const { tests, test } = caseList();

// The file a click on `selector` downloads.
async function download(page, selector) {
  const dir = mkdtempSync(join(dumps, 'download-'));
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior',
                     { behavior: 'allow', downloadPath: dir, eventsEnabled: true });
  let name = null;
  session.on('Browser.downloadWillBegin', (event) => { name = event.suggestedFilename; });
  const done = new Promise((resolve, reject) => session.on('Browser.downloadProgress', (event) => {
    if (event.state === 'completed') resolve();
    if (event.state === 'canceled') reject(new Failure(`the download from ${selector} was cancelled`));
  }));
  await page.click(selector);
  await Promise.race([done, sleep(10000).then(() => {
    throw new Failure(`nothing downloaded from ${selector} within 10 s`);
  })]);
  await session.detach();
  return join(dir, name);
}

test('recording.page-to-desktop', async () => {
  const page = await openPage(`cheerfire.html?time=${TIME}&t=100f`);
  await untilFrame(page, 110);
  await page.keyboard.type('vga', { delay: 30 });
  await page.keyboard.down('Escape');
  await sleep(50);
  await page.keyboard.up('Escape');
  await untilFrame(page, 150);
  const held = await pause(page);
  const file = await download(page, '#save');
  check(file.endsWith('/cheerfire.keys'), `the recording is named ${file}`);
  const lines = readFileSync(file, 'utf8').trimEnd().split('\n');
  check(lines[0] === '# cheerfire key recording; replay it with --keys @FILE', `its first line is "${lines[0]}"`);
  check(new RegExp(`^# run: --time ${TIME} --speed 1 --memory \\d+ --heap \\d+ --frames ${held.frame + 1}$`)
    .test(lines[1]), `its run line is "${lines[1]}"`);
  const events = lines.slice(2);
  check(events.length === 8 && events.every((line) => /^[a-z0-9]+:(down|up)@\d+f$/.test(line)),
        `its events are ${events.join(', ')}`);
  comparePictures(held.pixels, await nativeFrame('cheerfire', held.frame, ['--keys', '@' + file]),
                  "the page's recording replayed on the desktop");
  await page.close();
});

test('recording.desktop-to-page', async () => {
  const file = join(dumps, 'desktop.keys');
  await recordOnDesktop('cheerfire', file, ['--time', TIME, '--keys', 'v@20f,esc@100f',
                                            '--start-at', '120f', '--frames', '130']);
  const page = await openPage('cheerfire.html');
  await untilFrame(page, 0);
  await (await page.$('#file')).uploadFile(file);
  await until(page, "the recording's end", () => window.vgaExitCode !== null && window.vgaFrame >= 0);
  const text = await page.$eval('#endtext', (element) => element.textContent);
  check(text === 'The run stops here, at frame 129, where its recording ends.', `the end note is "${text}"`);
  comparePictures(await canvasPixels(page), await nativeFrame('cheerfire', 129, ['--keys', '@' + file]),
                  "the desktop's recording replayed in the page");
  await page.close();
});

export default tests;
