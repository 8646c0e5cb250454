// What the game calls in the page (Module.page): the browser backend's side of the screen, the
// keys, the pauses, the beep, the kept files and the parts of the data set the game reads.
import { beep } from './beep.js';
import { fetchParts, hasParts, wholeFile } from './data.js';
import { travekon } from './hooks.js';
import { fetchGlyphs } from './glyphs.js';
import { keep } from './kept.js';
import { keepOffline } from './offline.js';
import { dropKeys, leaving, nextKey } from './keys.js';
import { showPicture, showing } from './screen.js';
import { mirror } from './said.js';
import { autoPace } from './pace.js';
import { render } from './terminal.js';

export const page = {
  open(title) {
    document.title = title;
    showing('canvas');
  },
  // graphics closed: the canvas shows the text screen (the log, the results) until shut
  close() {
    dropKeys();
    render();
  },
  shut() {
    render();
    showing('terminal');
  },
  show(rgba) {
    showPicture(rgba);
    if (travekon.firstScreen === null) {
      travekon.firstScreen = performance.now();
      fetchGlyphs(); // after the first screen, which needs none of them
      keepOffline();
    }
  },
  // The next key (null: the page is going away), or undefined after ms milliseconds (ms < 0:
  // no limit); wait: what the game waits for ('command', 'any' key, a 'line', 'results', the
  // 'review'), playing: auto-play is on.
  nextKey(ms, wait, playing) {
    render();
    return nextKey(ms, wait, playing);
  },
  autoPace,
  // ms milliseconds, or a turn of the page's events (0), then the game goes on
  pause(ms) {
    if (leaving()) return Promise.resolve();
    render();
    return new Promise((resolve) => {
      if (ms > 0) {
        setTimeout(resolve, ms);
        return;
      }
      const c = new MessageChannel();
      c.port1.onmessage = () => resolve();
      c.port2.postMessage(0);
    });
  },
  // the text screen's 25 rows as the picture shows them
  text: mirror,
  beep,
  keep,
  // the parts of the sample's files the game reads next (lines of "OFFSET SIZE PATH")
  hasParts,
  fetchParts,
  wholeFile,
};
