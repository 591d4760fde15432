// Runs, each an instance of the program of its own, a fresh machine: starting, stopping and
// ending them, and drawing what they hand over.

// The wasm is compiled once, from the page's head on; each run instantiates it afresh.
let compiled = null;
function instantiateWasm(imports, receive) {
  if (!compiled) {
    const url = program + '.wasm';
    const started = window.vgaCompiled ??
      WebAssembly.compileStreaming(fetch(url, { credentials: 'same-origin' }));
    window.vgaCompiled = null;
    // A server that does not say application/wasm: compiled from the bytes.
    compiled = started.catch(() => fetch(url, { credentials: 'same-origin' })
      .then((response) => response.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));
    compiled.catch(() => { compiled = null; });
  }
  compiled.then((module) => WebAssembly.instantiate(module, imports)
    .then((instance) => receive(instance, module)))
    .catch((error) => {
      setStatus(loadFailure(error));
      settle();
    });
  return {};
}

// Until the first frame is on the canvas the page shows nothing but its stage, so that laying
// out and painting the rest, which takes longer than running the program up to there, comes
// after it; it is laid out at once then, before the first frame is painted. An embedded page leaves the
// focus where the embedding page has it; a page of its own gives it to the picture then
// (giving it earlier would lay the page out at once).
function settle() {
  if (!document.body.classList.contains('starting')) return;
  // The picture, not seen until now, is fitted to the stage that the bar leaves it before it is
  // seen, so that it never moves once seen: fitted later, as the stage's observer would, the
  // browser counts its first place and its fitted one as a shift of the page.
  document.body.classList.replace('starting', 'fitting');
  const box = stage.getBoundingClientRect();
  fitStage(box.width, box.height);
  document.body.classList.remove('fitting');
  if (!embed) canvas.focus();
}

window.vgaFrame = -1;
window.vgaExitCode = null;
window.vgaFirstFrameMs = null;

const frameOf = (event) => Number(/@(\d+)f$/.exec(event)[1]);
let run = null;
let statusText = '';
// The run makes the picture with the CRT look at the size it is shown at, and draws it again
// whenever that changes; a run that has ended keeps its last picture, scaled.
function tellCrt() {
  if (!run || !run.live || !run.module || !run.module.calledRun) return;
  run.module._vga_set_crt(crt && shownSize ? shownSize.width : 0,
                          crt && shownSize ? shownSize.height : 0);
}
function setCrt(on) {
  crt = on;
  crtButton.setAttribute('aria-pressed', String(on));
  tellCrt();
  sayScale();
}

// While the run plays its state line is written at most this often, and at once when its words
// change: written at every frame, it lays the bar out again at every frame, which costs the
// browser more than running the program does. Paused, every frame shown is written.
const statusPeriodMs = 100;
// The part of the show follows the line, drawn by the style sheet from data-phase: the line's
// own text stays what the player says.
function setStatus(text, phase = '') {
  if (text !== statusText) {
    statusText = text;
    statusLine.textContent = text;
  }
  if (statusLine.dataset.phase !== phase) statusLine.dataset.phase = phase;
}

// An RGBA picture on the canvas, which takes its size.
function draw(pixels, width, height) {
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  context.putImageData(new ImageData(new Uint8ClampedArray(pixels.buffer, pixels.byteOffset,
                                                           pixels.length), width, height), 0, 0);
}

// Starts a run of `words`; `source` names the recording they came from, if any, and `first`
// the run that "Run again" runs (a seek's run is the first one's, gone on elsewhere). A run
// going on is replaced.
function start(words, source = null, first = undefined) {
  first ??= { words, source };
  if (run) stop(run);
  const args = argumentsOf(words);
  const thisRun = {
    words, source, first, live: true, exited: false, byProgram: false, lastError: '',
    header: null, time: null, script: [], typed: [], frame: -1, paused: !!words.paused,
    state: '', module: null, visible: false, statusState: null, statusAt: -Infinity,
    partSeeks: 0,
  };
  run = thisRun;
  window.vgaFrame = -1;
  window.vgaExitCode = null;
  document.body.classList.remove('ended');
  endNote.hidden = true;
  linkOut.hidden = true;
  context.fillRect(0, 0, canvas.width, canvas.height);
  setStatus(`${program}: starting`);
  startButton.hidden = !(embed && thisRun.paused);
  if (words.keys !== undefined && words.keys.startsWith('@')) {
    // The program would read it as a file: the page has none to give it.
    refuse(thisRun, 'keys: the page reads no files; open a recording with its button, or drop it on the page');
    return;
  }
  const tooFar = seekTooFar(words);
  if (tooFar) {
    refuse(thisRun, tooFar);
    return;
  }
  const stale = () => thisRun !== run;
  const module = {
    arguments: args,
    instantiateWasm,
    print: (text) => console.log(text),
    printErr: (text) => {
      console.log(text);
      thisRun.lastError = text;
    },
    // Before main, so that the first frame has the CRT look, and main finds the recording.
    onRuntimeInitialized: () => {
      if (words.recording) handRecording(module, words.recording);
      if (!stale()) tellCrt();
    },
    onExit: (code) => {
      thisRun.exited = true;
      if (!stale()) ended(thisRun, code);
    },
    vga: {
      starting(header, time, script, frames) {
        if (stale()) return module._vga_stop();
        // What a recording brought, which the run read, for the runs of the same inputs (a
        // seek from the embedding page, a clip) and for links: its header's run line is
        // "run: --time T --speed S --memory M --heap H".
        if (words.recording) {
          const line = (header[1] ?? '').split(' ');
          for (const [option, name] of [['--speed', 'speed'], ['--memory', 'memory'], ['--heap', 'heap']]) {
            const at = line.indexOf(option);
            if (at > 0 && words[name] === undefined) words[name] = line[at + 1];
          }
          if (frames >= 0 && words.frames === undefined) words.frames = String(frames);
        }
        thisRun.header = header;
        thisRun.time = time;
        thisRun.script = script ? script.split(',') : [];
        update();
      },
      typed(event) { thisRun.typed.push(event); },
      inspecting(on) {
        if (!stale()) showInspector(on);
      },
      panel(pixels, width, height) {
        if (!stale()) drawPanel(pixels, width, height);
      },
      restarting(target) { thisRun.typed = thisRun.typed.filter((e) => frameOf(e) < target); },
      picture(pixels, frame) {
        if (!stale()) keepPicture(pixels, frame);
      },
      // `visible`: the picture has something to see in it; the run keeps the last that had
      // for the end.
      show(pixels, crtPixels, crtWidth, crtHeight, visible, frame, seconds, state, paused, phase,
           partSeeks) {
        if (stale()) return module._vga_stop();
        draw(crtPixels ?? pixels, crtPixels ? crtWidth : 320, crtPixels ? crtHeight : 200);
        thisRun.visible = visible;
        if (window.vgaFirstFrameMs === null) {
          window.vgaFirstFrameMs = performance.now();
          settle();
        }
        window.vgaFrame = frame;
        thisRun.frame = frame;
        thisRun.paused = paused;
        thisRun.state = state;
        thisRun.partSeeks = partSeeks;
        if (state === 'ended') {
          thisRun.byProgram = true;
        } else if (paused || state !== thisRun.statusState ||
                   performance.now() - thisRun.statusAt >= statusPeriodMs) {
          thisRun.statusState = state;
          thisRun.statusAt = performance.now();
          const words = seekingWords(thisRun, frame, state);
          setStatus(program + '  ' + seconds.toFixed(2) + ' s  frame ' + frame +
                    (words ? '  ' + words : ''), phase);
        }
        keepAwake(!paused && state !== 'ended');
        update();
        answer();
      },
    },
  };
  thisRun.module = module;
  update();
  VgaProgram(module);
}

// A replaced run ends at its next frame, or at its start if it has not got there yet.
function stop(old) {
  old.live = false;
  if (old.module && old.module.calledRun && !old.exited) old.module._vga_stop();
}

function refuse(thisRun, message) {
  settle();
  thisRun.live = false;
  setStatus(`${program}: not run`);
  endText.textContent = message;
  // A recording refused leaves the run before it to be run again.
  againButton.hidden = thisRun.first.words === thisRun.words;
  plainLink.hidden = false;
  endNote.hidden = false;
  startButton.hidden = true;
  update();
}

function ended(thisRun, code) {
  settle();
  keepAwake(false);
  thisRun.live = false;
  window.vgaExitCode = code;
  if (code === 2 && thisRun.frame < 0) {
    refuse(thisRun, refusal(thisRun.words, thisRun.source, thisRun.lastError));
    answer();
    return;
  }
  setStatus(`${program}: ended with exit code ${code}` + (code === 0 ? '' : '  ' + thisRun.lastError));
  // The picture the program left or, where it left the screen black, the last one it showed
  // with something in it (the run has drawn it again), or else the one the index shows of it.
  // A run the host stopped keeps its frame as it was.
  if (thisRun.byProgram && !thisRun.visible) {
    const picture = new Image();
    picture.onload = () => {
      if (run !== thisRun) return;
      context.imageSmoothingEnabled = false;
      context.drawImage(picture, 0, 0, canvas.width, canvas.height);
    };
    picture.src = program + '.png';
  }
  document.body.classList.add('ended');
  endText.textContent = !thisRun.byProgram && thisRun.frame < 0
    ? 'The recording ends before its first frame (its run line says --frames 0): nothing to show.'
    : !thisRun.byProgram
    ? `The run stops here, at frame ${thisRun.frame}, where its recording ends.`
    : code === 0 ? `${program} has ended.`
      : `${program} ended with exit code ${code}: ${thisRun.lastError.replace(/^[^:]*: /, '')}`;
  againButton.hidden = false;
  plainLink.hidden = true;
  endNote.hidden = false;
  startButton.hidden = true;
  update();
  answer();
}

// What the buttons can do now; each is written only when it changes.
function update() {
  const live = !!run && run.live && !!run.module && !!run.module.calledRun;
  const can = {
    pause: live, stepback: live && run.paused, step: live && run.paused, back: live,
    forward: live, restart: live, prevpart: live, nextpart: live, inspect: live,
    esc: live, link: live && run.frame >= 0 && run.time !== null, save: !!run && run.header !== null,
  };
  for (const [id, enabled] of Object.entries(can)) {
    if (control[id].disabled === enabled) control[id].disabled = !enabled;
  }
  updateExports();
  const paused = !!run && run.paused;
  if (pauseButton.classList.contains('paused') !== paused) {
    pauseButton.classList.toggle('paused', paused);
    const word = paused ? 'Resume' : 'Pause';
    pauseButton.setAttribute('aria-label', word);
    pauseButton.title = word + ' (Ctrl+F9)';
  }
}

// The exports are called directly, not through ccall: the page's events run while the
// program is asleep in emscripten_sleep, and emscripten's ccall then takes every call for one
// that went to sleep itself: it returns a promise that settles only when the program ends and
// keeps the runtime alive for good, so that onExit never comes.
function call(name, ...values) {
  if (!run || !run.live || !run.module.calledRun) return 0;
  return run.module['_' + name](...values);
}
// A DOM key code (plain ASCII) as a C string on the program's stack, for the call only, with
// Ctrl and Alt as they were: with them, some keys are the player's own (Ctrl+F9 pauses).
function key(code, down, repeat, ctrl = false, alt = false) {
  if (!run || !run.live || !run.module.calledRun) return;
  const module = run.module;
  const stack = module.stackSave();
  const text = module.stackAlloc(code.length + 1);
  for (let i = 0; i < code.length; ++i) module.HEAPU8[text + i] = code.charCodeAt(i) & 0x7f;
  module.HEAPU8[text + code.length] = 0;
  try {
    call('vga_key', text, down ? 1 : 0, repeat ? 1 : 0, ctrl ? 1 : 0, alt ? 1 : 0);
  } finally {
    module.stackRestore(stack);
  }
}
// A viewer key of the player's, pressed and let go.
function chord(code) {
  key(code, true, false, true);
  key(code, false, false, true);
}
// The run shows the state it takes up at its next frame; until then the page shows the one
// before.
function setPaused(paused) {
  call('vga_set_paused', paused ? 1 : 0);
  startButton.hidden = true;
}
