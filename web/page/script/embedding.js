// Another page's messages to an embedded one (?embed), and the answers.

// Messages: {vga: 'play'}, {vga: 'pause'}, {vga: 'seek', frame: N}, {vga: 'seek', part: 'next'
// | 'previous'} (as Ctrl+Down and Ctrl+Up), {vga: 'state'}; each is
// answered with the state once the run is where it was asked to be (or has ended), or at once
// with an `error` when it is refused, the run left as it was. {vga: 'watch', every: MS} asks
// for events instead of polling: {vga: 'event', type: 'paused' | 'ended' | 'frame', ...the
// state}, a paused or ended one when that changes, a frame one at most every MS (100 to
// 60,000; none without `every`) while the frame changes; {vga: 'watch'} again changes the
// rate, {vga: 'unwatch'} ends them. The docs' embedding.md tells all of it. Only the embedding page may ask:
// a message from any other window (a sibling frame, a page that opened this one) is not
// looked at, and with ?origin=https://example.org only one from that origin. Answers go to the
// asker's origin alone: an asker of no origin of its own (a sandboxed frame, a page opened
// from disk) is obeyed but not answered, since an answer to it could go to anyone.
const embedder = embed && window.parent !== window ? window.parent : null;
const askerOrigin = (() => {
  if (!query.has('origin')) return null;
  try {
    const origin = new URL(query.get('origin')).origin;
    if (origin !== 'null') return origin;
  } catch {}
  return undefined;  // a word that names no origin: nobody is listened to
})();
if (askerOrigin === undefined) {
  say(`origin=${shortened(query.get('origin'))}: not an origin (write origin=https://example.org); ` +
      'no page is listened to.');
}
const waiting = [];
function stateNow() {
  return { vga: 'state', program, frame: run ? run.frame : -1, paused: !!run && run.paused,
           ended: !run || !run.live };
}
// The embedding page that asked for events, at its origin.
let watcher = null;  // { origin, every, paused, ended, frame, at }
function push(type) {
  const state = stateNow();
  embedder.postMessage({ ...state, vga: 'event', type }, watcher.origin);
  Object.assign(watcher, { paused: state.paused, ended: state.ended, frame: state.frame,
                           at: performance.now() });
}
function pushEvents() {
  if (!watcher || !run) return;
  const state = stateNow();
  if (state.ended !== watcher.ended) {
    if (state.ended) push('ended');
    else watcher.ended = false;  // a run started again: its frames say so
  }
  if (!state.ended && state.paused !== watcher.paused) push('paused');
  if (watcher.every && state.frame !== watcher.frame &&
      performance.now() - watcher.at >= watcher.every) {
    push('frame');
  }
}
function answer() {
  pushEvents();
  for (let i = 0; i < waiting.length;) {
    if (!run.live || waiting[i].done()) {
      waiting[i].reply();
      waiting.splice(i, 1);
    } else {
      ++i;
    }
  }
}

// Seeks come in bursts (a slider dragged): a seek is run once no other has come for a moment,
// so that only the last of a burst runs, and a fresh run is started only once the one it
// replaces has ended, so that no more than two runs, two machines' memory, are ever alive at
// once. A seek that another replaces is answered where that one is done.
const seekQuietMs = 20;
let seekAsked = null;  // { frame, paused, replies }
let seekTimer = null;
let replacedBySeek = null;
let seekWaitSince = 0;
function launchSeek() {
  seekTimer = null;
  const old = replacedBySeek;
  // A run that never got its instance (a page that could not load it) is not waited for long.
  if (old && old.module && !old.exited && performance.now() - seekWaitSince < 3000) {
    seekTimer = setTimeout(launchSeek, 10);
    return;
  }
  const { frame, replies } = seekAsked;
  seekAsked = null;
  if (!run || run.time === null) {
    for (const reply of replies) reply({ error: 'the run has not started yet' });
    return;
  }
  const paused = run.paused;
  const words = { ...run.words, time: run.time, t: `${frame}f`, paused };
  // As a seek back does: a fresh machine run to there, with the keys typed before it (and a
  // recording's own, which it brings).
  if (!words.recording) words.keys = keysOfRun(frame) || undefined;
  replacedBySeek = run;
  seekWaitSince = performance.now();
  start(words, run.source, run.first);
  startButton.hidden = true;
  const done = () => run.frame >= frame && (!paused || run.paused);
  for (const waiter of waiting) {
    if (waiter.seek) waiter.done = done;
  }
  for (const reply of replies) waiting.push({ done, reply, seek: true });
  answer();
}

window.addEventListener('message', (event) => {
  if (!embedder || event.source !== embedder) return;
  if (askerOrigin !== null && event.origin !== askerOrigin) return;
  const message = event.data;
  if (!message || typeof message !== 'object' || typeof message.vga !== 'string') return;
  const id = message.id;
  const idOk = (typeof id === 'number' && Number.isFinite(id)) ||
    (typeof id === 'string' && id.length <= 200);
  const reply = (extra = {}) => {
    if (event.origin === 'null') return;
    embedder.postMessage({ ...stateNow(), ...(idOk ? { id } : {}), ...extra }, event.origin);
  };
  let done = () => true;
  if (message.vga === 'play' || message.vga === 'pause') {
    const paused = message.vga === 'pause';
    setPaused(paused);
    done = () => run.paused === paused;
  } else if (message.vga === 'seek' && message.part !== undefined) {
    if ((message.part !== 'next' && message.part !== 'previous') || message.frame !== undefined) {
      return reply({ error: `part: ${shortened(String(message.part))} is not a part this page ` +
                            "seeks to: 'next' or 'previous', and no frame beside it" });
    }
    // As the keys do, by the run: it alone knows where the parts begin. Answered once the seek
    // has come to rest (the run tells each that has).
    const thisRun = run;
    const before = thisRun.partSeeks;
    chord(message.part === 'next' ? 'ArrowDown' : 'ArrowUp');
    done = () => run !== thisRun || run.partSeeks > before;
  } else if (message.vga === 'seek') {
    const frame = message.frame;
    if (!Number.isSafeInteger(frame) || frame < 0 || frame > longestSeek) {
      return reply({ error: `frame: ${shortened(String(frame))} is not a frame this page seeks ` +
                            `to: a whole number from 0 to ${longestSeek} (${seekLimitWords})` });
    }
    seekAsked = { frame, replies: [...(seekAsked ? seekAsked.replies : []), reply] };
    clearTimeout(seekTimer);
    seekTimer = setTimeout(launchSeek, seekQuietMs);
    return;
  } else if (message.vga === 'watch' || message.vga === 'unwatch') {
    const every = message.every === undefined ? 0 : message.every;
    if (message.vga === 'watch' && event.origin === 'null') {
      return;  // events could go to anyone
    }
    if (message.vga === 'watch' && (typeof every !== 'number' || !(every === 0 ||
        (every >= 100 && every <= 60000)))) {
      return reply({ error: `every: ${shortened(String(every))} is not a rate this page pushes ` +
                            'frames at: milliseconds from 100 to 60000, or none' });
    }
    const state = stateNow();
    watcher = message.vga === 'unwatch' ? null : {
      origin: event.origin, every, paused: state.paused, ended: state.ended, frame: state.frame,
      at: performance.now(),
    };
  } else if (message.vga !== 'state') {
    return reply({ error: `${shortened(message.vga)}: not a message this page takes ` +
                          '(play, pause, seek, state, watch, unwatch)' });
  }
  waiting.push({ done, reply });
  answer();
});
