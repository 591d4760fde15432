// Keys: what goes to the PC, what the player and the browser keep; and the bar's buttons.

// While the picture has the focus every key of the PC keyboard goes to the PC; the browser
// keeps its own shortcuts (the PC hears those too). Tab is the one key kept from the PC: it
// leaves the picture, so that the buttons can be reached; the programs never need it.
// Ctrl+Up and Ctrl+Down (the parts of the show) are no browser's own, as Ctrl+PageUp and
// Ctrl+PageDown are.
const playerChords = new Set(['F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'F12', 'ArrowLeft', 'ArrowRight',
                              'ArrowUp', 'ArrowDown', 'Home', 'End']);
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
  if (event.ctrlKey && !event.altKey && event.code === 'F12') {
    // The window's screenshot key: here, the picture saved as a PNG.
    event.preventDefault();
    if (down && !event.repeat) savePicture();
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
// A key held as the focus goes elsewhere would stay down for the PC: it is let go. The hint's
// words stay as they are, so that nothing moves with the focus: without it, the hint stands out.
const keysHint = $('keyshint');
canvas.addEventListener('blur', () => {
  for (const code of held) key(code, false, false);
  held.clear();
  keysHint.classList.add('away');
});
canvas.addEventListener('focus', () => keysHint.classList.remove('away'));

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
// inspector's panel takes the focus: the keys the PC holds stay held meanwhile.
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
button('prevpart', () => chord('ArrowUp'));
button('nextpart', () => chord('ArrowDown'));
button('inspect', () => chord('F8'));
button('start', () => setPaused(false));
button('again', () => start(run.first.words, run.first.source));
