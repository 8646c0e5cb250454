// The game's key table: each key-script name, the key number it stands for and the characters
// the key gives. Every backend turns its own keys into these numbers; key scripts are written
// in these names.
#pragma once

#include <cstdint>

#include "platform/keys.h"

struct key_number_row {
  const char *name;     // key-script token
  key_number number;    // PC-98 key number (high byte of the code)
  uint8_t ch, shift_ch; // character without and with Shift
};

extern const key_number_row KEY_NUMBERS[];
extern const int KEY_NUMBER_ROWS;
