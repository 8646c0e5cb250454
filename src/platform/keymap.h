// The game's key numbers: each key-script name and the PC-98 key code it stands for. Every
// backend turns its own keys into these numbers; key scripts are written in these names.
#pragma once

#include <cstdint>

struct key_number_row {
  const char *name;     // key-script token
  uint8_t number;       // PC-98 key number (high byte of the code)
  uint8_t ch, shift_ch; // character without and with Shift
};

extern const key_number_row KEY_NUMBERS[];
extern const int KEY_NUMBER_ROWS;

uint16_t key_code_of_char(uint8_t c); // a printable character as its key
// The code of key number with or without Shift (letters: Caps Lock counts as Shift); 0 when
// no key has that number.
uint16_t key_code_of_number(uint8_t number, bool shift, bool caps_lock);
