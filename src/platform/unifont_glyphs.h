// The text plane's glyphs: GNU Unifont's 8x16 and 16x16 forms for the Shift-JIS codes, generated
// at build time (tools/build/unifont_gen.cpp). Rows are top to bottom, bit 7 leftmost.
#pragma once

#include <cstdint>

extern const uint8_t UNIFONT_SINGLE_OK[256];          // 1 where the single byte has a glyph
extern const uint8_t UNIFONT_SINGLE[256][16];         // ASCII (0x5C the yen sign), half-width katakana
extern const uint16_t UNIFONT_DOUBLE_INDEX[60 * 188]; // lead index * 188 + trail index; 0: none
extern const uint8_t UNIFONT_DOUBLE[][32];            // 16 rows of 2 bytes
