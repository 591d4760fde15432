// What the web test's cases share: the PC's picture and the time of day of the runs that must be
// the same every time, the lists the cases are written into, and the checks that fail them.

// The time of day of the runs that must be the same every time (cheerfire's fire).
export const TIME = '12:34:56.78';
export const WIDTH = 320;
export const HEIGHT = 200;

// A list of cases, in the order they are written, and what writes one into it.
export function caseList() {
  const tests = [];
  return { tests, test: (name, body) => tests.push({ name, body }) };
}

export class Failure extends Error {}
export function check(condition, message) {
  if (!condition) throw new Failure(message);
}
// Two RGBA pictures `width` pixels wide.
export function comparePictures(got, want, what, width = WIDTH) {
  check(got.length === want.length, `${what}: ${got.length} bytes of canvas, not ${want.length}`);
  let differ = 0;
  let first = -1;
  for (let i = 0; i < want.length; i += 4) {
    if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2] ||
        got[i + 3] !== want[i + 3]) {
      if (first < 0) first = i;
      ++differ;
    }
  }
  if (differ > 0) {
    const p = first / 4;
    const at = (b) => `(${[...b.subarray(first, first + 4)].join(',')})`;
    throw new Failure(`${what}: ${differ} of ${want.length / 4} pixels differ, the first at ` +
                      `x ${p % width}, y ${Math.floor(p / width)}: ${at(got)}, not ${at(want)}`);
  }
}
export function isBlack(pixels) {
  for (let i = 0; i < pixels.length; i += 4) {
    if (pixels[i] || pixels[i + 1] || pixels[i + 2]) return false;
  }
  return true;
}
