// read_key, read_char and read_line over whichever key source runs: a key script, else the
// backend (the window's keys; nothing but ESC when headless).
#include <csignal>

#include "backend.h"
#include "console.h"
#include "key_help.h"
#include "key_script.h"
#include "quit.h"
#include "sjis.h"

volatile int quit_requested;
volatile sig_atomic_t signals_heard;

void request_quit() {
  if (quit_requested == QUIT_NONE) quit_requested = QUIT_WINDOW;
}

int quit_request() { return quit_requested; }

void quit_reset() { quit_requested = QUIT_NONE; }

// A key script fed by a pipe may keep the game waiting: the window stays drawn and answers
// its close button meanwhile (without the pace, which is for the keys themselves).
static void show_while_waiting() { current_backend()->present(); }

// The key that takes the keys' screen away: the next of the script, or of the backend.
static uint16_t closing_key() {
  if (quit_requested) return KEY_ESC;
  if (key_script_active) {
    current_backend()->show();
    return script_next_key(show_while_waiting);
  }
  return current_backend()->wait_key(key_wait::any_key);
}

// command: the game loop's read of its next command; the window's auto-play answers only that,
// and only there h, H (from the window or the page) and KEYS (from a script) show the keys.
static uint16_t next_key(key_wait wait) {
  bool command = wait == key_wait::command;
  for (;;) {
    uint16_t code;
    bool help = false;
    bool help_here = command && key_help_given();
    if (quit_requested) {
      code = KEY_ESC;
    } else if (key_script_active) {
      current_backend()->show();
      code = script_next_key(show_while_waiting, help_here ? &help : nullptr);
    } else {
      code = current_backend()->wait_key(wait);
      help = help_here && (code == KEY_h || code == KEY_H);
    }
    if (quit_requested) code = KEY_ESC; // a close or a signal while waiting
    if (help && !quit_requested) {
      show_key_help(closing_key); // neither of its keys is the game's: none is recorded
      continue;
    }
    record_key(code);
    return code;
  }
}

uint16_t read_key() { return next_key(key_wait::command); }

int read_char(key_wait wait) { return next_key(wait) & 0xFF; }

uint16_t read_screen_key(key_wait wait) { return next_key(wait); }

// Enter ends the line, Backspace takes back one character, ESC (and so a closed window, a
// signal or the end of a key script) gives an empty line. Keys beyond the capacity are
// ignored; the buffer always ends with a NUL inside it.
bool read_line(char *buf, int capacity) {
  if (!buf || capacity <= 0) return false;
  bool entered = false;
  int n = 0;
  int held = -1; // a key read as a second byte that was not one
  for (;;) {
    uint16_t k = held >= 0 ? static_cast<uint16_t>(held) : next_key(key_wait::line);
    held = -1;
    uint8_t c = static_cast<uint8_t>(k & 0xFF);
    if (k == KEY_ESC || quit_requested) {
      n = 0;
      break;
    }
    if (c == '\r') {
      entered = true;
      break;
    }
    if (c == '\b') {
      if (n == 0) continue;
      int last = 0, i = 0; // start of the last character
      while (i < n) {
        last = i;
        i += sjis_lead(static_cast<uint8_t>(buf[i])) && i + 1 < n ? 2 : 1;
      }
      console_backspace(n - last);
      n = last;
      continue;
    }
    if (c < 0x20 || c == 0x7F) continue; // function keys and other controls
    if (sjis_lead(c)) {                  // a double-byte character: both halves or nothing
      uint16_t t = next_key(key_wait::line);
      uint8_t tc = static_cast<uint8_t>(t & 0xFF);
      if (t == KEY_ESC || quit_requested) {
        n = 0;
        break;
      }
      if (!sjis_trail(tc)) {
        held = t; // not a character after all: the key counts alone
        continue;
      }
      if (n + 2 > capacity - 1) continue;
      buf[n++] = static_cast<char>(c);
      buf[n++] = static_cast<char>(tc);
      console_write(buf + n - 2, 2);
      continue;
    }
    if (n + 1 > capacity - 1) continue;
    buf[n++] = static_cast<char>(c);
    console_write(buf + n - 1, 1);
  }
  buf[n] = '\0';
  console_write("\n", 1);
  return entered;
}
