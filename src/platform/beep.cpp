// The beeper: counted for the tests, sounded by the backend.
#include "backend.h"

static int beeps;

void beep() {
  beeps++;
  current_backend()->sound_beep();
}

int beep_count() { return beeps; }
