// The text screen's glyphs apart from the game's program (glyphs.bin): those only a stock's
// name or a player's text can show, 16 rows of 2 bytes each. The page fetches them once the
// first screen is up; a screen that needs one before they are in waits for them
// (Module.glyphsApart, from the game).
import { travekon } from './hooks.js';
import { pageText } from './lang.js';
import { say } from './status.js';

let glyphs = null;

export function fetchGlyphs() {
  if (glyphs === null) {
    glyphs = fetch('glyphs.bin').then(async (r) => {
      if (!r.ok) throw new Error('glyphs.bin: ' + r.status + ' ' + r.statusText);
      return new Uint8Array(await r.arrayBuffer());
    });
    glyphs.catch(() => {}); // said when the game asks for them
  }
  return glyphs;
}

// The glyphs, or null when they cannot be had (said on the status line); the game's next
// screen asks again, and the page fetches them anew.
export async function glyphsApart() {
  travekon.glyphsAsked++;
  try {
    return await fetchGlyphs();
  } catch (e) {
    glyphs = null;
    say(pageText('noGlyphs', e.message));
    return null;
  }
}
