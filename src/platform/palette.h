// The screen's 16 colours, the PC-9801's: what a backend shows and a screenshot writes.
#pragma once

#include <cstdint>

struct palette_rgb {
  uint8_t r, g, b;
};
extern const palette_rgb PALETTE[16]; // 0..255 per channel (0..15 x 17)
