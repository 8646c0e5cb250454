// Inside the platform: how drawing paints the graphics plane. The drawing operations of
// platform.h (draw.cpp) and the stroked font (stroked_font.cpp) share these.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/platform.h"

// drawing reset done by graphics_start
void reset_drawing_state();

// Where drawing may paint: the screen, or while a pass is kept to boxes, the box being drawn.
struct paint_box {
  int left, top, right, bottom; // screen pixels, both edges included
  bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  bool holds(const paint_box &b) const {
    return b.left >= left && b.right <= right && b.top >= top && b.bottom <= bottom;
  }
  bool meets(const paint_box &b) const {
    return b.right >= left && b.left <= right && b.bottom >= top && b.top <= bottom;
  }
};
constexpr paint_box SCREEN_BOX{0, 0, SCREEN_W - 1, SCREEN_H - 1};
extern paint_box paint_area;
// One drawing operation that paints at most the screen pixels of extent: draw(what) once, or
// once in each box of the pass that extent meets (paint_area set to it); one outside a pass
// counts as a change of the screen.
void in_each_box(const paint_box &extent, void (*draw)(const void *), const void *what);

// Bresenham from the first point to the second, both ends included: plot(x, y, i) for the
// i-th point from the first.
template <typename Plot>
void bresenham(int x1, int y1, int x2, int y2, Plot plot) {
  int dx = x2 > x1 ? x2 - x1 : x1 - x2, dy = y2 > y1 ? y1 - y2 : y2 - y1;
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (unsigned i = 0;; i++) {
    plot(x1, y1, i);
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

// A line in screen pixels: pattern bit i (from bit 0, over again every 16 pixels) decides the
// i-th pixel from the first, whether or not it falls on the screen; only the screen is drawn.
// plot_line_abs is the plain point-by-point drawing; line_abs gives the same pixels, writing
// rows and columns directly.
void plot_line_abs(int x1, int y1, int x2, int y2, uint8_t color, uint16_t pattern);
void line_abs(int x1, int y1, int x2, int y2, uint8_t color, uint16_t pattern);

// w > 0 pixels of one colour from p on, written in place: the bars of the chart are a few
// pixels wide, too few to pay for a call per row.
inline void fill_run(uint8_t *p, int w, uint8_t color) {
  if (w >= 32) { // an erase box's row: the library's wide stores
    std::memset(p, color, static_cast<size_t>(w));
    return;
  }
  uint64_t v8 = 0x0101010101010101ull * color;
  if (w >= 8) {
    uint8_t *last = p + w - 8;
    for (; p < last; p += 8) std::memcpy(p, &v8, 8);
    std::memcpy(last, &v8, 8);
  } else if (w >= 4) {
    uint32_t v4 = static_cast<uint32_t>(v8);
    std::memcpy(p, &v4, 4);
    std::memcpy(p + w - 4, &v4, 4);
  } else {
    p[0] = p[w - 1] = p[w / 2] = color;
  }
}

// rows x w pixels of one colour from p on, row after row of the screen; the width's case is
// chosen once for all the rows.
inline void fill_rows(uint8_t *p, int w, int rows, uint8_t color) {
  if (w >= 4 && w <= 8) { // candles and volume bars up to width 8
    uint32_t v4 = 0x01010101u * color;
    for (int y = 1;; y++) {
      std::memcpy(p, &v4, 4);
      std::memcpy(p + w - 4, &v4, 4);
      if (y == rows) break; // no step past the last row
      p += SCREEN_W;
    }
    return;
  }
  for (int y = 1;; y++) {
    fill_run(p, w, color);
    if (y == rows) break;
    p += SCREEN_W;
  }
}

// The text the plain way, stroke by stroke, with its top-left corner at screen (ox, oy), inside
// the paint area; outtextxy gives the same pixels from glyphs and texts kept once drawn.
void stroke_text(int ox, int oy, const char *text, int size, uint8_t color);

// for the stroked font: the text size of settextstyle, and where and in which colour text goes
extern int text_size_now;
void text_origin(int x, int y, int *sx, int *sy, uint8_t *color);
