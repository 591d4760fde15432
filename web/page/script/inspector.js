// The inspector's panel beside the picture, and the pointer over either.

// The run draws the panel and answers the pointer; the page only shows the panel beside the
// picture and says where the pointer is, in the picture's pixels or the panel's.
const panelContext = panel.getContext('2d', { alpha: false });
function refit() {
  if (stageSize) fit(...stageSize);
}
function showInspector(on) {
  inspecting = on;
  document.body.classList.toggle('inspecting', on);
  control.inspect.setAttribute('aria-pressed', String(on));
  panel.hidden = !on || !panel.width;
  refit();
}
function drawPanel(pixels, width, height) {
  const resized = panel.width !== width || panel.height !== height;
  if (resized) {
    panel.width = width;
    panel.height = height;
  }
  panelContext.putImageData(new ImageData(new Uint8ClampedArray(pixels.buffer, pixels.byteOffset,
                                                                pixels.length), width, height), 0, 0);
  if (resized || panel.hidden === inspecting) {
    panel.hidden = !inspecting;
    refit();
  }
}
// The pointer over the picture, in device pixels from its corner and with its size in them,
// for the run to find the pixel as the window finds it; over the panel, in the panel's own
// pixels. A click or a tap (never a drag) pins a pixel or picks a swatch.
function pointAt(event, click) {
  const ratio = window.devicePixelRatio || 1;
  const box = canvas.getBoundingClientRect();
  call('vga_inspect_picture', Math.floor((event.clientX - box.left) * ratio),
       Math.floor((event.clientY - box.top) * ratio), Math.round(box.width * ratio),
       Math.round(box.height * ratio), click ? 1 : 0);
}
function pointAtPanel(event, click) {
  const box = panel.getBoundingClientRect();
  const x = Math.floor((event.clientX - box.left) * panel.width / box.width);
  const y = Math.floor((event.clientY - box.top) * panel.height / box.height);
  const inside = x >= 0 && x < panel.width && y >= 0 && y < panel.height;
  call('vga_inspect_panel', inside ? x : -1, inside ? y : -1, click ? 1 : 0);
}
canvas.addEventListener('pointermove', (event) => {
  if (inspecting) pointAt(event, false);
});
canvas.addEventListener('click', (event) => {
  if (inspecting) pointAt(event, true);
});
canvas.addEventListener('pointerleave', () => {
  if (inspecting) call('vga_inspect_picture', -1, -1, 0, 0, 0);
});
panel.addEventListener('pointermove', (event) => pointAtPanel(event, false));
keepFocus(panel);
panel.addEventListener('click', (event) => {
  pointAtPanel(event, true);
  // The keys stay with the picture.
  canvas.focus();
});
panel.addEventListener('pointerleave', () => call('vga_inspect_panel', -1, -1, 0));
// What the panel counts of the frame it shows, for the page's test.
window.vgaInspectorCounts = () =>
  (run && run.live && run.module.calledRun ? run.module.UTF8ToString(call('vga_inspect_counts')) : '');
showInspector(inspecting);
