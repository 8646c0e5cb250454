// The one key table: a modern key, its key-script name and the PC-98 key code it stands for.
#pragma once

#include <cstdint>

struct key_row {
  const char *name;     // key-script token
  int sdl_key;          // SDL keycode of the window
  uint8_t number;       // PC-98 key number (high byte of the code)
  uint8_t ch, shift_ch; // character without and with Shift
};

extern const key_row KEY_TABLE[];
extern const int KEY_TABLE_ROWS;

uint16_t key_code_of_char(uint8_t c); // a printable character as its key
