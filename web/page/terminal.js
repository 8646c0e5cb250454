// Standard output: the text the desktop game writes to its terminal, kept byte for byte for the
// hooks, and shown on the text screen.
/* eslint-disable no-control-regex -- what a terminal reads is full of control characters */
const terminal = document.getElementById('terminal');

const stdout = [];
let pending = [];
let shown = ''; // the terminal's text
let carry = ''; // an escape sequence not yet whole
let renderQueued = false;
const decoder = new TextDecoder('utf-8');

export function standardOutput() {
  return Uint8Array.from(stdout);
}

export function output(byte) {
  if (byte === null || byte === undefined) return;
  stdout.push(byte);
  toTerminal(byte);
}

export function errors(byte) {
  if (byte !== null && byte !== undefined) toTerminal(byte); // a terminal shows both
}

function toTerminal(byte) {
  pending.push(byte);
  if (!renderQueued) {
    renderQueued = true;
    setTimeout(render, 0);
  }
}

// While the canvas shows, the text waits hidden: no layout is asked for until it shows
// (screen.js scrolls it down then). Shown, it is scrolled down before the next frame, not at
// once: a layout asked for in the middle of the game's start would hold it.
let scrollQueued = false;
function scrollDown() {
  terminal.textContent = shown;
  if (terminal.style.display !== 'block' || scrollQueued) return; // hidden, or not shown yet
  scrollQueued = true;
  requestAnimationFrame(() => {
    scrollQueued = false;
    if (terminal.style.display === 'block') terminal.scrollTop = terminal.scrollHeight;
  });
}

// "\e[2J" clears the terminal; other escape sequences, BEL and carriage returns show nothing.
export function render() {
  renderQueued = false;
  if (pending.length === 0) return;
  let text = carry + decoder.decode(Uint8Array.from(pending), { stream: true });
  pending = [];
  const open = /\x1b(\[[0-9;?]*)?$/.exec(text);
  carry = open ? open[0] : '';
  if (open) text = text.substring(0, open.index);
  const parts = text.split(/(\x1b\[[0-9;?]*[A-Za-z])/);
  for (let i = 0; i < parts.length; i++) {
    if (i % 2 === 1) {
      if (parts[i] === '\x1b[2J') shown = '';
      continue;
    }
    shown += parts[i].replace(/[\x07\r\x1b]/g, '');
  }
  scrollDown();
}

// Lines of the page's own (a tool's report) after what the game wrote.
export function addLines(lines) {
  shown += '\n' + lines + '\n';
  scrollDown();
}
