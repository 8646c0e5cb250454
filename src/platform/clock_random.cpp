// The clock (real seconds unless a clock was given) and the game's random generator.
#include <ctime>

#include "platform/platform.h"

static bool clock_fixed;
static int64_t clock_value;

void set_clock(int64_t seconds)
{
    clock_fixed = true;
    clock_value = seconds;
}

int64_t clock_seconds()
{
    if (clock_fixed)
        return clock_value;
    return static_cast<int64_t>(std::time(nullptr));
}

static uint32_t random_state;

void seed_random(uint32_t seed) { random_state = seed; }

int random_number()
{
    random_state = random_state * 22695477u + 1u;   // modulo 2^32 by unsigned arithmetic
    return static_cast<int>((random_state >> 16) & 0x7FFF);
}

// Back to the real clock (tests).
void clock_unset() { clock_fixed = false; }
