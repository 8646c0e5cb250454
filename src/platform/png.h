// Inside the platform: the game's own PNG writer (screenshots).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/palette.h"

uint32_t crc32_update(uint32_t crc, const uint8_t *p, size_t n);     // start with 0
uint32_t adler32_update(uint32_t adler, const uint8_t *p, size_t n); // start with 1
std::vector<uint8_t> zlib_compress(const uint8_t *p, size_t n);      // a zlib stream, one fixed-code block
// A PNG of colour numbers 0..15, one byte a pixel row after row, with the first colours of palette.
std::vector<uint8_t> png_paletted_4bit(const uint8_t *pixels, int width, int height,
                                       const palette_rgb *palette, int colours);
