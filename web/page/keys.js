// The keys: every keydown goes to the game's queue, which its reads take in order; the page's
// controls put the same key events there. The game says at each read what it waits for (its
// next command, any key, a line's key), and the controls follow that.
import { travekon } from './hooks.js';
import { toggleFullscreen } from './screen.js';

const keys = [];
let waiter = null;
let waiterTimed = false; // auto-play's wait: the game goes on by itself after it
let quitting = false;
const watchers = [];

// What the game waits for: wait 'command', 'any' (a key that takes a message away), 'line' (a
// key of the line it reads), 'results' (the results screen's key), 'review' (the review's) or
// null (it is busy, or has ended); playing: auto-play is on.
export const state = { wait: null, playing: false };

// f(state) whenever the game's wait changes, and f(state, event) when a key taken at its next
// command or in the review is the game's (the layer keys).
export function watchKeys(f) {
  watchers.push(f);
}

function tell(event) {
  travekon.wait = state.wait;
  for (const f of watchers) f(state, event);
}

function wake() {
  if (!waiter) return;
  const w = waiter;
  if (quitting) {
    waiter = null;
    w(null);
  } else if (keys.length > 0) {
    waiter = null;
    const e = keys.shift();
    if (state.wait === 'command' || state.wait === 'review') tell(e); // the layer keys of both
    w(e);
  }
  travekon.waiting = waiter !== null && !waiterTimed;
}

// The page is going away: every read gives null.
export const leaving = () => quitting;

// Keys pressed for the game do not reach the screens after it.
export function dropKeys() {
  keys.length = 0;
}

// The game has ended: it waits for nothing any more.
export function gameEnded() {
  state.wait = null;
  state.playing = false;
  tell(null);
}

// The next key (null: the page is going away), or undefined after ms milliseconds (ms < 0: no
// limit); what the game waits for meanwhile.
export function nextKey(ms, wait, playing) {
  if (state.wait !== wait || state.playing !== playing) {
    state.wait = wait;
    state.playing = playing;
    tell(null);
  }
  return new Promise((resolve) => {
    let timer = null;
    waiterTimed = ms >= 0;
    waiter = (e) => {
      if (timer !== null) clearTimeout(timer);
      resolve(e);
    };
    if (ms >= 0)
      timer = setTimeout(() => {
        waiter = null;
        travekon.waiting = false;
        resolve(undefined);
      }, ms);
    wake();
  });
}

// A key for the game as the keyboard gives it: its name and its place (KeyboardEvent.key and
// .code), no modifier.
export function giveKey(key, code) {
  if (travekon.done) return;
  keys.push({ key, code, shift: false, caps: false, repeat: false });
  wake();
}

// Every key goes to the game, but F11 and Alt+Enter (the page's full screen, as the window's),
// keys held with Ctrl, Alt or Meta, which stay the browser's, keys typed into the page's own
// fields and buttons (the settings, a focused control takes its RETURN and SPACE), and every key
// once the game has ended. Leaving the page ends the game as closing the window does: every
// read gives ESC, so the game reaches its end, and its trade log is written and kept.
export function listenToKeys() {
  window.addEventListener('keydown', (e) => {
    if (travekon.done || e.isComposing) return;
    if (e.key === 'F11' || (e.key === 'Enter' && e.altKey && !e.ctrlKey && !e.metaKey)) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    if (ownsKey(e)) return;
    e.preventDefault();
    keys.push({
      key: e.key,
      code: e.code,
      shift: e.shiftKey,
      caps: e.getModifierState ? e.getModifierState('CapsLock') : false,
      repeat: e.repeat,
    });
    wake();
  });
  window.addEventListener('pagehide', () => {
    quitting = true;
    wake();
  });
}

// A key the focused element of the page takes for itself: typing in a field of the settings,
// RETURN or SPACE on a button or a link, Tab moving the focus (outside the picture).
function ownsKey(e) {
  const t = e.target;
  if (!(t instanceof Element) || t === document.body || t.id === 'canvas') return false;
  if (t.closest('#settings')) return true;
  if (e.key === 'Tab') return true;
  return (e.key === 'Enter' || e.key === ' ') && (t.tagName === 'BUTTON' || t.tagName === 'A' || t.tagName === 'INPUT');
}
