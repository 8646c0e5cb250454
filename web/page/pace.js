// Auto-play's pace as the player's slower and faster set it: each press doubles or halves the
// time between two bars, from the game's own pace (--pace, or its default), within 25 ms and 4 s.
let steps = 0;
const LIMIT = 4;

export function slower() {
  steps = Math.min(LIMIT, steps + 1);
}

export function faster() {
  steps = Math.max(-LIMIT, steps - 1);
}

// The milliseconds between two bars of auto-play from the pace of base ms; 0: the pace's own.
export function autoPace(base) {
  if (steps === 0) return 0;
  return Math.round(Math.min(4000, Math.max(25, Math.max(base, 25) * 2 ** steps)));
}
