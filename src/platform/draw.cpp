// The drawing operations and the state they keep. Coordinates are the game's signed 16-bit
// pixels relative to the viewport; clipping to the viewport is always off, and only the
// 640 x 400 screen bounds what is drawn.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "drawing.h"
#include "planes.h"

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

paint_box paint_area = SCREEN_BOX;

// The pass of the moment: the boxes it is kept to (none: everywhere), and the count of
// changes to the screen made outside passes.
static paint_box pass_boxes[MAX_PASS_BOXES];
static int pass_box_count;
static bool pass_is_open;
static uint32_t changes;

void pass_open(const int (*boxes)[4], int count) {
  pass_is_open = true;
  pass_box_count = 0;
  for (int b = 0; b < count && b < MAX_PASS_BOXES; b++) {
    paint_box k{std::max(boxes[b][0], 0), std::max(boxes[b][1], 0), std::min(boxes[b][2], SCREEN_W - 1),
                std::min(boxes[b][3], SCREEN_H - 1)};
    if (k.left <= k.right && k.top <= k.bottom) pass_boxes[pass_box_count++] = k;
  }
  // Boxes that all lie off the screen leave nothing to draw: one empty box says so.
  if (count > 0 && pass_box_count == 0) pass_boxes[pass_box_count++] = paint_box{0, 0, -1, -1};
}

void pass_close() {
  pass_is_open = false;
  pass_box_count = 0;
}

uint32_t screen_changes() { return changes; }

int reach_boxes(int (*boxes)[4]) {
  for (int k = 0; k < pass_box_count; k++) {
    const paint_box &b = pass_boxes[k];
    boxes[k][0] = b.left - st.vp_left, boxes[k][1] = b.top - st.vp_top;
    boxes[k][2] = b.right - st.vp_left, boxes[k][3] = b.bottom - st.vp_top;
  }
  return pass_box_count;
}

bool drawing_reaches(int x1, int y1, int x2, int y2) {
  if (pass_box_count == 0) return true;
  const paint_box at{st.vp_left + std::min(c16(x1), c16(x2)), st.vp_top + std::min(c16(y1), c16(y2)),
                     st.vp_left + std::max(c16(x1), c16(x2)), st.vp_top + std::max(c16(y1), c16(y2))};
  for (int k = 0; k < pass_box_count; k++)
    if (pass_boxes[k].meets(at)) return true;
  return false;
}

// Whether the graphics plane is all 0, as it is when the program starts: a clear of a clear
// plane (the start of the graphics, then the first scale) leaves its memory alone.
static bool plane_blank = true;

void plane_written() { plane_blank = false; }

// The count of a drawing operation; true when it paints everywhere, with no box to keep to.
static bool drawing_everywhere() {
  plane_blank = false;
  if (!pass_is_open) changes++;
  return pass_box_count == 0;
}

// draw() once in each box of the pass that extent meets, paint_area set to it.
template <typename Draw>
static void in_boxes(const paint_box &extent, Draw draw) {
  // Every drawing writes one colour a pixel, so drawing in a box that holds all of the
  // extent on the screen paints all that the other boxes would paint again (the data line
  // and the labels meet the newest bar's band).
  paint_box on{std::max(extent.left, 0), std::max(extent.top, 0), std::min(extent.right, SCREEN_W - 1),
               std::min(extent.bottom, SCREEN_H - 1)};
  for (int b = 0; b < pass_box_count; b++) {
    const paint_box &k = pass_boxes[b];
    if (k.holds(on)) {
      paint_area = k;
      draw();
      paint_area = SCREEN_BOX;
      return;
    }
  }
  for (int b = 0; b < pass_box_count; b++) {
    const paint_box &k = pass_boxes[b];
    if (!k.meets(extent)) continue; // nothing of it in this box
    paint_area = k;
    draw();
  }
  paint_area = SCREEN_BOX;
}

void in_each_box(const paint_box &extent, void (*draw)(const void *), const void *what) {
  if (drawing_everywhere())
    draw(what);
  else
    in_boxes(extent, [&] { draw(what); });
}

static inline void plot(int x, int y, uint8_t color) {
  if (paint_area.holds(x, y)) gfx_plane[y][x] = color;
}

void plot_line_abs(int x1, int y1, int x2, int y2, uint8_t color, uint16_t pattern) {
  bresenham(x1, y1, x2, y2, [&](int x, int y, unsigned i) {
    if (pattern & (1u << (i & 15))) plot(x, y, color);
  });
}

// A row (vertical false) or a column of the screen at fixed, from a1 to a2 along it: point i
// is at a1 + i * step, and only those inside the paint area are written.
static void straight_line(bool vertical, int fixed, int a1, int a2, uint8_t color, uint16_t pattern) {
  const paint_box &pa = paint_area;
  int across_lo = vertical ? pa.left : pa.top, across_hi = vertical ? pa.right : pa.bottom;
  int along_lo = vertical ? pa.top : pa.left, along_hi = vertical ? pa.bottom : pa.right;
  if (fixed < across_lo || fixed > across_hi) return;
  int step = a1 <= a2 ? 1 : -1;
  int last = a1 <= a2 ? a2 - a1 : a1 - a2;
  int lo = step > 0 ? std::max(0, along_lo - a1) : std::max(0, a1 - along_hi);
  int hi = step > 0 ? std::min(last, along_hi - a1) : std::min(last, a1 - along_lo);
  if (lo > hi) return;
  // Points lo .. hi lie in the area: from the one at lo on, stride pixels apart.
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
  if (hi - lo < 48) {
    // A short piece (an indicator line's level step): point by point, the bit of each.
    for (int i = lo; i <= hi; i++)
      if (pattern & (1u << (i & 15))) p[(i - lo) * stride] = color;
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

// Bresenham as plot_line_abs, for a line wholly inside the paint area: no test of its edges,
// and the pixel reached by steps along the rows and columns. Every point steps along the
// longer axis (there are as many points as it has pixels), so only the other step is decided,
// without a branch: the error's pattern along a slanting line is too irregular to guess.
template <bool SOLID, bool ALONG_ROW>
static void line_in_area(int x1, int y1, int x2, int y2, uint8_t color, uint16_t pattern) {
  uint8_t *p = &gfx_plane[y1][x1];
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? SCREEN_W : -SCREEN_W;
  int err = dx + dy;
  int left = ALONG_ROW ? dx : -dy; // points after the first
  for (unsigned i = 0;; i++) {
    if (SOLID || (pattern & (1u << (i & 15)))) *p = color;
    if (left-- == 0) break;
    int e2 = 2 * err;
    if (ALONG_ROW) {
      int step_y = -static_cast<int>(e2 <= dx);
      err += dy + (dx & step_y);
      p += sx + (sy & step_y);
    } else {
      int step_x = -static_cast<int>(e2 >= dy);
      err += dx + (dy & step_x);
      p += sy + (sx & step_x);
    }
  }
}

template <bool SOLID>
static void line_in_area(int x1, int y1, int x2, int y2, uint8_t color, uint16_t pattern) {
  if (std::abs(x2 - x1) >= std::abs(y2 - y1))
    line_in_area<SOLID, true>(x1, y1, x2, y2, color, pattern);
  else
    line_in_area<SOLID, false>(x1, y1, x2, y2, color, pattern);
}

void line_abs(int x1, int y1, int x2, int y2, uint8_t color, uint16_t pattern) {
  if (y1 == y2)
    straight_line(false, y1, x1, x2, color, pattern);
  else if (x1 == x2)
    straight_line(true, x1, y1, y2, color, pattern);
  else if (std::max(x1, x2) < paint_area.left || std::min(x1, x2) > paint_area.right ||
           std::max(y1, y2) < paint_area.top || std::min(y1, y2) > paint_area.bottom)
    return; // wholly outside
  else if (paint_area.holds(std::min(x1, x2), std::min(y1, y2)) &&
           paint_area.holds(std::max(x1, x2), std::max(y1, y2)))
    pattern == 0xFFFF ? line_in_area<true>(x1, y1, x2, y2, color, pattern)
                      : line_in_area<false>(x1, y1, x2, y2, color, pattern);
  else
    plot_line_abs(x1, y1, x2, y2, color, pattern);
}

static void draw_line(int x1, int y1, int x2, int y2) {
  int ax1 = st.vp_left + c16(x1), ay1 = st.vp_top + c16(y1), ax2 = st.vp_left + c16(x2),
      ay2 = st.vp_top + c16(y2);
  if (drawing_everywhere()) {
    line_abs(ax1, ay1, ax2, ay2, st.color, st.line_pattern);
    return;
  }
  paint_box extent{std::min(ax1, ax2), std::min(ay1, ay2), std::max(ax1, ax2), std::max(ay1, ay2)};
  in_boxes(extent, [&] { line_abs(ax1, ay1, ax2, ay2, st.color, st.line_pattern); });
}

void cleardevice() {
  changes++;
  if (!plane_blank) std::memset(gfx_plane, 0, sizeof gfx_plane);
  plane_blank = true;
  st.cur_x = st.cur_y = 0;
}

void clear_pass_boxes() {
  for (int k = 0; k < pass_box_count; k++) {
    const paint_box &b = pass_boxes[k];
    if (b.left > b.right) continue; // the empty box
    // a box inside another (the newest bar's band in a pane redrawn alone) is cleared with it
    bool inside = false;
    for (int j = 0; j < pass_box_count && !inside; j++)
      inside = j != k && pass_boxes[j].holds(b) && (j < k || !b.holds(pass_boxes[j]));
    if (inside) continue;
    if (b.left == 0 && b.right == SCREEN_W - 1)
      std::memset(gfx_plane[b.top], 0, static_cast<size_t>(b.bottom - b.top + 1) * SCREEN_W);
    else
      fill_rows(&gfx_plane[b.top][b.left], b.right - b.left + 1, b.bottom - b.top + 1, 0);
  }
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
  paint_box b{st.vp_left + std::min(c16(x1), c16(x2)), st.vp_top + std::min(c16(y1), c16(y2)),
              st.vp_left + std::max(c16(x1), c16(x2)), st.vp_top + std::max(c16(y1), c16(y2))};
  auto fill = [&] {
    int l = std::max(b.left, paint_area.left), r = std::min(b.right, paint_area.right);
    int t = std::max(b.top, paint_area.top), bottom = std::min(b.bottom, paint_area.bottom);
    if (l <= r && t <= bottom) fill_rows(&gfx_plane[t][l], r - l + 1, bottom - t + 1, st.fill_color);
  };
  if (drawing_everywhere())
    fill();
  else
    in_boxes(b, fill);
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

void polyline_to(int x, int step, const int16_t *ys, int n) {
  if (n <= 0) return;
  if (pass_box_count != 0) { // each piece clipped to the boxes in turn
    for (int k = 0; k < n; k++) lineto(x + k * step, ys[k]);
    return;
  }
  // Drawn everywhere: the pieces straight to the plane, each from where the last one ended.
  plane_blank = false;
  if (!pass_is_open) changes += static_cast<uint32_t>(n);
  int ax = st.vp_left + st.cur_x, ay = st.vp_top + st.cur_y;
  for (int k = 0; k < n; k++) {
    int bx = st.vp_left + c16(x + k * step), by = st.vp_top + c16(ys[k]);
    line_abs(ax, ay, bx, by, st.color, st.line_pattern);
    ax = bx, ay = by;
  }
  moveto(x + (n - 1) * step, ys[n - 1]);
}

// Rows top .. bottom of column x (on the screen), when there are any.
static void column_rows(int x, int top, int bottom, uint8_t colour) {
  if (top > bottom) return;
  uint8_t *p = &gfx_plane[top][x];
  for (int y = top; y < bottom; y++, p += SCREEN_W) *p = colour;
  *p = colour; // the last, without a step past it
}

bool chart_bars(int x0, int step, int half, const chart_bar *bars, int n, bool wicks) {
  // Apart, no bar paints another's pixels, and each bar's body and wick are one colour: the
  // order of the pixels does not matter, and the rows of the wick inside the body are the body's.
  if ((wicks && st.line_pattern != 0xFFFF) || half < 0 || step <= 2 * half) return false;
  if (n <= 0) return true;
  if (x0 - half < INT16_MIN || x0 + int64_t(n - 1) * step + half > INT16_MAX) return false;
  if (pass_box_count != 0) {
    // A pass kept to boxes (a pane redrawn alone): drawn only when one box holds every bar,
    // where each would be drawn in it whole.
    int top = INT_MAX, bottom = INT_MIN;
    for (int k = 0; k < n; k++) {
      const chart_bar &c = bars[k];
      top = std::min({top, int(c.body[0]), int(c.body[1])});
      bottom = std::max({bottom, int(c.body[0]), int(c.body[1])});
      if (wicks) {
        top = std::min({top, int(c.wick[0]), int(c.wick[1])});
        bottom = std::max({bottom, int(c.wick[0]), int(c.wick[1])});
      }
    }
    paint_box all{st.vp_left + x0 - half, st.vp_top + top, st.vp_left + x0 + (n - 1) * step + half,
                  st.vp_top + bottom};
    bool held = false;
    for (int b = 0; b < pass_box_count && !held; b++) held = pass_boxes[b].holds(all);
    if (!held) return false;
  }
  plane_blank = false;
  if (!pass_is_open) changes += static_cast<uint32_t>(wicks ? 2 * n : n);
  for (int k = 0, x = st.vp_left + x0; k < n; k++, x += step) {
    const chart_bar &c = bars[k];
    int l = std::max(x - half, 0), r = std::min(x + half, SCREEN_W - 1);
    int t = std::max(st.vp_top + std::min(c.body[0], c.body[1]), 0);
    int b = std::min(st.vp_top + std::max(c.body[0], c.body[1]), SCREEN_H - 1);
    bool body = l <= r && t <= b;
    if (body) fill_rows(&gfx_plane[t][l], r - l + 1, b - t + 1, c.colour);
    if (!wicks || x < 0 || x >= SCREEN_W) continue;
    int wt = std::max(st.vp_top + std::min(c.wick[0], c.wick[1]), 0);
    int wb = std::min(st.vp_top + std::max(c.wick[0], c.wick[1]), SCREEN_H - 1);
    if (body) { // the body holds the wick's column over its rows
      column_rows(x, wt, std::min(wb, t - 1), c.colour);
      column_rows(x, std::max(wt, b + 1), wb, c.colour);
    } else {
      column_rows(x, wt, wb, c.colour);
    }
  }
  return true;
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
