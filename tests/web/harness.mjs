// What the web test and the web measurements share: a static server of our own for the site on
// 127.0.0.1, a headless chromium with nothing of its own going on, and a record of every
// request a page makes, so that any that fails or leaves the machine is seen.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

export const here = dirname(fileURLToPath(import.meta.url));

// The modules are installed by `npm ci --prefix tests/web`; without them there is nothing to run.
export async function loadPuppeteer() {
  if (!existsSync(join(here, 'node_modules', 'puppeteer-core'))) return null;
  return (await import('puppeteer-core')).default;
}

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.json': 'application/json',
};

// Serves `root` and, before it, the pages in `extra` (path -> {type, body}). Every request is
// noted with its status, so that the browser's own (a favicon, say) are seen as well.
export async function serve(root, extra = {}) {
  const seen = [];
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const answer = (status, type, body) => {
      seen.push({ path, status });
      response.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-store' });
      response.end(body);
    };
    if (extra[path]) return answer(200, extra[path].type, extra[path].body);
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    if (file !== root && !file.startsWith(root + sep)) return answer(403, 'text/plain', 'no');
    let body;
    try {
      if (!statSync(file).isFile()) throw new Error('not a file');
      body = readFileSync(file);
    } catch {
      return answer(404, 'text/plain', 'not found');
    }
    answer(200, types[extname(file)] ?? 'application/octet-stream', body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    root,
    seen,
    close: () => new Promise((resolve) => {
      server.closeAllConnections?.();
      server.close(resolve);
    }),
  };
}

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
  }
  return null;
}

// A browser with a profile of its own, none of its background traffic, and a fixed window so
// that screenshots are the same size everywhere.
export async function launch(puppeteer, executablePath) {
  const profile = mkdtempSync(join(tmpdir(), 'vga-web-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                `--user-data-dir=${profile}`, '--window-size=1024,800',
                // A page in a background tab or an occluded window must keep its timers.
                '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                '--disable-backgrounding-occluded-windows'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath, args, ignoreDefaultArgs: true, dumpio: !!process.env.VGA_WEB_DUMPIO, defaultViewport: { width: 1024, height: 768 }, userDataDir: profile,
  });
  const close = async () => {
    await browser.close().catch(() => {});
    rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// Every request of `page` that failed, was answered with an error or went anywhere but `origin`.
export function watchRequests(page, origin, bad) {
  const label = () => page.url().replace(origin, '');
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(origin + '/') && !url.startsWith('data:')) {
      bad.push(`${label()}: a request that leaves ${origin}: ${url}`);
    }
  });
  page.on('requestfailed', (request) => {
    bad.push(`${label()}: ${request.url()} failed: ${request.failure()?.errorText}`);
  });
  page.on('response', (response) => {
    if (response.status() >= 400) bad.push(`${label()}: ${response.url()}: ${response.status()}`);
  });
}

// The canvas as the page has it, one RGBA quadruple a pixel, its size and the frame it shows:
// read in one go, so that a live page cannot move on in between.
export async function shownFrame(page) {
  const { frame, base64, width, height } = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return { frame: window.vgaFrame, base64: btoa(text), width: canvas.width, height: canvas.height };
  });
  return { frame, pixels: Buffer.from(base64, 'base64'), width, height };
}
