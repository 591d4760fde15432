// The picture, and the inspector's panel, fitted into the stage; and fullscreen.

// The picture as large as fits, 4:3, centred, in whole device pixels. With ?integer, as the
// window's --integer: each source pixel n device pixels wide and the whole number nearest
// 1.2 n tall, falling back to the free fit when not even 1 x 1 fits.
const scaleNote = $('scale');
// The picture's size in device pixels, as last fitted.
let shownSize = null;
function place(width, height) {
  if (integer) {
    for (let n = Math.floor(width / 320); n >= 1; --n) {
      const tall = 200 * Math.floor((12 * n + 5) / 10);
      if (tall <= height) return { width: 320 * n, height: tall, whole: n };
    }
  }
  if (width * 240 >= height * 320) {
    return { width: Math.max(1, Math.floor(height * 320 / 240)), height, whole: 0 };
  }
  return { width, height: Math.max(1, Math.floor(width * 240 / 320)), whole: 0 };
}
let stageSize = null;  // in device pixels, as last observed
let panelBelow = false;  // the inspector's panel is under the picture, past the stage's end
function fit(deviceWidth, deviceHeight) {
  stageSize = [deviceWidth, deviceHeight];
  const ratio = window.devicePixelRatio || 1;
  const { shown, left, top } = arrange(deviceWidth, deviceHeight, ratio);
  canvas.style.width = shown.width / ratio + 'px';
  canvas.style.height = shown.height / ratio + 'px';
  canvas.style.left = left / ratio + 'px';
  canvas.style.top = top / ratio + 'px';
  shownSize = shown;
  tellCrt();
  sayScale();
}
// Only ?integer and the CRT look change how the picture is scaled: only then is there
// anything to say.
function sayScale() {
  const words = [];
  if (integer && shownSize) {
    words.push(shownSize.whole ? `Whole multiples only (?integer): ${shownSize.whole} x.`
      : 'Too small for whole multiples (?integer): scaled to fit.');
  }
  // As the window's --crt: a source line needs two rows for a line and its gap.
  if (crt && shownSize && shownSize.height < 400) {
    words.push(`The CRT lines need a picture 400 pixels tall; at ${shownSize.height} it is plain.`);
  }
  if (inspecting && panelBelow) words.push('The inspector is under the picture: scroll the picture down to it.');
  scaleNote.textContent = words.join(' ');
}
// The picture in the stage, centred. With the inspector's panel, the two side by side where
// the stage is wide, one under the other where it is tall, whichever leaves the picture
// larger, the pair centred. The panel has a whole number of device pixels to each of its own,
// so that its letters stay crisp, and at least a CSS pixel's worth: as many as leave the
// picture half the stage's width (or height), else beside it at the least scale where the
// picture keeps 320 CSS pixels of width. Where not even that fits, the picture takes
// the stage's width and the panel goes under it, as wide as the stage allows (at a whole CSS
// pixel to each of its own where the width holds that, else the stage's width: a phone's), and
// the stage scrolls to it.
function arrange(width, height, ratio) {
  const centred = (shown) => ({ shown, left: Math.floor((width - shown.width) / 2),
                                top: Math.floor((height - shown.height) / 2) });
  stage.classList.toggle('scrolls', false);
  panelBelow = false;
  if (!inspecting || !panel.width) return centred(place(width, height));
  const least = Math.max(1, Math.floor(ratio));
  const gap = Math.round(6 * ratio);
  // Under the picture, the panel as large as leaves it half the height; beside it, the largest
  // that leaves it half the width and the picture no smaller than under (a panel one step
  // smaller beside it can leave the picture far larger than the panel under it does).
  const option = (beside, scale) => {
    const size = [panel.width * scale, panel.height * scale];
    const shown = beside ? place(width - size[0] - gap, height) : place(width, height - size[1] - gap);
    return { beside, size, shown };
  };
  const under = Math.floor(Math.min(width / panel.width, (height - gap) / 2 / panel.height));
  let best = under >= least ? option(false, under) : null;
  const besideScale = Math.floor(Math.min((width - gap) / 2 / panel.width, height / panel.height));
  for (let scale = besideScale; scale >= least; --scale) {
    const candidate = option(true, scale);
    if (!best || candidate.shown.width >= best.shown.width) {
      best = candidate;
      break;
    }
  }
  // Where neither leaves the picture half the stage, the panel beside it at the least scale
  // still, as long as the picture keeps its own 320 pixels of width.
  const besideAtLeast = width - gap - panel.width * least;
  if (!best && besideAtLeast >= 320 * ratio && height >= panel.height * least) {
    best = { beside: true, size: [panel.width * least, panel.height * least],
             shown: place(besideAtLeast, height) };
  }
  if (!best) {
    const fits = Math.floor(width / panel.width);
    // A whole number of CSS pixels where the stage's width holds one; else its width.
    const scale = fits >= least ? least : width / panel.width;
    const size = [Math.floor(panel.width * scale), Math.floor(panel.height * scale)];
    best = { beside: false, size, shown: place(width, height) };
    stage.classList.toggle('scrolls', true);
  }
  panelBelow = stage.classList.contains('scrolls');
  const { beside, size, shown } = best;
  const pair = beside ? [shown.width + gap + size[0], Math.max(shown.height, size[1])]
    : [Math.max(shown.width, size[0]), shown.height + gap + size[1]];
  const left = Math.floor((width - pair[0]) / 2);
  const top = Math.max(0, Math.floor((height - pair[1]) / 2));
  const at = beside ? [left + shown.width + gap, top]
    : [Math.floor((width - size[0]) / 2), top + shown.height + gap];
  panel.style.left = at[0] / ratio + 'px';
  panel.style.top = at[1] / ratio + 'px';
  panel.style.width = size[0] / ratio + 'px';
  panel.style.height = size[1] / ratio + 'px';
  return { shown, left: beside ? left : Math.floor((width - shown.width) / 2), top };
}
// Whole device pixels within the stage: rounding up could stick out of it.
function fitStage(width, height) {
  const ratio = window.devicePixelRatio || 1;
  fit(Math.floor(width * ratio + 1e-6), Math.floor(height * ratio + 1e-6));
}
new ResizeObserver((entries) => {
  const { width, height } = entries[entries.length - 1].contentRect;
  fitStage(width, height);
}).observe(stage);

function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else {
    stage.requestFullscreen().catch(() => {});
  }
}
document.addEventListener('fullscreenchange', () => {
  if (document.fullscreenElement && navigator.keyboard && navigator.keyboard.lock) {
    // So that Esc reaches the program instead of leaving fullscreen, where the browser lets it.
    navigator.keyboard.lock(['Escape']).catch(() => {});
  }
});
