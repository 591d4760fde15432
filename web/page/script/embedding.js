// Another page's messages to an embedded one (?embed), and the answers.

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
