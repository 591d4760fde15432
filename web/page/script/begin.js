// What the page does once every part of its script is read: it says what the URL had that it
// did not understand, opens its notes where there is room, and starts the URL's run.
document.addEventListener('visibilitychange', () =>
  call('vga_set_hidden', document.hidden ? 1 : 0));
window.vgaLateFrames = () => call('vga_late_frames');

if (unknown.length) {
  say(`Not understood in the URL, and left out: ${unknown.map(shortened).join(', ')}. ` +
      `The page knows ${known.join(', ')}.`);
}
// Where there is room beside the picture, the page says all it has to say.
if (matchMedia('(min-aspect-ratio: 3/2) and (min-width: 900px)').matches) {
  document.querySelector('#about details').open = true;
}
// An embedded page leaves the focus where the embedding page has it; a page of its own gives
// it to the picture once the first frame is on it.
start(startsHeld(wordsOfUrl()));
