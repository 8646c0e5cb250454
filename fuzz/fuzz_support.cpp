// What the fuzzed code calls outside the files built here. A fuzz target never means to reach
// the game's fatal end: each target leaves out the inputs that end the run by design, so
// reaching it is a finding and stops with the message.
#include "platform/platform.h"
#include "platform_internal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

[[noreturn]] void fatal_exit(const char *message, int) {
  fprintf(stderr, "fatal end reached: %s", message);
  abort();
}

[[noreturn]] void fatal_printf(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  fprintf(stderr, "fatal end reached: ");
  vfprintf(stderr, fmt, ap);
  va_end(ap);
  abort();
}

// SHOT= and TEXT= of a key script: nothing is drawn while fuzzing, so nothing is written.
bool write_screenshot(const char *) { return true; }
bool write_text_dump(const char *) { return true; }

// The Shift-JIS byte classes of the text screen (screen.cpp, which brings the whole screen).
bool sjis_lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool sjis_trail(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
