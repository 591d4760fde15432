// Recordings: the keys typed saved as --record-keys writes them, and a recording opened or
// dropped on the page replayed.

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
