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

// A recording opened is handed to the run as its bytes, which the run reads as the desktop
// reads --keys @FILE, with the desktop's limits (64 MiB, 8,388,608 events) and its rules (the
// first of a repeated "# run:" value stands): never as one string, nor one argument.
const pieceBytes = 1 << 20;
function handRecording(module, bytes) {
  if (!bytes.length) module._vga_recording_piece(0, 0);
  for (let at = 0; at < bytes.length; at += pieceBytes) {
    const piece = bytes.subarray(at, at + pieceBytes);
    const place = module._malloc(piece.length);
    module.HEAPU8.set(piece, place);
    module._vga_recording_piece(place, piece.length);
    module._free(place);
  }
}
function replay(file) {
  if (!file) return;
  if (file.size > 64 << 20) {
    say(`${file.name} is larger than 64 MiB, the largest recording a run reads: not replayed.`);
    return;
  }
  // Refused, it leaves "Run again" to run what played before it.
  const before = run ? run.first : undefined;
  file.arrayBuffer().then((buffer) => {
    say(`Replaying ${file.name}.`);
    start({ recording: new Uint8Array(buffer) }, file.name, before);
  }, () => say(`${file.name} could not be read.`));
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
