// The page in every hand: how far a seek may go and what it costs, a long seek's progress and
// the keys that stop it, the tap that ends a run kept off what the end puts under it, and a
// page opened from disk.

// A seek runs the machine from its first frame, without sleeping, to the frame asked for: an
// hour of the run at most, some 250,000 frames, which the page goes through at some 12,000
// frames a second in a desktop's browser, in about twenty seconds. A link or an embedding page
// asking for more is refused, rather than keep a visitor's tab busy for hours.
const framesPerSecond = 25175000 / 359200;
const longestSeek = Math.floor(3600 * framesPerSecond);
const seekLimitWords = 'an hour of the run, the furthest this page seeks; the desktop build goes on';
// The frame `t` names (12.5 or 875f), as the run reads it, or null for what is none.
function frameOfTime(t) {
  const found = /^\s*(\d+(?:\.\d*)?|\.\d+)(f?)\s*$/.exec(t);
  if (!found) return null;
  return found[2] ? Number(found[1]) : Math.floor(Number(found[1]) * framesPerSecond);
}
// What refuses the run's t=, or null.
function seekTooFar(words) {
  if (words.t === undefined) return null;
  const frame = frameOfTime(words.t);
  if (frame === null || frame <= longestSeek) return null;
  return `t=${shortened(words.t)}: later than ${longestSeek}f, ${seekLimitWords}`;
}

// A seek that has gone on this long is a long one: the state line says how far it has come,
// and Esc, any viewer key or any of the bar's buttons stops it where it is, played (or held)
// from there. Shorter ones go as they always have, and a key pressed during them acts.
const longSeekMs = 1000;
// The frame a state line's "seeking to 1:05.00" goes to, or null ("seeking to the end").
function seekTargetOf(state) {
  const found = /^seeking to (\d+):(\d\d)\.(\d\d)$/.exec(state);
  if (!found) return null;
  const seconds = Number(found[1]) * 60 + Number(found[2]) + Number(found[3]) / 100;
  return Math.max(0, Math.round(seconds * framesPerSecond) - 1);
}
// The state line's words for the run's frame, with a long seek's progress.
function seekingWords(thisRun, frame, state) {
  if (!state.startsWith('seeking')) {
    thisRun.seekSince = null;
    thisRun.longSeek = false;
    return state;
  }
  thisRun.seekSince ??= performance.now();
  if (performance.now() - thisRun.seekSince < longSeekMs) return state;
  thisRun.longSeek = true;
  const target = seekTargetOf(state);
  const part = target ? `  ${Math.min(99, Math.floor(100 * frame / target))} %` : '';
  return `${state}${part}, Esc stops it`;
}
function stopLongSeek(event) {
  if (!run || !run.longSeek) return false;
  event.preventDefault();
  event.stopImmediatePropagation();
  call('vga_stop_seek');
  run.longSeek = false;
  run.seekSince = null;
  // An embedding page waiting for the seek is answered where it stopped.
  for (const waiter of waiting) {
    if (waiter.seek) waiter.done = () => true;
  }
  return true;
}
// Before the keys' own handlers (keys.js): the key stops the seek and does nothing else; its
// release, never told to the PC, is dropped there.
canvas.addEventListener('keydown', (event) => {
  if (event.code === 'Escape' || (event.ctrlKey && playerChords.has(event.code))) stopLongSeek(event);
}, { capture: true });
$('controls').addEventListener('click', (event) => {
  if (event.target.closest('button:not(#fullscreen):not(#crt)')) stopLongSeek(event);
}, { capture: true });

// A tap or a click that ends a run (bannershow's closing line waits for any key) must not land
// on what the end puts under it: the end note's buttons take only a press that began after
// they were shown. A press from the keyboard (a click of no pointer) is always taken.
let lastPressAt = -Infinity;
document.addEventListener('pointerdown', (event) => { lastPressAt = event.timeStamp; }, true);
let endShownAt = Infinity;
new MutationObserver(() => {
  if (!endNote.hidden && endShownAt === Infinity) endShownAt = performance.now();
  if (endNote.hidden) endShownAt = Infinity;
}).observe(endNote, { attributes: true, attributeFilter: ['hidden'] });
endNote.addEventListener('click', (event) => {
  if (event.detail > 0 && lastPressAt <= endShownAt) {
    event.preventDefault();
    event.stopPropagation();
  }
}, { capture: true });

// A page opened from disk (file://) cannot fetch its .wasm: the browser allows no requests
// from such a page. It says in one line what to run instead.
function loadFailure(error) {
  if (location.protocol === 'file:') {
    return `${program}: a page opened from disk cannot load its program; serve the folder, ` +
           `as scripts/web.sh --serve does, and open http://127.0.0.1:8000/${program}.html`;
  }
  return `${program}: could not be loaded: ${error}`;
}

// A browser that asks for reduced motion gets a run held at its first frame, and is told why;
// a link to a moment holds its run anyway.
const reducedMotion = matchMedia('(prefers-reduced-motion: reduce)').matches;
function startsHeld(words) {
  if (!reducedMotion || words.paused) return words;
  say([note.textContent, 'Held at the start: this browser asks for reduced motion, and the ' +
       'programs flash and scroll. Play (Ctrl+F9, or the button) when you wish.'].filter(Boolean).join(' '));
  return { ...words, paused: true };
}

// While a run plays the screen is kept awake, where the browser allows it; held, ended or
// hidden, it is let sleep (the browser lets the lock go itself when the page is hidden).
let wakeLock = null;
let wantAwake = false;
function keepAwake(awake) {
  if (awake === wantAwake) return;
  wantAwake = awake;
  if (!navigator.wakeLock) return;
  if (awake && !wakeLock && !document.hidden) {
    const asked = navigator.wakeLock.request('screen');
    wakeLock = asked;
    asked.then((lock) => {
      if (wakeLock !== asked) return lock.release();
      wakeLock = lock;
      lock.addEventListener('release', () => { if (wakeLock === lock) wakeLock = null; });
      if (!wantAwake) release();
    }, () => { if (wakeLock === asked) wakeLock = null; });
  } else if (!awake) {
    release();
  }
}
function release() {
  const lock = wakeLock;
  wakeLock = null;
  if (lock && lock.release) lock.release().catch(() => {});
}
document.addEventListener('visibilitychange', () => {
  if (!document.hidden && wantAwake) {
    wantAwake = false;
    keepAwake(true);
  }
});

// Every key, in a dialog: from its button under the bar, or F1 or ? wherever the picture has
// not got the keys (while it has, every key is the PC's, F1 and ? too).
// Built here, not written in the page: its words are made only when the page is read whole.
// A word in [brackets] is a key.
const help = document.createElement('dialog');
help.id = 'help';
help.setAttribute('aria-label', 'Keys');
function withKeys(parent, text) {
  for (const [i, part] of text.split(/\[([^\]]+)\]/).entries()) {
    if (i % 2) parent.append(Object.assign(document.createElement('kbd'), { textContent: part }));
    else if (part) parent.append(part);
  }
  return parent;
}
const helpPart = (tag, text = '') => withKeys(document.createElement(tag), text);
const keyList = helpPart('dl');
for (const [keys, what] of [
  ['[Ctrl+F9]', 'pause, or play on'],
  ['[Ctrl+F10], [Ctrl+F7]', 'one frame on, one back, while paused'],
  ['[Ctrl+F6], [Ctrl+F5]', 'one operation on; on to the next of the kind [Alt+F5] chose'],
  ['[Alt+F6]', 'where the pinned byte got its value'],
  ['[Ctrl+←], [Ctrl+→]', '5 s back, 5 s on'],
  ['[Ctrl+↑], [Ctrl+↓]', "back to where this part of the show began (at its first frame, the one before); on to the next part"],
  ['[Ctrl+Home], [Ctrl+End]', 'from the start, on to the end'],
  ['[Ctrl+F8]', 'the inspector'],
  ['[Alt+Enter], a double-click', 'fullscreen'],
  ['[Tab]', 'leaves the picture for the buttons; a click on the picture gives it the keys again'],
  ['a tap on the picture', 'a press of [Space]; the Esc button holds [Esc]'],
  ['[Esc], any of the above', 'stops a seek that takes long'],
]) {
  keyList.append(helpPart('dt', keys), helpPart('dd', what));
}
const closeForm = Object.assign(document.createElement('form'), { method: 'dialog' });
closeForm.append(Object.assign(document.createElement('button'), { type: 'submit', textContent: 'Close' }));
help.append(helpPart('h2', 'Keys'),
            helpPart('p', "While the picture has the focus, every key is the PC's but these, the player's:"),
            keyList,
            helpPart('p', program + ': ' + document.querySelector('#about p:not(#note)').textContent
              .replace(/^\S+: /, '').split(' Tab leaves')[0]),
            closeForm);
document.body.append(help);
const helpButton = document.createElement('button');
helpButton.id = 'keys';
helpButton.type = 'button';
helpButton.title = 'Keys (F1, or ?, where the picture has not got them)';
helpButton.setAttribute('aria-label', 'Keys');
helpButton.textContent = 'All the keys';
// With the words about the program, not in the bar: the bar's row of buttons is full.
document.querySelector('#about p:not(#note)').append(' ', helpButton);
const showHelp = () => { if (!help.open) help.showModal(); };
helpButton.addEventListener('click', showHelp);
help.addEventListener('close', () => canvas.focus());
document.addEventListener('keydown', (event) => {
  if (event.target === canvas || event.ctrlKey || event.altKey || event.metaKey) return;
  if (event.code === 'F1' || event.key === '?') {
    event.preventDefault();
    showHelp();
  }
});
