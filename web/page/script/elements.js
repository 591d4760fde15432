// The page around one program compiled to WebAssembly. It draws the frames it is handed, passes
// keys and page events in, turns the URL (or a recording) into the program's command line, and
// writes links and recordings of what it was told of the run; pacing, key codes, the checks of
// the command line and the run itself live in the program. Each run is an instance of its own,
// a fresh machine.
//
// The script's parts (this folder) are joined into one function, in the order that
// web/CMakeLists.txt lists them, and share its names; each part's statements run in that order
// as the page is read. This first part names the page's elements.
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
for (const id of ['pause', 'stepback', 'step', 'back', 'forward', 'restart', 'prevpart',
                  'nextpart', 'inspect', 'esc', 'link', 'save']) {
  control[id] = $(id);
}
const context = canvas.getContext('2d', { alpha: false });
