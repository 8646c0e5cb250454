// The chart's stroked font: Hershey simplex strokes for ASCII 0x20..0x7E, generated at build
// time. Units: capitals stand from y = -12 to the baseline at y = 9; x from the glyph's left.
#pragma once

#include <cstdint>

struct hershey_glyph {
  int8_t left, right;    // advance = right - left
  uint16_t first, count; // points in HERSHEY_POINTS; {127, 127} lifts the pen
};

constexpr int HERSHEY_TOP = -12;
constexpr int8_t HERSHEY_PEN_UP = 127;

extern const hershey_glyph HERSHEY_GLYPHS[95];
extern const int8_t HERSHEY_POINTS[][2];
