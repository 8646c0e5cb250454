// What the fuzzed code calls outside the files built here. A fuzz target never means to reach
// the game's fatal end by surprise: the game's end throws fatal_end with the message, which a
// target that expects a refusal checks and every other one leaves uncaught, a finding.
#include "platform/platform.h"
#include "platform_internal.h"

#include "fuzz_support.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

[[noreturn]] void fatal_exit(const char *message, int) { throw fatal_end(message ? message : ""); }

[[noreturn]] void fatal_printf(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  char buf[1024];
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  fatal_exit(buf);
}

// SHOT= and TEXT= of a key script: nothing is drawn while fuzzing, so nothing is written.
bool write_screenshot(const char *) { return true; }
bool write_text_dump(const char *) { return true; }

// The Shift-JIS byte classes of the text screen (screen.cpp, which brings the whole screen).
bool sjis_lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool sjis_trail(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
