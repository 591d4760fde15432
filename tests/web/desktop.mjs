// The desktop build's side of the web test: its raw dumps of frames, as RGBA and with the CRT
// look, its --events rows, and a live run of it recording keys.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { check, HEIGHT, WIDTH } from './checks.mjs';

// The desktop's build (--native) and its CRT converter, as run.mjs found them. The dumps go to
// a directory of their own, which run.mjs removes at the end.
export let native;
let crtFrame;
export let dumps;
export function useDesktop(nativeDir, crtFrameFile) {
  native = nativeDir;
  crtFrame = crtFrameFile;
  dumps = mkdtempSync(join(tmpdir(), 'vga-web-dumps-'));
}

const dumpFiles = new Map();
let dumpCount = 0;

// The picture of `frame` as the desktop build shows it, RGBA, from its headless raw dump.
export async function nativeFrame(program, frame, args = []) {
  const dump = readFileSync(await dumpFile(program, frame, args));
  // platform::WidenDacComponent: the top bits repeated below, so 63 becomes 255.
  const widen = (v) => (v << 2) | (v >> 4);
  const rgba = Buffer.alloc(WIDTH * HEIGHT * 4);
  for (let i = 0; i < WIDTH * HEIGHT; ++i) {
    const entry = 65536 + dump[i] * 3;
    rgba[i * 4] = widen(dump[entry]);
    rgba[i * 4 + 1] = widen(dump[entry + 1]);
    rgba[i * 4 + 2] = widen(dump[entry + 2]);
    rgba[i * 4 + 3] = 255;
  }
  return rgba;
}
// The same frame with the CRT look, as the window draws it (--crt) in a picture `width` x
// `height`.
export async function nativeCrtFrame(program, frame, args, width, height) {
  const out = join(dumps, `crt-${dumpCount++}.rgba`);
  await runDesktop(crtFrame, [await dumpFile(program, frame, args), String(width), String(height), out]);
  return readFileSync(out);
}
// A desktop program run to its end; its error output.
function runDesktop(file, argv) {
  return new Promise((done, fail) => {
    const child = spawn(file, argv, { stdio: ['ignore', 'ignore', 'pipe'] });
    let text = '';
    child.stderr.on('data', (chunk) => { text += chunk; });
    child.on('error', fail);
    child.on('close', (code) => code === 0 ? done(text)
      : fail(new Error(`${file} ${argv.join(' ')}: exit code ${code}: ${text.trim()}`)));
  });
}
// The desktop's raw dump of `frame`, made once.
function dumpFile(program, frame, args = []) {
  const id = JSON.stringify([program, frame, args]);
  if (!dumpFiles.has(id)) dumpFiles.set(id, dumpFrame(program, frame, args));
  return dumpFiles.get(id);
}
async function dumpFrame(program, frame, args) {
  const dir = join(dumps, String(dumpCount++));
  const argv = ['--headless', '--frames', String(frame + 1), '--dump-frames', `${frame}-${frame}`,
                '--dump', dir, ...args];
  const stderr = await runDesktop(join(native, program, program), argv);
  const file = join(dir, String(frame).padStart(6, '0') + '.vga');
  if (!existsSync(file)) throw new Error(`${program} ${argv.join(' ')} wrote no ${file}: ${stderr}`);
  const length = readFileSync(file).length;
  if (length !== 65536 + 768) throw new Error(`${file}: ${length} bytes`);
  return file;
}

// The whole inspector panel of `program` held at `frame` with its block `block` pictured and
// the frame's first move picked, as the desktop's tool works it out
// (tests/window/panel_check.cpp): where to click in panel pixels, the tab and then the move,
// and the panel as RGB bytes, 672 x 476.
export async function nativePanel(program, time, frame, block) {
  const tool = join(native, 'tests', 'window', 'inspector_panel_check');
  if (!existsSync(tool)) throw new Error(`no ${tool}: build the desktop's tests`);
  const argv = [program, time, String(frame), String(block)];
  const printed = await new Promise((done, fail) => {
    const child = spawn(tool, ['--points', ...argv], { stdio: ['ignore', 'pipe', 'pipe'] });
    let text = '';
    child.stdout.on('data', (chunk) => { text += chunk; });
    child.on('error', fail);
    child.on('close', (code) => code === 0 ? done(text) : fail(new Error(`${tool} --points: exit code ${code}`)));
  });
  const [tabX, tabY, runX, runY] = printed.trim().split(' ').map(Number);
  const out = join(dumps, `panel-${dumpCount++}.rgb`);
  await runDesktop(tool, ['--write', ...argv, out]);
  return { tab: [tabX, tabY], run: [runX, runY], rgb: readFileSync(out) };
}

// The desktop's --events row of `frame`, as name -> value.
export async function nativeEvents(program, frame, args) {
  const file = join(dumps, `events-${dumpCount++}.tsv`);
  await nativeFrame(program, frame, [...args, '--events', file]);
  const [header, ...rows] = readFileSync(file, 'utf8').trimEnd().split('\n');
  const cells = rows.map((row) => row.split('\t')).find((row) => Number(row[0]) === frame);
  check(cells, `the desktop's --events holds no row for frame ${frame}`);
  return Object.fromEntries(header.split('\t').map((name, i) => [name, cells[i]]));
}
// Where the parts of the desktop's run of `frames` frames begin, as its --events names them (a
// part's words before a comma): [{ frame, phase }], in order.
export async function nativePartStarts(program, frames, args) {
  const file = join(dumps, `parts-${dumpCount++}.tsv`);
  await runDesktop(join(native, program, program),
                   ['--headless', '--frames', String(frames), '--events', file, ...args]);
  const [header, ...rows] = readFileSync(file, 'utf8').trimEnd().split('\n');
  const column = header.split('\t').indexOf('phase');
  check(column >= 0, 'the desktop\'s --events has no phase column');
  const starts = [];
  for (const row of rows) {
    const cells = row.split('\t');
    const part = cells[column].split(',')[0];
    if (starts.length === 0 || starts[starts.length - 1].part !== part) {
      starts.push({ frame: Number(cells[0]), phase: cells[column], part });
    }
  }
  return starts;
}
// A live run of the desktop build recording its keys: in a terminal, which `script` gives it.
export function recordOnDesktop(program, file, args) {
  const quoted = [join(native, program, program), '--terminal', ...args, '--record-keys', file]
    .map((word) => `'${word}'`).join(' ');
  return new Promise((done, fail) => {
    const child = spawn('script', ['-qec', quoted, '/dev/null'],
                        { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, TERM: 'xterm-256color' } });
    let text = '';
    child.stderr.on('data', (chunk) => { text += chunk; });
    child.on('error', fail);
    child.on('close', (code) => (code === 0 && existsSync(file) ? done()
      : fail(new Error(`${quoted}: exit code ${code}: ${text.trim()}`))));
  });
}
