// Links to the moment shown, kept short enough for any server.

// Links are written by hand: ':', '@' and ',' need no escape in a query or a fragment, and
// key lists are mostly those.
const escape = (value) => encodeURIComponent(value).replace(/%3A/g, ':').replace(/%40/g, '@')
  .replace(/%2C/g, ',');
// The keys of the run so far, typed ones first: live, they entered the machine before the
// scripted ones of the same frame. With `before`, only those typed before that frame.
function keysOfRun(before = Infinity) {
  const typed = run.typed.filter((event) => frameOf(event) < before);
  // A recording's events are the run's script, as the run told them.
  const scripted = run.words.keys ? [run.words.keys] : run.words.recording ? run.script : [];
  return [...typed, ...scripted].join(',');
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
