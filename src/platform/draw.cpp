// The drawing operations and the state they keep. Coordinates are the game's signed 16-bit
// pixels relative to the viewport; clipping to the viewport is always off, and only the
// 640 x 400 screen bounds what is drawn.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform_internal.h"

struct drawing_state {
  int vp_left, vp_top; // viewport origin in screen pixels
  uint8_t color;
  uint16_t line_pattern; // bit 0 for the first pixel of a line
  uint8_t fill_color;
  int text_size;
  int cur_x, cur_y; // current position, viewport coordinates
};

static drawing_state st;
int text_size_now = 4; // read by the stroked font

static int c16(int v) { return static_cast<int16_t>(v); } // the game's coordinates are 16-bit

void reset_drawing_state() {
  st = drawing_state{0, 0, 15, 0xFFFF, 15, 4, 0, 0};
  text_size_now = 4;
}

static inline void plot(int x, int y, uint8_t color) {
  if (x >= 0 && x < SCREEN_W && y >= 0 && y < SCREEN_H) gfx_plane[y][x] = color;
}

void plot_line_abs(int x1, int y1, int x2, int y2, uint8_t color, uint16_t pattern) {
  bresenham(x1, y1, x2, y2, [&](int x, int y, unsigned i) {
    if (pattern & (1u << (i & 15))) plot(x, y, color);
  });
}

// A row (vertical false) or a column of the screen at fixed, from a1 to a2 along it: point i
// is at a1 + i * step, and only those on the screen are written.
static void straight_line(bool vertical, int fixed, int a1, int a2, uint8_t color, uint16_t pattern) {
  int across = vertical ? SCREEN_W : SCREEN_H, along = vertical ? SCREEN_H : SCREEN_W;
  if (fixed < 0 || fixed >= across) return;
  int step = a1 <= a2 ? 1 : -1;
  int last = a1 <= a2 ? a2 - a1 : a1 - a2;
  int lo = step > 0 ? std::max(0, -a1) : std::max(0, a1 - (along - 1));
  int hi = step > 0 ? std::min(last, along - 1 - a1) : std::min(last, a1);
  if (lo > hi) return;
  // Points lo .. hi lie on the screen: from the one at lo on, stride pixels apart.
  int stride = (vertical ? SCREEN_W : 1) * step;
  uint8_t *p = vertical ? &gfx_plane[a1 + step * lo][fixed] : &gfx_plane[fixed][a1 + step * lo];
  if (pattern == 0xFFFF) {
    if (!vertical) {
      fill_run(step > 0 ? p : p - (hi - lo), hi - lo + 1, color);
      return;
    }
    for (int i = lo; i < hi; i++, p += stride) *p = color;
    *p = color; // the last, without a step past it
    return;
  }
  // Only the points whose pattern bit is set: for each of the set bits b, the points
  // i = b, b + 16, b + 32, ... from the first such point at or after lo.
  for (int b = 0; b < 16; b++) {
    if (!(pattern & (1u << b))) continue;
    int i = lo + ((b - lo) & 15);
    if (i > hi) continue;
    uint8_t *q = p + (i - lo) * stride;
    for (;;) {
      *q = color;
      if (i + 16 > hi) break; // no step past the last point
      i += 16;
      q += 16 * stride;
    }
  }
}

// Bresenham as plot_line_abs, for a line wholly on the screen: no test of the screen's edges,
// and the pixel reached by steps along the rows and columns.
template <bool SOLID>
static void line_on_screen(int x1, int y1, int x2, int y2, uint8_t color, uint16_t pattern) {
  uint8_t *p = &gfx_plane[y1][x1];
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? SCREEN_W : -SCREEN_W;
  int err = dx + dy;
  int left = dx > -dy ? dx : -dy; // points after the first
  for (unsigned i = 0;; i++) {
    if (SOLID || (pattern & (1u << (i & 15)))) *p = color;
    if (left-- == 0) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      p += sx;
    }
    if (e2 <= dx) {
      err += dx;
      p += sy;
    }
  }
}

void line_abs(int x1, int y1, int x2, int y2, uint8_t color, uint16_t pattern) {
  if (y1 == y2)
    straight_line(false, y1, x1, x2, color, pattern);
  else if (x1 == x2)
    straight_line(true, x1, y1, y2, color, pattern);
  else if (std::min(x1, x2) >= 0 && std::max(x1, x2) < SCREEN_W && std::min(y1, y2) >= 0 &&
           std::max(y1, y2) < SCREEN_H)
    pattern == 0xFFFF ? line_on_screen<true>(x1, y1, x2, y2, color, pattern)
                      : line_on_screen<false>(x1, y1, x2, y2, color, pattern);
  else
    plot_line_abs(x1, y1, x2, y2, color, pattern);
}

static void draw_line(int x1, int y1, int x2, int y2) {
  line_abs(st.vp_left + c16(x1), st.vp_top + c16(y1), st.vp_left + c16(x2), st.vp_top + c16(y2), st.color,
           st.line_pattern);
}

void cleardevice() {
  std::memset(gfx_plane, 0, sizeof gfx_plane);
  st.cur_x = st.cur_y = 0;
}

void setviewport(int left, int top, int right, int bottom, int clip) {
  (void)right; // clipping is never on, so the far corner does not matter
  (void)bottom;
  (void)clip;
  st.vp_left = c16(left);
  st.vp_top = c16(top);
  st.cur_x = st.cur_y = 0;
}

void setcolor(int color) { st.color = static_cast<uint8_t>(color & 15); }

void setlinestyle(int style, uint16_t pattern, int thickness) {
  (void)thickness; // always one pixel
  st.line_pattern = style == LINE_USER ? pattern : 0xFFFF;
}

void setfillstyle(int pattern, int color) {
  (void)pattern; // always solid
  st.fill_color = static_cast<uint8_t>(color & 15);
}

void bar(int x1, int y1, int x2, int y2) {
  int l = st.vp_left + std::min(c16(x1), c16(x2)), r = st.vp_left + std::max(c16(x1), c16(x2));
  int t = st.vp_top + std::min(c16(y1), c16(y2)), b = st.vp_top + std::max(c16(y1), c16(y2));
  l = std::max(l, 0);
  t = std::max(t, 0);
  r = std::min(r, SCREEN_W - 1);
  b = std::min(b, SCREEN_H - 1);
  if (l <= r && t <= b) fill_rows(&gfx_plane[t][l], r - l + 1, b - t + 1, st.fill_color);
}

// Edges top, bottom, left, right, each with the pattern from its own start.
void rectangle(int left, int top, int right, int bottom) {
  draw_line(left, top, right, top);
  draw_line(left, bottom, right, bottom);
  draw_line(left, top, left, bottom);
  draw_line(right, top, right, bottom);
}

void line(int x1, int y1, int x2, int y2) { draw_line(x1, y1, x2, y2); }

void moveto(int x, int y) {
  st.cur_x = c16(x);
  st.cur_y = c16(y);
}

void lineto(int x, int y) {
  draw_line(st.cur_x, st.cur_y, x, y);
  moveto(x, y);
}

void settextstyle(int font, int direction, int size) {
  (void)font; // one font, always horizontal
  (void)direction;
  st.text_size = std::clamp(size, 1, 10);
  text_size_now = st.text_size;
}

// For the stroked font: where and in which colour text goes.
void text_origin(int x, int y, int *sx, int *sy, uint8_t *color) {
  *sx = st.vp_left + c16(x);
  *sy = st.vp_top + c16(y);
  *color = st.color;
}
