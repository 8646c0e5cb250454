// Where the picture goes in the window: the 640 x 400 screen as large as the window allows,
// its shape kept, centred, black around it; and the whole scale a window opens at.
#include <algorithm>
#include <cstdint>

#include "platform/platform.h"
#include "window.h"

picture_rect fit_picture(int out_w, int out_h) {
  if (out_w <= 0 || out_h <= 0) return {0, 0, 0, 0};
  int64_t w = out_w, h = out_h;
  if (w * SCREEN_H <= h * SCREEN_W) // the width decides: bands above and below
    h = std::max<int64_t>(1, w * SCREEN_H / SCREEN_W);
  else // the height decides: bands left and right
    w = std::max<int64_t>(1, h * SCREEN_W / SCREEN_H);
  return {static_cast<int>((out_w - w) / 2), static_cast<int>((out_h - h) / 2), static_cast<int>(w),
          static_cast<int>(h)};
}

int opening_scale(int usable_w, int usable_h) {
  return std::max(1, std::min(usable_w / SCREEN_W, usable_h / SCREEN_H));
}
