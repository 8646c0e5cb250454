// The text plane's glyphs: GNU Unifont's 8x16 and 16x16 forms for the Shift-JIS codes, generated
// at build time (tools/build/unifont_gen.cpp). Rows are top to bottom, bit 7 leftmost.
#pragma once

#include <cstdint>

extern const uint8_t UNIFONT_SINGLE_OK[256];          // 1 where the single byte has a glyph
extern const uint8_t UNIFONT_SINGLE[256][16];         // ASCII (0x5C the yen sign), half-width katakana
extern const uint16_t UNIFONT_DOUBLE_INDEX[60 * 188]; // lead index * 188 + trail index: the slot; 0: none
// The slots below UNIFONT_APART_SLOT are the glyphs of the game's own texts, in UNIFONT_DOUBLE;
// the rest (what only a stock's name or a player's text shows) are UNIFONT_APART, from that
// slot on: linked in natively, fetched by the page (UNIFONT_APART_BYTES, whose FNV-1a is
// UNIFONT_APART_DIGEST).
extern const uint16_t UNIFONT_APART_SLOT;
extern const uint32_t UNIFONT_APART_BYTES;
extern const uint32_t UNIFONT_APART_DIGEST;
extern const uint8_t UNIFONT_DOUBLE[][32]; // 16 rows of 2 bytes
extern const uint8_t UNIFONT_APART[][32];
