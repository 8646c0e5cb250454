// Inside the platform: the console's own, for the screen's start and for read_line.
#pragma once

#include <string>

void console_reset();              // cursor home, no half-read sequence
void console_backspace(int cells); // read_line's echo of a deleted character

// Where the console stands (its cursor, a sequence or a character half read): what the keys'
// screen puts back with the planes.
struct console_state {
  int row, col;
  int esc;
  std::string esc_params;
  int pending_lead;
};
console_state console_save();
void console_restore(const console_state &s);
