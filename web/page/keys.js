// The keys: every keydown goes to the game's queue, which its reads take in order.
import { travekon } from './hooks.js';
import { toggleFullscreen } from './screen.js';

const keys = [];
let waiter = null;
let waiterTimed = false; // auto-play's wait: the game goes on by itself after it
let quitting = false;

function wake() {
  if (!waiter) return;
  const w = waiter;
  if (quitting) {
    waiter = null;
    w(null);
  } else if (keys.length > 0) {
    waiter = null;
    w(keys.shift());
  }
  travekon.waiting = waiter !== null && !waiterTimed;
}

// The page is going away: every read gives null.
export const leaving = () => quitting;

// Keys pressed for the game do not reach the screens after it.
export function dropKeys() {
  keys.length = 0;
}

// The next key (null: the page is going away), or undefined after ms milliseconds (ms < 0: no
// limit).
export function nextKey(ms) {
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

// Every key goes to the game, but F11 and Alt+Enter (the page's full screen, as the window's),
// keys held with Ctrl, Alt or Meta, which stay the browser's, and every key once the game has
// ended. Leaving the page ends the game as closing the window does: every read gives ESC, so
// the game reaches its end, and its trade log is written and kept.
export function listenToKeys() {
  window.addEventListener('keydown', (e) => {
    if (travekon.done || e.isComposing) return;
    if (e.key === 'F11' || (e.key === 'Enter' && e.altKey && !e.ctrlKey && !e.metaKey)) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (e.ctrlKey || e.altKey || e.metaKey) return;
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
