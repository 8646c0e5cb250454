// A capture of the window against the screen it should show: the 640 x 400 picture filling
// its place with hard pixel edges, black around it. Shared by the window tests.
#pragma once

#include <cstdint>
#include <string>

struct picture_place {
  int x, y, w, h;
};

// "" when the capture (width x height of 0xRRGGBB) shows screen (640 x 400 of 0xRRGGBB) at the
// place: every pixel outside it black; every screen pixel's colour at the window pixel under
// its centre; and every window pixel inside of the colour of one of the screen pixels it
// covers (never a blend of them). Else what is wrong, with the first place of each fault.
inline std::string picture_mismatch(const uint32_t *window, int width, int height, const uint32_t *screen,
                                    picture_place at) {
  const int64_t SW = 640, SH = 400;
  if (at.x < 0 || at.y < 0 || at.w < SW || at.h < SH || at.x + at.w > width || at.y + at.h > height)
    return "the place " + std::to_string(at.w) + "x" + std::to_string(at.h) + "+" + std::to_string(at.x) +
           "+" + std::to_string(at.y) + " is not inside the " + std::to_string(width) + "x" +
           std::to_string(height) + " capture";
  auto px = [&](int64_t x, int64_t y) { return window[y * width + x]; };
  long outside = 0, misplaced = 0, blended = 0;
  std::string first;
  auto note = [&](long &count, const char *what, int64_t x, int64_t y) {
    if (count++ == 0)
      first += std::string(" first ") + what + " at window pixel " + std::to_string(x) + "," +
               std::to_string(y) + ";";
  };
  for (int64_t y = 0; y < height; y++)
    for (int64_t x = 0; x < width; x++) {
      bool inside = x >= at.x && y >= at.y && x < at.x + at.w && y < at.y + at.h;
      if (!inside) {
        if (px(x, y) != 0) note(outside, "lit pixel outside the picture", x, y);
        continue;
      }
      // the screen pixels this window pixel covers, and whether it has one of their colours
      int64_t ix = x - at.x, iy = y - at.y;
      int64_t x0 = ix * SW / at.w, x1 = ((ix + 1) * SW - 1) / at.w;
      int64_t y0 = iy * SH / at.h, y1 = ((iy + 1) * SH - 1) / at.h;
      bool one_of = false;
      for (int64_t sy = y0; sy <= y1 && !one_of; sy++)
        for (int64_t sx = x0; sx <= x1 && !one_of; sx++) one_of = px(x, y) == screen[sy * SW + sx];
      if (!one_of) note(blended, "colour of no screen pixel under it", x, y);
    }
  for (int64_t sy = 0; sy < SH; sy++)
    for (int64_t sx = 0; sx < SW; sx++) {
      int64_t x = at.x + (2 * sx + 1) * at.w / (2 * SW), y = at.y + (2 * sy + 1) * at.h / (2 * SH);
      if (px(x, y) != screen[sy * SW + sx]) note(misplaced, "screen pixel not under its centre", x, y);
    }
  if (outside + misplaced + blended == 0) return "";
  return std::to_string(outside) + " lit pixels outside the picture, " + std::to_string(misplaced) +
         " screen pixels not under their centres, " + std::to_string(blended) +
         " window pixels of other colours;" + first;
}
