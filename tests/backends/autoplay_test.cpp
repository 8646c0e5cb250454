// Auto-play of the window and the page on a clock the test holds: the times are the backend's
// milliseconds, given to each call.
#include <gtest/gtest.h>

#include "backends/autoplay.h"
#include "platform/platform.h"

namespace {

// One moment: a key read (what key() says: true when it goes to the game), or with key 0 the
// question whether a bar is due (what due() says).
struct moment {
  double now;
  uint16_t key;
  bool command; // the game waits for its next command
  bool answer;
};

void play_through(const char *what, int pace_ms, const std::vector<moment> &moments) {
  SCOPED_TRACE(what);
  set_window_options(0, pace_ms);
  autoplay play;
  for (const moment &m : moments) {
    bool answer = m.key ? play.key(m.key, m.command, m.now) : play.due(m.now);
    EXPECT_EQ(answer, m.answer) << (m.key ? "key " : "due ") << std::hex << m.key << std::dec << " at "
                                << m.now;
  }
  set_window_options(0, -1);
}

TEST(autoplay, steps_a_bar_every_pace_until_a_key_stops_it) {
  play_through("--pace=100", 100,
               {
                   {0, 0, true, false},          // off: nothing is due
                   {1000, KEY_a, true, false},   // a starts it and is auto-play's own
                   {1000, 0, true, true},        // the first bar at once
                   {1099, 0, true, false},       // the next a pace later
                   {1100, 0, true, true},        //
                   {1350, 0, true, true},        // late by more than a pace: this bar and one more at once,
                   {1350, 0, true, true},        // never all the missed ones,
                   {1350, 0, true, false},       //
                   {1449, 0, true, false},       // and the pace counts from then
                   {1450, 0, true, true},        //
                   {1460, KEY_F1, true, true},   // any other key stops it and goes to the game
                   {1550, 0, true, false},       //
                   {100000, 0, true, false},     // for good
                   {200000, KEY_A, true, false}, // A as well as a
                   {200000, 0, true, true},      //
                   {200010, KEY_a, true, false}, // and a again stops it, its own again
                   {300000, 0, true, false},     //
                   {400000, KEY_a, false, true}, // at a notice or a line a is the game's key
                   {400000, 0, true, false},     //
               });
}

TEST(autoplay, without_pace_a_bar_comes_every_300_ms) {
  play_through("no --pace", -1,
               {
                   {0, KEY_A, true, false},
                   {0, 0, true, true},
                   {299, 0, true, false},
                   {300, 0, true, true},
                   {599, 0, true, false},
                   {600, 0, true, true},
                   {601, KEY_SPACE, true, true},
                   {5000, 0, true, false},
               });
}

} // namespace
