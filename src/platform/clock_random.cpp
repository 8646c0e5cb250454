// The clock (real seconds unless a clock was given) and the game's random generator.
#include <ctime>

#include "clock.h"
#include "platform/platform.h"

static bool clock_fixed;
static int64_t clock_value;

void set_clock(int64_t seconds) {
  clock_fixed = true;
  clock_value = seconds;
}

static bool clock_read;
static int64_t first_reading;

int64_t clock_seconds() {
  if (clock_fixed) return clock_value;
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  if (!clock_read) {
    clock_read = true;
    first_reading = now;
  }
  return now;
}

// --record: the clock from its first reading on, so that a replay sees what this run saw.
int64_t freeze_clock() {
  if (!clock_fixed) {
    if (!clock_read) clock_seconds();
    set_clock(first_reading);
  }
  return clock_value;
}

static uint32_t random_state;

void seed_random(uint32_t seed) { random_state = seed; }

int random_number() {
  random_state = random_state * 22695477u + 1u; // modulo 2^32 by unsigned arithmetic
  return static_cast<int>((random_state >> 16) & 0x7FFF);
}

// Back to the real clock (tests).
void clock_unset() {
  clock_fixed = false;
  clock_read = false;
}
