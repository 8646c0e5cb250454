// Inside the platform: the clock held for --record, and let go again.
#pragma once

#include <cstdint>

int64_t freeze_clock(); // the clock stays at its first reading
void clock_unset();     // the real clock again (tests)
