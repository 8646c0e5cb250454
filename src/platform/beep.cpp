// The beeper: counted for the tests, sounded by the backend.
#include "platform_internal.h"

static int beeps;

void beep() {
  beeps++;
  current_backend()->sound_beep();
}

int beep_count() { return beeps; }
