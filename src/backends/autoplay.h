// The pace and the auto-play of the backends that show the game to a player (the window and
// the page): the same keys and times in both.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/backend.h"

constexpr int SCRIPT_PACE_MS = 100; // before each key of a key script, unless --pace says
constexpr int AUTO_PACE_MS = 300;   // between the bars of auto-play, unless --pace says

// --pace, or the fallback when it was not given.
inline int pace(int fallback) { return window_pace_ms >= 0 ? window_pace_ms : fallback; }

// Auto-play: a or A (keys the game does not use), where the game waits for its next command,
// starts it or stops it; then a RETURN reaches the game every pace; any other key stops it and
// is taken as usual, and a key the game has not at all (an arrow up) only stops it. Times are
// the backend's milliseconds.
struct autoplay {
  bool on = false;
  double next_step = 0; // when the next bar comes
  int step_ms = 0;      // the time between two bars, where the player set it (the page's slower
                        // and faster); 0: the pace's

  // A key read at now: false when it was auto-play's own, true when it goes to the game.
  bool key(uint16_t k, bool command, double now) {
    if (command && (k == KEY_a || k == KEY_A)) {
      on = !on;
      next_step = now;
      return false;
    }
    on = false;
    return true;
  }

  // A key of the keyboard that gives the game no code: it stops auto-play and does nothing else.
  void other_key() { on = false; }

  // True when the next bar is due at now (a RETURN for the game), and the one after set.
  bool due(double now) {
    if (!on || now < next_step) return false;
    next_step = std::max(next_step + (step_ms > 0 ? step_ms : pace(AUTO_PACE_MS)), now);
    return true;
  }
};
