// The page around one program compiled to WebAssembly. It only draws the frames it is handed,
// passes keys and page events in, and turns the URL into the program's command line; pacing,
// key codes and the run itself live in the program.
'use strict';

(function () {
  const program = document.body.dataset.program;
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const statusLine = document.getElementById('status');
  const pauseButton = document.getElementById('pause');
  const againButton = document.getElementById('again');
  const linkButton = document.getElementById('link');
  const linkOut = document.getElementById('linkout');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(320, 200);

  // The URL's words are the command line's: time, keys, t (start there), speed, paused.
  const params = new URLSearchParams(location.search);
  const args = [];
  const given = (name) => params.get(name) !== null && params.get(name) !== '';
  // Keys typed in the run a link was made from come first: live, they entered the machine
  // before the scripted ones of the same frame.
  const keys = [params.get('typed'), params.get('keys')].filter((k) => k).join(',');
  if (given('time')) args.push('--time', params.get('time'));
  if (keys) args.push('--keys', keys);
  if (given('t')) args.push('--start-at', params.get('t'));
  if (given('speed')) args.push('--speed', params.get('speed'));
  if (params.has('paused')) args.push('--paused');
  // The run is paused from its start on: the button offers what a click will do.
  if (params.has('paused')) pauseButton.textContent = 'Resume';

  let running = true;
  let lastError = '';
  let shownState = '';
  let statusText = '';

  // The largest 4:3 picture that fits, letterboxed; whole device pixels where the screen has
  // more than one per CSS pixel, so that the nearest-neighbour scale stays even.
  function fit() {
    const width = stage.clientWidth;
    const height = stage.clientHeight;
    const scale = Math.max(0, Math.min(width / 320, height / 240));
    canvas.style.width = Math.floor(320 * scale) + 'px';
    canvas.style.height = Math.floor(240 * scale) + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', () => {
    fit();
    if (document.fullscreenElement && navigator.keyboard && navigator.keyboard.lock) {
      // So that Esc reaches the program instead of leaving fullscreen, where the browser lets it.
      navigator.keyboard.lock(['Escape']).catch(() => {});
    }
  });
  fit();

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      stage.requestFullscreen().catch(() => {});
    }
  }

  function setStatus(text) {
    if (text !== statusText) {
      statusText = text;
      statusLine.textContent = text;
    }
  }

  window.vgaFrame = -1;
  window.vgaExitCode = null;
  window.vgaFirstFrameMs = null;

  const Module = {
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => {
      console.log(text);
      lastError = text;
    },
    onExit: (code) => {
      running = false;
      window.vgaExitCode = code;
      const said = code === 0 ? '' : '  ' + lastError;
      setStatus(program + ': ended with exit code ' + code + said);
      againButton.hidden = false;
      pauseButton.disabled = true;
      // The run that a link would replay is gone with its front-end.
      linkButton.disabled = true;
    },
    vga: {
      show(pixels, frame, seconds, state, paused) {
        image.data.set(pixels);
        context.putImageData(image, 0, 0);
        if (window.vgaFirstFrameMs === null) window.vgaFirstFrameMs = performance.now();
        window.vgaFrame = frame;
        shownState = state;
        if (running) {
          // Paused by the button or by Ctrl+F9: the button offers what a click will do.
          pauseButton.textContent = paused ? 'Resume' : 'Pause';
          setStatus(program + '  ' + seconds.toFixed(2) + ' s  frame ' + frame +
                    (state && state !== 'ended' ? '  ' + state : ''));
        }
      },
    },
  };
  window.Module = Module;

  // The exports are called directly, not through ccall: the page's events run while the
  // program is asleep in emscripten_sleep, and emscripten's ccall then takes every call for one
  // that went to sleep itself: it returns a promise that settles only when the program ends and
  // keeps the runtime alive for good, so that onExit never comes.
  function call(name, ...values) {
    if (!running || !Module.calledRun) return 0;
    return Module['_' + name](...values);
  }
  // A DOM key code (plain ASCII) as a C string on the program's stack, for the call only, with
  // Ctrl and Alt as they were: with them, some keys are the player's own (Ctrl+F9 pauses).
  function key(code, down, repeat, ctrl = false, alt = false) {
    if (!running || !Module.calledRun) return;
    const stack = Module.stackSave();
    const text = Module.stackAlloc(code.length + 1);
    for (let i = 0; i < code.length; ++i) Module.HEAPU8[text + i] = code.charCodeAt(i) & 0x7f;
    Module.HEAPU8[text + code.length] = 0;
    try {
      call('vga_key', text, down ? 1 : 0, repeat ? 1 : 0, ctrl ? 1 : 0, alt ? 1 : 0);
    } finally {
      Module.stackRestore(stack);
    }
  }

  // Keys the page itself would act on (scrolling, leaving fullscreen, browser shortcuts that the
  // programs' keys share) go to the program only.
  const keptFromPage = new Set(['Escape', 'Space', 'ArrowUp', 'ArrowDown', 'ArrowLeft',
                                'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End', 'Tab',
                                'Backspace', 'F1', 'F3', 'F5', 'F6', 'F7', 'F10', 'F12']);
  function onKey(event, down) {
    if (event.code === 'F11') {
      event.preventDefault();
      if (down && !event.repeat) toggleFullscreen();
      return;
    }
    if (event.target instanceof HTMLButtonElement && (event.code === 'Enter' ||
                                                       event.code === 'Space')) {
      return;
    }
    if (keptFromPage.has(event.code) || event.target === canvas) event.preventDefault();
    key(event.code, down, down && event.repeat, event.ctrlKey, event.altKey);
  }
  window.addEventListener('keydown', (event) => onKey(event, true));
  window.addEventListener('keyup', (event) => onKey(event, false));

  // A tap on the picture is a keystroke (Space); the Esc button holds Esc long enough for
  // blocksmoke's once-a-step test (a step lasts 100 ms).
  function tap(code, holdMs) {
    key(code, true, false);
    setTimeout(() => key(code, false, false), holdMs);
  }
  canvas.addEventListener('pointerdown', (event) => {
    canvas.focus();
    if (event.pointerType === 'touch') tap('Space', 60);
  });
  canvas.addEventListener('dblclick', toggleFullscreen);
  document.getElementById('esc').addEventListener('click', () => {
    tap('Escape', 150);
    canvas.focus();
  });
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  pauseButton.addEventListener('click', () => {
    const paused = call('vga_toggle_pause');
    pauseButton.textContent = paused ? 'Resume' : 'Pause';
    canvas.focus();
  });
  againButton.addEventListener('click', () => location.reload());

  // A link that replays this run up to the frame on the screen, and holds it there.
  linkButton.addEventListener('click', () => {
    if (!Module.calledRun) return;
    const query = new URLSearchParams(Module.UTF8ToString(call('vga_link_query')));
    const link = new URLSearchParams();
    link.set('time', query.get('time'));
    const allKeys = [query.get('typed'), keys].filter((k) => k).join(',');
    if (allKeys) link.set('keys', allKeys);
    link.set('t', query.get('t'));
    if (given('speed')) link.set('speed', params.get('speed'));
    const url = location.origin + location.pathname + '?' + link.toString() + '&paused';
    window.vgaLastLink = url;
    linkOut.textContent = url;
    if (navigator.clipboard) navigator.clipboard.writeText(url).catch(() => {});
    canvas.focus();
  });

  document.addEventListener('visibilitychange', () =>
    call('vga_set_hidden', document.hidden ? 1 : 0));
  window.vgaLateFrames = () => call('vga_late_frames');

  window.addEventListener('load', () => canvas.focus());
  canvas.focus();
})();
