// The page's exporter, in a worker of its own for each job (web/page/script/export.js starts
// it): a PNG of a picture, or a clip of a range run again on a fresh machine. The build puts the
// encoders before this (web/compose_exporter.cmake): `vendored.gifenc`, `vendored['upng-js']`.
//
// Jobs: {png: RGBA bytes of 320 x 200} and {clip: {glue, module, args, kind, width, height}},
// where glue is the URL of the program's emscripten script, module its compiled WebAssembly and
// args the command line of the run ("--clip FROM TO" and the run's words). Answers:
// {progress, total} as the clip's run goes (frames run of all up to the range's last, and
// `first`, the range's first frame, once the range has begun), then {bytes} or {error}.
const { GIFEncoder } = vendored.gifenc;
const UPNG = vendored['upng-js'];

// The clip's frames are frames of mode 13h, 70.086 a second: 25,175,000 / 359,200 =
// 125,875 / 1,796.
const framesPerSecond = { num: 125875, den: 1796 };

// The chunks of a PNG, as [type, data].
function chunksOf(png) {
  const bytes = new Uint8Array(png);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const chunks = [];
  for (let at = 8; at + 12 <= bytes.length;) {
    const length = view.getUint32(at);
    const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    chunks.push([type, bytes.subarray(at + 8, at + 8 + length)]);
    at += 12 + length;
  }
  return chunks;
}

// A PNG of an RGBA picture with no transparency in it: UPNG writes it as RGB, 8 bits a
// component, lossless.
const pngOf = (rgba, width, height) => UPNG.encode([rgba.buffer], width, height, 0, [0], true);

// APNG: each frame is compressed by UPNG as a PNG of its own as it comes, so that a clip holds
// no more than its compressed frames; they are then put in one file as an APNG holds them
// (acTL, a fcTL before each frame, the first frame's IDAT and the others' data as fdAT).
// Frame delays are in 1/25,175 s: 359.2 of them a frame, so that the delays 359, 359, 359,
// 359, 360 keep the clip on the exact time every 5 frames.
class ApngClip {
  constructor(width, height) {
    this.width = width;
    this.height = height;
    this.head = null;  // the chunks before the first frame's picture: IHDR, sRGB
    this.frames = [];
  }
  add(rgba) {
    const chunks = chunksOf(pngOf(rgba, this.width, this.height));
    if (!this.head) this.head = chunks.filter(([type]) => type !== 'IDAT' && type !== 'IEND');
    const parts = chunks.filter(([type]) => type === 'IDAT').map(([, data]) => data);
    this.frames.push(parts.length === 1 ? parts[0] : concatenated(parts));
  }
  finish() {
    const out = [new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])];
    const chunk = (type, ...fields) => {
      const data = concatenated(fields);
      const whole = new Uint8Array(12 + data.length);
      const view = new DataView(whole.buffer);
      view.setUint32(0, data.length);
      for (let i = 0; i < 4; ++i) whole[4 + i] = type.charCodeAt(i);
      whole.set(data, 8);
      view.setUint32(8 + data.length, UPNG.crc.crc(whole, 4, 4 + data.length) >>> 0);
      out.push(whole);
    };
    const words = (...values) => {
      const bytes = new Uint8Array(4 * values.length);
      values.forEach((value, i) => new DataView(bytes.buffer).setUint32(4 * i, value));
      return bytes;
    };
    const halves = (...values) => {
      const bytes = new Uint8Array(2 * values.length);
      values.forEach((value, i) => new DataView(bytes.buffer).setUint16(2 * i, value));
      return bytes;
    };
    const [ihdr, ...rest] = this.head;
    chunk(...ihdr);
    chunk('acTL', words(this.frames.length, 0));  // 0: it loops for ever
    for (const [type, data] of rest) chunk(type, data);
    let sequence = 0;
    const tick = 25175;
    this.frames.forEach((data, i) => {
      // dispose 0, blend 0: each frame is whole and replaces the one before.
      chunk('fcTL', words(sequence++, this.width, this.height, 0, 0),
            halves(i % 5 === 4 ? 360 : 359, tick), new Uint8Array([0, 0]));
      if (i === 0) chunk('IDAT', data);
      else chunk('fdAT', words(sequence++), data);
    });
    chunk('IEND');
    return concatenated(out);
  }
}

// GIF: 50 frames a second (a delay of 2/100 s, the shortest that browsers keep), frame k
// showing the source frame at or after its time: ceil(k x 70.086 / 50) from the first. Each
// frame's colour table is its DAC's 256 colours, so that every pixel is exact.
class GifClip {
  constructor(width, height) {
    this.width = width;
    this.height = height;
    this.gif = GIFEncoder();
    this.frame = 0;
  }
  static sourceOf(k) {
    const num = k * framesPerSecond.num;
    const den = 50 * framesPerSecond.den;
    return Math.floor((num + den - 1) / den);
  }
  add(indexes, colours, source) {
    if (GifClip.sourceOf(this.frame) !== source) return;
    const palette = [];
    for (let i = 0; i < 256; ++i) palette.push([colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]]);
    this.gif.writeFrame(indexes, this.width, this.height, { palette, delay: 20, repeat: 0 });
    ++this.frame;
  }
  finish() {
    this.gif.finish();
    return this.gif.bytes();
  }
}

function concatenated(parts) {
  const whole = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    whole.set(part, at);
    at += part.length;
  }
  return whole;
}

// Nearest-pixel scaling to width x height: output pixel (X, Y) shows source pixel
// (X x 320 / width, Y x 200 / height), in whole numbers, as the desktop's --video-size does.
function scaler(width, height) {
  const columns = new Uint16Array(width);
  for (let x = 0; x < width; ++x) columns[x] = Math.floor(x * 320 / width);
  const rows = new Uint32Array(height);
  for (let y = 0; y < height; ++y) rows[y] = Math.floor(y * 200 / height) * 320;
  const out = new Uint8Array(width * height);
  return (indexes) => {
    for (let y = 0, at = 0; y < height; ++y) {
      const row = rows[y];
      for (let x = 0; x < width; ++x) out[at++] = indexes[row + columns[x]];
    }
    return out;
  };
}

function rgbaOf(indexes, colours) {
  const rgba = new Uint8Array(indexes.length * 4);
  for (let i = 0; i < indexes.length; ++i) {
    const c = 3 * indexes[i];
    rgba[4 * i] = colours[c];
    rgba[4 * i + 1] = colours[c + 1];
    rgba[4 * i + 2] = colours[c + 2];
    rgba[4 * i + 3] = 255;
  }
  return rgba;
}

function makeClip({ glue, module, args, kind, width, height }) {
  importScripts(glue);
  const clip = kind === 'gif' ? new GifClip(width, height) : new ApngClip(width, height);
  const scale = scaler(width, height);
  let taken = 0;
  let lastError = '';
  VgaProgram({
    arguments: args,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module))
        .catch((error) => postMessage({ error: String(error) }));
      return {};
    },
    print: () => {},
    printErr: (text) => { lastError = text; },
    onExit(code) {
      if (code !== 0) return postMessage({ error: lastError || `exit code ${code}` });
      if (taken === 0) return postMessage({ error: 'the run never reached the range' });
      const bytes = clip.finish();
      postMessage({ bytes }, [bytes.buffer]);
    },
    vga: {
      clipFrame(number, first, last, indexes, colours) {
        const scaled = scale(indexes);
        if (kind === 'gif') clip.add(scaled, colours, number - first);
        else clip.add(rgbaOf(scaled, colours));
        ++taken;
        postMessage({ progress: number + 1, total: last + 1, first });
      },
      clipProgress(number, last) {
        postMessage({ progress: number + 1, total: last + 1 });
      },
    },
  });
}

onmessage = ({ data }) => {
  try {
    if (data.png) {
      const bytes = new Uint8Array(pngOf(data.png, 320, 200));
      postMessage({ bytes }, [bytes.buffer]);
    } else if (data.clip) {
      makeClip(data.clip);
    }
  } catch (error) {
    postMessage({ error: String(error && error.message ? error.message : error) });
  }
};
