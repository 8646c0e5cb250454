// The screen: the canvas while the game's graphics is open, else the text screen (terminal.js).
const box = document.getElementById('screen');
const canvas = document.getElementById('canvas');
const terminal = document.getElementById('terminal');
const context = canvas.getContext('2d');

let later = null; // showingSoon's wait

// The side (the controls, the links, the status line) left out of the page's first frames
// (index.html's "starting"): it shows with the first screen, a frame after the chart's.
const sideShows = () => document.documentElement.classList.remove('starting');

export function showing(what) {
  clearTimeout(later);
  later = null;
  canvas.style.display = what === 'canvas' ? 'block' : 'none';
  terminal.style.display = what === 'canvas' ? 'none' : 'block';
  if (what !== 'canvas') sideShows();
  // before the frame that shows it, not at once: a layout asked for now would hold the game's
  // start (the bar below may be in the middle of a change too, its links made again)
  requestAnimationFrame(() => {
    fit();
    if (what !== 'canvas') terminal.scrollTop = terminal.scrollHeight; // what was written while hidden
    else setTimeout(sideShows, 0); // once this frame is out, with the chart in it
  });
}

// What shows in ms unless something else shows before: the game's own screen in most first
// visits, so that the browser lays out no text screen (its first layout is dear) that would
// show for a frame or two on the way to the chart; a slow start still shows the game's words.
export const showingSoon = (what, ms) => {
  clearTimeout(later);
  later = setTimeout(() => showing(what), ms);
};

export const pictureShown = () => canvas.style.display === 'block';

// The game's 640 x 400 picture, as RGBA bytes in the game's memory: the canvas takes them from
// there at once, with no copy of the page's own (1 MB a screen).
export function showPicture(rgba) {
  context.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), 640, 400), 0, 0);
}

// The scale of the 640 x 400 screen in a box of w x h device pixels: as large as fits, or the
// whole number below it where that loses at most a tenth of the size (then every pixel of the
// game is the same square of device pixels, and its text is even); never below 1 for it.
export function screenScale(w, h) {
  const s = Math.min(w / 640, h / 400);
  const whole = Math.floor(s);
  return whole >= 1 && whole >= s * 0.9 ? whole : s;
}

// The screen as large as the page holds, keeping its shape, on whole device pixels; its pixels
// stay sharp squares (image-rendering: pixelated). In portrait the box is the full width.
export function fit() {
  const full = document.fullscreenElement === box;
  const w = full ? screen.width : box.clientWidth;
  const h = full ? screen.height : box.clientHeight;
  const dpr = window.devicePixelRatio || 1;
  const s = screenScale(w * dpr, h * dpr);
  const cw = Math.floor(640 * s) / dpr;
  const ch = Math.floor(400 * s) / dpr;
  for (const e of [canvas, terminal]) {
    e.style.width = cw + 'px';
    e.style.height = ch + 'px';
  }
  terminal.style.fontSize = (ch / 25) * 0.82 + 'px';
  terminal.style.lineHeight = ch / 25 + 'px';
}

// In full screen the browser would take ESC for leaving it: the game's ESC is kept for the
// game where the browser lets the page have it (then holding ESC leaves full screen).
export function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (box.requestFullscreen) {
    box
      .requestFullscreen()
      .then(() => navigator.keyboard && navigator.keyboard.lock && navigator.keyboard.lock(['Escape']))
      .catch(() => {});
  }
}

// The screen follows the page's size: the window, the bars above and below as they grow, full
// screen.
export function followPageSize() {
  window.addEventListener('resize', fit);
  if (window.ResizeObserver) new ResizeObserver(fit).observe(box);
  document.addEventListener('fullscreenchange', fit);
}
