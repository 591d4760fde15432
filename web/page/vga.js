// The page around one program compiled to WebAssembly. It draws the frames it is handed, passes
// keys and page events in, turns the URL (or a recording) into the program's command line, and
// writes links and recordings of what it was told of the run; pacing, key codes, the checks of
// the command line and the run itself live in the program. Each run is an instance of its own,
// a fresh machine.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const program = document.body.dataset.program;
  const canvas = $('screen');
  const panel = $('panel');
  const stage = $('stage');
  const statusLine = $('status');
  const note = $('note');
  const endNote = $('endnote');
  const endText = $('endtext');
  const againButton = $('again');
  const plainLink = $('plain');
  const startButton = $('start');
  const pauseButton = $('pause');
  const linkOut = $('linkout');
  const fileInput = $('file');
  const control = {};
  for (const id of ['pause', 'stepback', 'step', 'back', 'forward', 'restart', 'inspect', 'esc',
                    'link', 'save']) {
    control[id] = $(id);
  }
  const context = canvas.getContext('2d', { alpha: false });

  // --- The URL's words ------------------------------------------------------------------------

  // The command line's words, each as the URL says it; keys may come in the fragment too, which
  // is never sent to a server, so that a link with many of them stays short.
  const query = new URLSearchParams(location.search);
  const fragment = new URLSearchParams(location.hash.slice(1));
  const known = ['time', 'keys', 't', 'speed', 'paused', 'integer', 'inspect', 'crt', 'embed'];
  const unknown = [...new Set([...[...query.keys()].filter((word) => !known.includes(word)),
                               ...[...fragment.keys()].filter((word) => word !== 'keys')])];
  const embed = query.has('embed');
  const integer = query.has('integer');
  // Whether the inspector's panel is shown: the run says so, and a run the page starts again
  // keeps it as it was.
  let inspecting = query.has('inspect');
  let crt = query.has('crt');
  if (embed) {
    document.body.classList.add('embed');
    // The whole page, with the same words.
    const whole = new URLSearchParams(location.search);
    whole.delete('embed');
    $('full').href = location.pathname + ([...whole].length ? '?' + whole : '') + location.hash;
    $('full').hidden = false;
  }

  function wordsOfUrl() {
    const words = {};
    for (const name of ['time', 't', 'speed']) {
      if (query.has(name)) words[name] = query.get(name);
    }
    const keys = [...query.getAll('keys'), ...fragment.getAll('keys')];
    if (keys.length) words.keys = keys.filter((list) => list !== '').join(',');
    // An embedded page waits at its first frame until it is clicked.
    words.paused = query.has('paused') || embed;
    return words;
  }

  // The program's command line for a run's words.
  const options = { time: '--time', keys: '--keys', t: '--start-at', speed: '--speed',
                    memory: '--memory', heap: '--heap', frames: '--frames' };
  function argumentsOf(words) {
    const args = [];
    for (const [name, option] of Object.entries(options)) {
      if (words[name] !== undefined) args.push(option, words[name]);
    }
    if (words.paused) args.push('--paused');
    if (inspecting) args.push('--inspect');
    return args;
  }

  // A value the program refused, said in the page's words: the URL's word and how to write it.
  const shortened = (text) => (text.length > 40 ? text.slice(0, 40) + '…' : text);
  const howToWrite = {
    '--time': ['time', 'not a time of day; write time=12:34:56.78 or time=23:59:59'],
    '--start-at': ['t', 'not a time; write t=12.5 or t=875f'],
    '--speed': ['speed', 'not a speed; write a number from 0.01 to 100, as speed=2 or speed=0.5'],
  };
  function refusal(words, source, error) {
    const found = /^[^:]*: (--[a-z-]+)[: ](.*)$/.exec(error);
    if (!found) return `The program would not run: ${error}`;
    const [, option, detail] = found;
    if (source) return `${source} is not a recording this page can replay: ${option} ${detail}`;
    const late = detail.includes('past frame') ? 'later than a run can reach' : null;
    if (option === '--keys') {
      const quoted = /'([^']*)'/.exec(detail);
      const what = quoted ? `"${shortened(quoted[1])}"` : null;
      if (!what) return 'keys: no key events; write keys=esc@2.5';
      if (detail.startsWith('unknown key')) {
        return `keys: ${what} is not a key; keys are named as on a PC keyboard: esc, space, ` +
               'enter, a, 5, f1, left, ...';
      }
      return `keys: ${what} is ${late ?? 'not a key event; write esc@2.5 (at 2.5 s), ' +
             'space@140f (at frame 140), esc:down@2 or esc:up@3'}`;
    }
    const [word, how] = howToWrite[option] ?? [option.slice(2), 'not a value the page takes'];
    return `${word}=${shortened(String(words[word] ?? ''))}: ${late ?? how}`;
  }

  // --- Fit ------------------------------------------------------------------------------------

  // The picture as large as fits, 4:3, centred, in whole device pixels. With ?integer, as the
  // window's --integer: each source pixel n device pixels wide and the whole number nearest
  // 1.2 n tall, falling back to the free fit when not even 1 x 1 fits.
  const scaleNote = $('scale');
  // The picture's size in device pixels, as last fitted.
  let shownSize = null;
  function place(width, height) {
    if (integer) {
      for (let n = Math.floor(width / 320); n >= 1; --n) {
        const tall = 200 * Math.floor((12 * n + 5) / 10);
        if (tall <= height) return { width: 320 * n, height: tall, whole: n };
      }
    }
    if (width * 240 >= height * 320) {
      return { width: Math.max(1, Math.floor(height * 320 / 240)), height, whole: 0 };
    }
    return { width, height: Math.max(1, Math.floor(width * 240 / 320)), whole: 0 };
  }
  let stageSize = null;  // in device pixels, as last observed
  function fit(deviceWidth, deviceHeight) {
    stageSize = [deviceWidth, deviceHeight];
    const ratio = window.devicePixelRatio || 1;
    const { shown, left, top } = arrange(deviceWidth, deviceHeight, ratio);
    canvas.style.width = shown.width / ratio + 'px';
    canvas.style.height = shown.height / ratio + 'px';
    canvas.style.left = left / ratio + 'px';
    canvas.style.top = top / ratio + 'px';
    shownSize = shown;
    tellCrt();
    sayScale();
  }
  // Only ?integer and the CRT look change how the picture is scaled: only then is there
  // anything to say.
  function sayScale() {
    const words = [];
    if (integer && shownSize) {
      words.push(shownSize.whole ? `Whole multiples only (?integer): ${shownSize.whole} x.`
        : 'Too small for whole multiples (?integer): scaled to fit.');
    }
    // As the window's --crt: a source line needs two rows for a line and its gap.
    if (crt && shownSize && shownSize.height < 400) {
      words.push(`The CRT lines need a picture 400 pixels tall; at ${shownSize.height} it is plain.`);
    }
    scaleNote.textContent = words.join(' ');
  }
  // The picture in the stage, centred. With the inspector's panel, the two side by side where
  // the stage is wide, one under the other where it is tall, whichever leaves the picture
  // larger, the pair centred. The panel has a whole number of device pixels to each of its own,
  // so that its letters stay crisp, and at least a CSS pixel's worth: as many as leave the
  // picture half the stage's width (or height). Where not even that fits, the picture takes
  // the stage's width and the panel goes under it, as wide as the stage allows, and the stage
  // scrolls to it.
  function arrange(width, height, ratio) {
    const centred = (shown) => ({ shown, left: Math.floor((width - shown.width) / 2),
                                  top: Math.floor((height - shown.height) / 2) });
    stage.classList.toggle('scrolls', false);
    if (!inspecting || !panel.width) return centred(place(width, height));
    const least = Math.max(1, Math.floor(ratio));
    const gap = Math.round(6 * ratio);
    let best = null;
    for (const beside of [true, false]) {
      const across = beside ? (width - gap) / 2 : width;
      const down = beside ? height : (height - gap) / 2;
      const scale = Math.floor(Math.min(across / panel.width, down / panel.height));
      if (scale < least) continue;
      const size = [panel.width * scale, panel.height * scale];
      const shown = beside ? place(width - size[0] - gap, height) : place(width, height - size[1] - gap);
      if (!best || shown.width > best.shown.width) best = { beside, size, shown };
    }
    if (!best) {
      const fits = Math.floor(width / panel.width);
      const scale = fits >= 1 ? Math.min(fits, least) : width / panel.width;
      const size = [Math.floor(panel.width * scale), Math.floor(panel.height * scale)];
      best = { beside: false, size, shown: place(width, height) };
      stage.classList.toggle('scrolls', true);
    }
    const { beside, size, shown } = best;
    const pair = beside ? [shown.width + gap + size[0], Math.max(shown.height, size[1])]
      : [Math.max(shown.width, size[0]), shown.height + gap + size[1]];
    const left = Math.floor((width - pair[0]) / 2);
    const top = Math.max(0, Math.floor((height - pair[1]) / 2));
    const at = beside ? [left + shown.width + gap, top]
      : [Math.floor((width - size[0]) / 2), top + shown.height + gap];
    panel.style.left = at[0] / ratio + 'px';
    panel.style.top = at[1] / ratio + 'px';
    panel.style.width = size[0] / ratio + 'px';
    panel.style.height = size[1] / ratio + 'px';
    return { shown, left: beside ? left : Math.floor((width - shown.width) / 2), top };
  }
  // Whole device pixels within the stage: rounding up could stick out of it.
  new ResizeObserver((entries) => {
    const { width, height } = entries[entries.length - 1].contentRect;
    const ratio = window.devicePixelRatio || 1;
    fit(Math.floor(width * ratio + 1e-6), Math.floor(height * ratio + 1e-6));
  }).observe(stage);

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      stage.requestFullscreen().catch(() => {});
    }
  }
  document.addEventListener('fullscreenchange', () => {
    if (document.fullscreenElement && navigator.keyboard && navigator.keyboard.lock) {
      // So that Esc reaches the program instead of leaving fullscreen, where the browser lets it.
      navigator.keyboard.lock(['Escape']).catch(() => {});
    }
  });

  // --- Runs -----------------------------------------------------------------------------------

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
        setStatus(`${program}: could not be loaded: ${error}`);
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
    document.body.classList.remove('starting');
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

  function setStatus(text) {
    if (text !== statusText) {
      statusText = text;
      statusLine.textContent = text;
    }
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
  function start(words, source = null, first = { words, source }) {
    if (run) stop(run);
    const args = argumentsOf(words);
    const thisRun = {
      words, source, first, live: true, exited: false, byProgram: false, lastError: '',
      header: null, time: null, script: [], typed: [], frame: -1, paused: !!words.paused,
      state: '', module: null, visible: false,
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
    const stale = () => thisRun !== run;
    const module = {
      arguments: args,
      instantiateWasm,
      print: (text) => console.log(text),
      printErr: (text) => {
        console.log(text);
        thisRun.lastError = text;
      },
      // Before main, so that the first frame has the CRT look.
      onRuntimeInitialized: () => {
        if (!stale()) tellCrt();
      },
      onExit: (code) => {
        thisRun.exited = true;
        if (!stale()) ended(thisRun, code);
      },
      vga: {
        starting(header, time, script) {
          if (stale()) return module._vga_stop();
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
        // `visible`: the picture has something to see in it; the run keeps the last that had
        // for the end.
        show(pixels, crtPixels, crtWidth, crtHeight, visible, frame, seconds, state, paused) {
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
          if (state === 'ended') {
            thisRun.byProgram = true;
          } else {
            setStatus(program + '  ' + seconds.toFixed(2) + ' s  frame ' + frame +
                      (state ? '  ' + state : ''));
          }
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
    againButton.hidden = true;
    plainLink.hidden = false;
    endNote.hidden = false;
    startButton.hidden = true;
    update();
  }

  function ended(thisRun, code) {
    settle();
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
    endText.textContent = !thisRun.byProgram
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
      forward: live, restart: live, inspect: live,
      esc: live, link: live && run.frame >= 0 && run.time !== null, save: !!run && run.header !== null,
    };
    for (const [id, enabled] of Object.entries(can)) {
      if (control[id].disabled === enabled) control[id].disabled = !enabled;
    }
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

  // --- Keys -----------------------------------------------------------------------------------

  // While the picture has the focus every key of the PC keyboard goes to the PC; the browser
  // keeps its own shortcuts (the PC hears those too). Tab is the one key kept from the PC: it
  // leaves the picture, so that the buttons can be reached; the programs never need it.
  const playerChords = new Set(['F7', 'F8', 'F9', 'F10', 'F11', 'F12', 'ArrowLeft', 'ArrowRight',
                                'Home', 'End']);
  function browsersOwn(event) {
    if (event.metaKey) return true;
    if (event.ctrlKey) return !playerChords.has(event.code);
    if (event.altKey) return true;
    return event.code === 'F5' || event.code === 'F11' || event.code === 'F12';
  }
  const held = new Set();  // the keys the PC was told are down
  function onKey(event, down) {
    if (event.code === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) return;
    if (event.altKey && event.code === 'Enter') {
      // The window's Alt+Enter, the page's fullscreen.
      event.preventDefault();
      if (down && !event.repeat) toggleFullscreen();
      return;
    }
    if (!browsersOwn(event)) event.preventDefault();
    if (down) {
      held.add(event.code);
    } else if (!held.delete(event.code)) {
      return;
    }
    key(event.code, down, down && event.repeat, event.ctrlKey, event.altKey);
  }
  canvas.addEventListener('keydown', (event) => onKey(event, true));
  canvas.addEventListener('keyup', (event) => onKey(event, false));
  // A key held as the focus goes elsewhere would stay down for the PC: it is let go.
  const keysHint = $('keyshint');
  const focusedHint = keysHint.innerHTML;
  canvas.addEventListener('blur', () => {
    for (const code of held) key(code, false, false);
    held.clear();
    keysHint.textContent = 'A click on the picture gives it the keys again.';
  });
  canvas.addEventListener('focus', () => {
    keysHint.innerHTML = focusedHint;
  });

  // A tap on the picture is a keystroke (Space); the Esc button holds Esc long enough for
  // blocksmoke's once-a-step test (a step lasts 100 ms).
  function tap(code, holdMs) {
    key(code, true, false);
    setTimeout(() => key(code, false, false), holdMs);
  }
  canvas.addEventListener('pointerdown', (event) => {
    canvas.focus();
    if (!startButton.hidden) {
      setPaused(false);
    } else if (event.pointerType === 'touch' && !inspecting) {
      tap('Space', 60);
    }
  });
  canvas.addEventListener('dblclick', toggleFullscreen);
  // The black around the picture is the picture's too.
  stage.addEventListener('pointerdown', (event) => {
    if (event.target === stage) canvas.focus();
  });

  // A button pressed with the pointer gives the keys back to the picture; one pressed from the
  // keyboard keeps the focus, so that Tab goes on from it. Held down, neither a button nor the
  // inspector's panel takes the focus: the picture's blur would rewrite the keys' hint, and on a
  // narrow page the longer hint moves both under the pointer before it is let go.
  const keepFocus = (element) =>
    element.addEventListener('mousedown', (event) => event.preventDefault());
  function button(id, action) {
    keepFocus($(id));
    $(id).addEventListener('click', (event) => {
      action();
      if (event.detail > 0) canvas.focus();
    });
  }
  button('esc', () => tap('Escape', 150));
  button('fullscreen', toggleFullscreen);
  const crtButton = $('crt');
  button('crt', () => setCrt(!crt));
  crtButton.setAttribute('aria-pressed', String(crt));
  button('pause', () => setPaused(!run.paused));
  button('stepback', () => chord('F7'));
  button('step', () => chord('F10'));
  button('back', () => chord('ArrowLeft'));
  button('forward', () => chord('ArrowRight'));
  button('restart', () => chord('Home'));
  button('inspect', () => chord('F8'));
  button('start', () => setPaused(false));
  button('again', () => start(run.first.words, run.first.source));

  // --- The inspector --------------------------------------------------------------------------

  // The run draws the panel and answers the pointer; the page only shows the panel beside the
  // picture and says where the pointer is, in the picture's pixels or the panel's.
  const panelContext = panel.getContext('2d', { alpha: false });
  function refit() {
    if (stageSize) fit(...stageSize);
  }
  function showInspector(on) {
    inspecting = on;
    document.body.classList.toggle('inspecting', on);
    control.inspect.setAttribute('aria-pressed', String(on));
    panel.hidden = !on || !panel.width;
    refit();
  }
  function drawPanel(pixels, width, height) {
    const resized = panel.width !== width || panel.height !== height;
    if (resized) {
      panel.width = width;
      panel.height = height;
    }
    panelContext.putImageData(new ImageData(new Uint8ClampedArray(pixels.buffer, pixels.byteOffset,
                                                                  pixels.length), width, height), 0, 0);
    if (resized || panel.hidden === inspecting) {
      panel.hidden = !inspecting;
      refit();
    }
  }
  // The pointer over the picture, in device pixels from its corner and with its size in them,
  // for the run to find the pixel as the window finds it; over the panel, in the panel's own
  // pixels. A click or a tap (never a drag) pins a pixel or picks a swatch.
  function pointAt(event, click) {
    const ratio = window.devicePixelRatio || 1;
    const box = canvas.getBoundingClientRect();
    call('vga_inspect_picture', Math.floor((event.clientX - box.left) * ratio),
         Math.floor((event.clientY - box.top) * ratio), Math.round(box.width * ratio),
         Math.round(box.height * ratio), click ? 1 : 0);
  }
  function pointAtPanel(event, click) {
    const box = panel.getBoundingClientRect();
    const x = Math.floor((event.clientX - box.left) * panel.width / box.width);
    const y = Math.floor((event.clientY - box.top) * panel.height / box.height);
    const inside = x >= 0 && x < panel.width && y >= 0 && y < panel.height;
    call('vga_inspect_panel', inside ? x : -1, inside ? y : -1, click ? 1 : 0);
  }
  canvas.addEventListener('pointermove', (event) => {
    if (inspecting) pointAt(event, false);
  });
  canvas.addEventListener('click', (event) => {
    if (inspecting) pointAt(event, true);
  });
  canvas.addEventListener('pointerleave', () => {
    if (inspecting) call('vga_inspect_picture', -1, -1, 0, 0, 0);
  });
  panel.addEventListener('pointermove', (event) => pointAtPanel(event, false));
  keepFocus(panel);
  panel.addEventListener('click', (event) => {
    pointAtPanel(event, true);
    // The keys stay with the picture.
    canvas.focus();
  });
  panel.addEventListener('pointerleave', () => call('vga_inspect_panel', -1, -1, 0));
  // What the panel counts of the frame it shows, for the page's test.
  window.vgaInspectorCounts = () =>
    (run && run.live && run.module.calledRun ? run.module.UTF8ToString(call('vga_inspect_counts')) : '');
  showInspector(inspecting);

  // --- Links ----------------------------------------------------------------------------------

  // Links are written by hand: ':', '@' and ',' need no escape in a query or a fragment, and
  // key lists are mostly those.
  const escape = (value) => encodeURIComponent(value).replace(/%3A/g, ':').replace(/%40/g, '@')
    .replace(/%2C/g, ',');
  // The keys of the run so far, typed ones first: live, they entered the machine before the
  // scripted ones of the same frame. With `before`, only those typed before that frame.
  function keysOfRun(before = Infinity) {
    const typed = run.typed.filter((event) => frameOf(event) < before);
    return [...typed, ...(run.words.keys ? [run.words.keys] : [])].join(',');
  }
  // Servers and proxies refuse longer requests; the fragment is never sent.
  const longestRequest = 8192;
  // A link that replays this run up to `frame`, and holds it there.
  function linkTo(frame) {
    const words = [`time=${escape(run.time)}`, `t=${frame}f`];
    if (run.words.speed !== undefined) words.push(`speed=${escape(run.words.speed)}`);
    if (integer) words.push('integer');
    if (inspecting) words.push('inspect');
    if (crt) words.push('crt');
    words.push('paused');
    let url = location.origin + location.pathname + '?' + words.join('&');
    const keys = keysOfRun();
    if (keys) {
      const keyWord = 'keys=' + escape(keys);
      url += url.length + 1 + keyWord.length < longestRequest ? '&' + keyWord : '#' + keyWord;
    }
    return url;
  }
  button('link', () => {
    const url = linkTo(run.frame);
    window.vgaLastLink = url;
    linkOut.value = url;
    linkOut.hidden = false;
    if (navigator.clipboard) navigator.clipboard.writeText(url).catch(() => {});
  });
  linkOut.addEventListener('focus', () => linkOut.select());

  // --- Recordings -----------------------------------------------------------------------------

  // The keys that entered the machine up to the frame shown, as --record-keys writes them: a
  // run the program has not ended itself is replayed to that frame.
  function recording() {
    const last = run.frame;
    const header = run.header.slice();
    if (!run.byProgram) header[header.length - 1] += ` --frames ${last + 1}`;
    const typed = run.typed.filter((event) => frameOf(event) <= last);
    const script = run.script.filter((event) => frameOf(event) <= last);
    const events = [];
    for (let i = 0, j = 0; i < typed.length || j < script.length;) {
      if (j >= script.length || (i < typed.length && frameOf(typed[i]) <= frameOf(script[j]))) {
        events.push(typed[i++]);
      } else {
        events.push(script[j++]);
      }
    }
    return [...header.map((line) => '# ' + line), ...events].join('\n') + '\n';
  }
  button('save', () => {
    const url = URL.createObjectURL(new Blob([recording()], { type: 'text/plain' }));
    const anchor = document.createElement('a');
    anchor.href = url;
    anchor.download = `${program}.keys`;
    document.body.append(anchor);
    anchor.click();
    anchor.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  });

  // The run a recording holds, as --keys @FILE reads it: its events, one or more a line, and
  // the options its "# run:" line names.
  function wordsOfRecording(text) {
    const words = {};
    const events = [];
    const named = { '--time': 'time', '--speed': 'speed', '--memory': 'memory', '--heap': 'heap',
                    '--frames': 'frames' };
    for (const line of text.split('\n')) {
      if (line.startsWith('# run: ')) {
        const parts = line.slice(7).trim().split(/ +/);
        for (let i = 0; i + 1 < parts.length; i += 2) {
          if (named[parts[i]]) words[named[parts[i]]] = parts[i + 1];
        }
      }
      for (const item of line.split('#')[0].split(',')) {
        if (item.trim()) events.push(item.trim());
      }
    }
    if (events.length) words.keys = events.join(',');
    return words;
  }
  function replay(file) {
    if (!file) return;
    if (file.size > 64 << 20) {
      say(`${file.name} is too large for a recording.`);
      return;
    }
    file.text().then((text) => {
      say(`Replaying ${file.name}.`);
      start(wordsOfRecording(text), file.name);
    });
  }
  button('open', () => fileInput.click());
  fileInput.addEventListener('change', () => {
    replay(fileInput.files[0]);
    fileInput.value = '';
  });
  document.addEventListener('dragover', (event) => {
    if (event.dataTransfer.types.includes('Files')) event.preventDefault();
  });
  document.addEventListener('drop', (event) => {
    if (!event.dataTransfer.files.length) return;
    event.preventDefault();
    replay(event.dataTransfer.files[0]);
  });

  function say(text) {
    note.textContent = text;
    note.hidden = !text;
  }

  // --- The embedding page ---------------------------------------------------------------------

  // Messages: {vga: 'play'}, {vga: 'pause'}, {vga: 'seek', frame: N}, {vga: 'state'}; each is
  // answered with the state once the run is where it was asked to be (or has ended).
  const waiting = [];
  function stateNow() {
    return { vga: 'state', program, frame: run ? run.frame : -1, paused: !!run && run.paused,
             ended: !run || !run.live };
  }
  function answer() {
    for (let i = 0; i < waiting.length;) {
      if (!run.live || waiting[i].done()) {
        waiting[i].reply();
        waiting.splice(i, 1);
      } else {
        ++i;
      }
    }
  }
  window.addEventListener('message', (event) => {
    const message = event.data;
    if (!message || typeof message !== 'object' || typeof message.vga !== 'string') return;
    if (message.vga === 'state' && event.source === window) return;  // our own answer
    const reply = () => event.source && event.source.postMessage(
      { ...stateNow(), ...(message.id !== undefined ? { id: message.id } : {}) },
      event.origin && event.origin !== 'null' ? event.origin : '*');
    let done = () => true;
    if (message.vga === 'play' || message.vga === 'pause') {
      const paused = message.vga === 'pause';
      setPaused(paused);
      done = () => run.paused === paused;
    } else if (message.vga === 'seek') {
      const frame = Number(message.frame);
      if (!Number.isInteger(frame) || frame < 0 || !run || run.time === null) return reply();
      const paused = run.paused;
      // As a seek back does: a fresh machine run to there, with the keys typed before it.
      start({ ...run.words, time: run.time, keys: keysOfRun(frame) || undefined,
              t: `${frame}f`, paused }, run.source, run.first);
      startButton.hidden = true;
      done = () => run.frame >= frame && (!paused || run.paused);
    } else if (message.vga !== 'state') {
      return;
    }
    waiting.push({ done, reply });
    answer();
  });

  document.addEventListener('visibilitychange', () =>
    call('vga_set_hidden', document.hidden ? 1 : 0));
  window.vgaLateFrames = () => call('vga_late_frames');

  if (unknown.length) {
    say(`Not understood in the URL, and left out: ${unknown.map(shortened).join(', ')}. ` +
        `The page knows ${known.join(', ')}.`);
  }
  // Where there is room beside the picture, the page says all it has to say.
  if (matchMedia('(min-aspect-ratio: 3/2) and (min-width: 900px)').matches) {
    document.querySelector('#about details').open = true;
  }
  // An embedded page leaves the focus where the embedding page has it; a page of its own gives
  // it to the picture once the first frame is on it.
  start(wordsOfUrl());
})();
