// What the fuzzed code calls outside the files built here. A fuzz target never means to reach
// the game's fatal end by surprise: the game's end throws fatal_end with the message, which a
// target that expects a refusal checks and every other one leaves uncaught, a finding.
#include "platform/backend.h"
#include "platform/console.h"
#include "platform/key_help.h"
#include "platform/platform.h"
#include "platform/sjis.h"

#include "fuzz_support.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

[[noreturn]] void fatal_exit(const char *message, int, const char *) {
  throw fatal_end(message ? message : "");
}

[[noreturn]] void fatal_printf(const char *fmt, ...) {
  va_list ap, again;
  va_start(ap, fmt);
  va_copy(again, ap);
  int n = vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string message(n > 0 ? size_t(n) + 1 : 1, '\0'); // whole, as the game's: a word may be long
  vsnprintf(message.data(), message.size(), fmt, again);
  va_end(again);
  message.resize(n > 0 ? size_t(n) : 0);
  fatal_exit(message.c_str());
}

// SHOT= and TEXT= of a key script: nothing is drawn while fuzzing, so nothing is written.
bool write_screenshot(const char *) { return true; }
bool write_text_dump(const char *) { return true; }

// The text console: formatted (so every argument is taken as the format says) and let go.
void console_printf(const char *fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
}
void console_write(const char *, size_t) {}
void console_write_kept(const char *, size_t) {}
void console_backspace(int) {}
void screen_write(const char *) {}

// No screen to show the keys' box on: h and KEYS are keys like any other, as without lines.
void set_key_help(key_help_lines) {}
bool key_help_given() { return false; }
void show_key_help(uint16_t (*)()) {}

// No screen: the keys come from a key script only.
namespace {
struct no_screen : quiet_backend {};
} // namespace

backend *current_backend() {
  static no_screen b;
  return &b;
}

void keep_file(const char *) {} // a file on disk is kept as it is

// The files on disk are whole.
bool need_file_parts(const file_part *, size_t) { return true; }
bool file_at_hand(const char *) { return true; }
