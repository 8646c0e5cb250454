// The stroked font's glyphs as dots: how a Hershey glyph falls on the pixels at a size and at a
// place within a pixel. outtextxy draws from these dots; the glyphs of the chart's sizes are
// worked out at build time (tools/build/stroked_gen.cpp) by this same code, the others when a
// size first writes text.
#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "drawing.h"
#include "hershey_font.h"

namespace stroked {

// v / d rounded half away from zero (d > 0)
inline int round_div(int v, int d) { return v >= 0 ? (v + d / 2) / d : -((-v + d / 2) / d); }

// Across, 9/120 of a pixel per font unit and size (a digit advances 6 pixels at size 4), so
// the size-5 data line of five-digit figures stays inside its erase box; down, 1/12 (a capital
// stands 7 pixels above the baseline at size 4). A glyph's place along the text is pen x size
// x 9 in 1/120 of a pixel, pen counting font units from the left of the text.
inline int place_of(int pen, int size) { return pen * size * 9; }
inline int x_px(int place) { return round_div(place, 120); }
inline int y_px(int units_times_size) { return round_div(units_times_size, 12); }

// Within a pixel, places move by size x 9 per font unit: only the multiples of this occur.
inline int phase_step(int size) { return std::gcd(size * 9, 120); }

// The pieces of glyph g at place (1/120 pixel) and size as seg(x1, y1, x2, y2), in pixels from
// the text's top-left corner. A dot (the tiny closed diamond of ":", ";", ".", "i") is one
// pixel at its centre: stroked at this scale, the two dots of ":" would run together into a bar.
template <typename Seg>
void glyph_pieces(const hershey_glyph &g, int place, int size, Seg seg) {
  const int8_t(*all)[2] = HERSHEY_POINTS + g.first;
  for (int i = 0; i < g.count;) {
    if (all[i][0] == HERSHEY_PEN_UP) {
      i++;
      continue;
    }
    int end = i; // one stroke: points i .. end - 1
    while (end < g.count && all[end][0] != HERSHEY_PEN_UP) end++;
    const int8_t(*pts)[2] = all + i;
    int n = end - i;
    int x0 = pts[0][0], x1 = x0, y0 = pts[0][1], y1 = y0;
    for (int k = 1; k < n; k++) {
      x0 = std::min<int>(x0, pts[k][0]), x1 = std::max<int>(x1, pts[k][0]);
      y0 = std::min<int>(y0, pts[k][1]), y1 = std::max<int>(y1, pts[k][1]);
    }
    bool closed = n > 2 && pts[0][0] == pts[n - 1][0] && pts[0][1] == pts[n - 1][1];
    if (closed && (x1 - x0) * size <= 12 && (y1 - y0) * size <= 12) {
      int cx = round_div(2 * place + (x0 + x1 - 2 * g.left) * size * 9, 240);
      int cy = round_div((y0 + y1 - 2 * HERSHEY_TOP) * size, 24);
      seg(cx, cy, cx, cy);
    } else {
      for (int k = 1; k < n; k++)
        seg(x_px(place + (pts[k - 1][0] - g.left) * size * 9), y_px((pts[k - 1][1] - HERSHEY_TOP) * size),
            x_px(place + (pts[k][0] - g.left) * size * 9), y_px((pts[k][1] - HERSHEY_TOP) * size));
    }
    i = end;
  }
}

// A glyph's dots depend on the size and the place within a pixel (place mod 120); the whole
// pixels of the place only shift them. That holds while no point of the glyph lies left of its
// left edge (else the rounding of negative places would differ): such a glyph is stroked
// every time.
inline bool left_of_its_edge(const hershey_glyph &g) {
  for (int i = 0; i < g.count; i++) {
    const int8_t *pt = HERSHEY_POINTS[g.first + i];
    if (pt[0] != HERSHEY_PEN_UP && pt[0] < g.left) return true;
  }
  return false;
}

// One glyph at one size and phase: its dots as offsets in the screen's rows from the pixel of
// its place (dy x SCREEN_W + dx, dx from 0), row by row, and their box.
struct glyph_dots {
  int16_t left = 0, top = 0, right = -1, bottom = -1; // right < left: no dots
  uint32_t first = 0;                                 // in the table's offsets
  uint16_t count = 0;
  bool made = false, stroked = false;
};

// The dots' offsets live apart: dy and dx come back from one as the offset is made.
inline int dot_dy(int offset) { return (offset + 64 * SCREEN_W) / SCREEN_W - 64; }
inline int dot_dx(int offset) { return (offset + 64 * SCREEN_W) % SCREEN_W; }

// Works out glyph g at size and phase (0 .. 119), appending its offsets to offsets. A glyph
// whose dots do not fit the offsets' 16 bits (the largest sizes reach far less) is stroked.
inline glyph_dots make_glyph_dots(const hershey_glyph &g, int size, int phase,
                                  std::vector<int16_t> &offsets) {
  glyph_dots k;
  k.made = true;
  k.stroked = left_of_its_edge(g);
  if (k.stroked) return k;
  std::vector<std::pair<int, int>> dots; // dy, dx
  glyph_pieces(g, phase, size, [&](int x1, int y1, int x2, int y2) {
    bresenham(x1, y1, x2, y2, [&](int x, int y, unsigned) { dots.emplace_back(y, x); });
  });
  std::sort(dots.begin(), dots.end());
  dots.erase(std::unique(dots.begin(), dots.end()), dots.end());
  for (auto [dy, dx] : dots)
    if (dx < 0 || dx >= SCREEN_W || dy < -48 || dy > 48 || dots.size() > 65535) {
      k.stroked = true;
      return k;
    }
  k.first = static_cast<uint32_t>(offsets.size());
  k.count = static_cast<uint16_t>(dots.size());
  for (auto [dy, dx] : dots) {
    if (k.right < k.left) k.left = k.right = int16_t(dx), k.top = k.bottom = int16_t(dy);
    k.left = std::min<int16_t>(k.left, int16_t(dx)), k.right = std::max<int16_t>(k.right, int16_t(dx));
    k.top = std::min<int16_t>(k.top, int16_t(dy)), k.bottom = std::max<int16_t>(k.bottom, int16_t(dy));
    offsets.push_back(static_cast<int16_t>(dy * SCREEN_W + dx));
  }
  return k;
}

// The sizes whose glyphs the build works out (the chart's texts and its data line), each
// with every glyph at each of its phases (glyph c - 0x20 at the phase p x phase_step(size) at
// (c - 0x20) x 120 / phase_step(size) + p), their offsets in BUILT_GLYPH_OFFSETS.
struct built_size {
  int size;
  const glyph_dots *glyphs;
};
constexpr int BUILT_SIZES[] = {4, 5};
extern const built_size BUILT_GLYPH_SIZES[2];
extern const int16_t BUILT_GLYPH_OFFSETS[];

} // namespace stroked
