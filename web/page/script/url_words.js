// The URL's words: the run's command line made of them, and what the page says of a word it
// refuses or does not know.

// The command line's words, each as the URL says it; keys may come in the fragment too, which
// is never sent to a server, so that a link with many of them stays short.
const query = new URLSearchParams(location.search);
const fragment = new URLSearchParams(location.hash.slice(1));
const known = ['time', 'keys', 't', 'speed', 'paused', 'integer', 'inspect', 'crt', 'embed',
               'origin'];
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
  // A recording is handed to the run before its main (recordings.js), under this name.
  if (words.recording) args.push('--keys', '@recording');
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
  const line = error.replace(/^[^:]*: /, '');
  if (source && line.startsWith('--keys recording: ')) {
    // The recording's own line: its place in the file, and what is wrong there.
    const detail = line.slice('--keys recording: '.length).replace(/(--[a-z-]+): /, '$1 ')
      .replace(' (see --help for key names)', '');
    return `${source} is not a recording this page can replay: ${detail}`;
  }
  const found = /^(--[a-z-]+):? (.*)$/.exec(line);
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
