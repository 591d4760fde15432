// The page's exports: the picture shown saved as a PNG, and a clip of a range saved as APNG or
// GIF. Neither captures the screen: the PNG is the picture the run handed over before any
// shading of the inspector's, and a clip is made in a worker (exporter.js, made of
// web/page/export/ and the encoders the build vendors) by a fresh machine running the same
// inputs again without sleeping, as a seek does, so that its frames are the desktop's.

// The last picture the run handed over, 320 x 200 RGBA, and its frame.
const shownPicture = { pixels: new Uint8Array(320 * 200 * 4), frame: -1 };
function keepPicture(pixels, frame) {
  shownPicture.pixels.set(pixels);
  shownPicture.frame = frame;
}

// A file the page has made, handed to the browser to save.
function download(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const anchor = document.createElement('a');
  anchor.href = url;
  anchor.download = name;
  document.body.append(anchor);
  anchor.click();
  anchor.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
  window.vgaLastExport = name;
}

// A job for a worker of its own, which ends with it; `progress` hears how far it has got.
function exporterJob(message, transfer, progress = () => {}) {
  const worker = new Worker('exporter.js');
  const job = { worker, cancel: null };
  job.done = new Promise((resolve, reject) => {
    job.cancel = () => {
      worker.terminate();
      reject(new Error('cancelled'));
    };
    worker.onmessage = ({ data }) => {
      if (data.progress !== undefined) return progress(data.progress, data.total, data.first);
      worker.terminate();
      if (data.error !== undefined) reject(new Error(data.error));
      else resolve(data.bytes);
    };
    worker.onerror = (event) => {
      worker.terminate();
      reject(new Error(event.message || 'the exporter could not be loaded'));
    };
  });
  worker.postMessage(message, transfer);
  return job;
}

const frameName = (frame) => String(frame).padStart(6, '0');
function savePicture() {
  if (shownPicture.frame < 0) return;
  const frame = shownPicture.frame;
  const pixels = shownPicture.pixels.slice();
  exporterJob({ png: pixels }, [pixels.buffer]).done.then(
    (bytes) => download(bytes, `${program}-${frameName(frame)}.png`, 'image/png'),
    (error) => say(`The picture could not be saved: ${error.message}`));
}

// The clip's form, under the bar's buttons while it is open; made when it is first opened.
function element(tag, attributes = {}, ...children) {
  const made = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value);
  made.append(...children);
  return made;
}
function makeClipForm() {
  const moment = { size: '9', spellcheck: 'false', title: 'Seconds (12.5) or frames (875f)' };
  const choices = (id, label, list) => element('select', { id, 'aria-label': label },
    ...list.map(([value, text, chosen]) =>
      element('option', chosen ? { value, selected: '' } : { value }, text)));
  const form = element('form', { id: 'clipform' },
    element('label', {}, 'From ', element('input', { id: 'clipfrom', ...moment })),
    element('label', {}, 'to ', element('input', { id: 'clipto', ...moment })),
    choices('clipkind', 'Kind', [['apng', 'APNG: every frame, 70.086 a second'],
                                 ['gif', 'GIF: 50 frames a second']]),
    choices('clipsize', 'Size', [['320x240', '320 × 240'], ['640x480', '640 × 480', true],
                                 ['960x720', '960 × 720'], ['1280x960', '1280 × 960']]),
    element('button', { id: 'clipmake', type: 'submit' }, 'Make'),
    element('button', { id: 'clipcancel', type: 'button', hidden: '' }, 'Cancel'),
    element('progress', { id: 'clipprogress', max: '1', value: '0', hidden: '' }),
    element('span', { id: 'clipnote', role: 'status' }));
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    makeClip();
  });
  $('bar').append(form);
  $('clipcancel').addEventListener('click', () => {
    if (!clipJob) return;
    clipJob.cancelled = true;
    clipJob.cancel();
  });
  return form;
}
let clipForm = null;
let clipJob = null;

// The last 5 s up to the frame shown.
const clipFrames = 351;
const snapButton = $('snap');
const clipButton = $('clip');
function openClip() {
  clipForm ??= makeClipForm();
  if (clipButton.getAttribute('aria-expanded') === 'true') {
    clipForm.hidden = true;
    clipButton.setAttribute('aria-expanded', 'false');
    return;
  }
  const last = Math.max(0, run.frame);
  $('clipfrom').value = `${Math.max(0, last - clipFrames + 1)}f`;
  $('clipto').value = `${last}f`;
  clipForm.hidden = false;
  clipButton.setAttribute('aria-expanded', 'true');
}

// The run's inputs, as a link to it holds them: its time of day, the keys that entered it (a
// range past the frame shown has the keys typed so far, and the URL's), its speed and machine.
function clipArguments(from, to) {
  const args = ['--clip', from, to, '--time', run.time];
  const keys = keysOfRun();
  if (keys) args.push('--keys', keys);
  for (const name of ['speed', 'memory', 'heap', 'frames']) {
    if (run.words[name] !== undefined) args.push(options[name], run.words[name]);
  }
  return args;
}

function makeClip() {
  if (clipJob || !run || run.time === null) return;
  const clipNote = $('clipnote');
  const clipProgress = $('clipprogress');
  const from = $('clipfrom').value.trim();
  const to = $('clipto').value.trim();
  const kind = $('clipkind').value;
  const [width, height] = $('clipsize').value.split('x').map(Number);
  const args = clipArguments(from, to);
  const glue = new URL(program + '.js', location.href).href;
  clipNote.textContent = 'Running the frames again…';
  clipProgress.value = 0;
  clipProgress.hidden = false;
  $('clipmake').disabled = true;
  $('clipcancel').hidden = false;
  const name = `${program}-${from}-${to}.${kind}`.replace(/[^A-Za-z0-9._-]/g, '_');
  const started = compiled ?? Promise.reject(new Error('the program is not loaded'));
  const job = { cancel: () => {}, cancelled: false };
  clipJob = job;
  started.then((module) => {
    if (job.cancelled) throw new Error('cancelled');
    const work = exporterJob({ clip: { glue, module, args, kind, width, height } }, [],
      (done, total, first) => {
        clipProgress.max = total;
        clipProgress.value = done;
        clipNote.textContent = first === undefined ? `Running up to the range: frame ${done - 1}`
          : `Frame ${done - first} of ${total - first} of the clip`;
      });
    job.cancel = work.cancel;
    return work.done;
  }).then((bytes) => {
    download(bytes, name, kind === 'gif' ? 'image/gif' : 'image/apng');
    clipNote.textContent = `Saved ${name}, ${(bytes.byteLength / 1024).toFixed(0)} KiB.`;
  }, (error) => {
    clipNote.textContent = error.message === 'cancelled' ? 'Cancelled.'
      : `No clip: ${error.message.replace(/^[^:]*: --clip: /, '').replace(/^[^:]*: /, '')}`;
  }).finally(() => {
    clipJob = null;
    clipProgress.hidden = true;
    $('clipmake').disabled = false;
    $('clipcancel').hidden = true;
  });
}
button('snap', savePicture);
keepFocus(clipButton);
clipButton.addEventListener('click', openClip);

// Whether there is a picture to save, and a run to make a clip of.
function updateExports() {
  const picture = shownPicture.frame >= 0;
  if (snapButton.disabled === picture) snapButton.disabled = !picture;
  const clip = !!run && run.frame >= 0 && run.time !== null;
  if (clipButton.disabled === clip) clipButton.disabled = !clip;
}
