// Counting pixels of the graphics plane, for the tests that look at what was drawn.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Screen pixels of one colour inside a rectangle, both edges included.
inline int count_colour(int x0, int y0, int x1, int y1, int colour) {
  int n = 0;
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) n += screen_pixel(x, y) == colour;
  return n;
}

// Screen pixels of any colour but 0 inside a rectangle, both edges included.
inline int count_lit(int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) n += screen_pixel(x, y) != 0;
  return n;
}
