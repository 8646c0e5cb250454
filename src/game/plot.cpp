// Panes, curves and labels of the after-game screens, in the chart's drawing operations.
#include "game/plot.h"

#include "game/game.h"

#include <cstring>

#include "platform/platform.h"

// Bounds may come in either order. The margin is a twentieth of the span, so 100 to 300 becomes 90
// to 310; equal bounds get a margin of 1, which keeps plot_y from dividing by zero.
plot_area plot_pane(int left, int top, int right, int bottom, int64_t lo, int64_t hi) {
  if (hi < lo) {
    int64_t t = hi;
    hi = lo;
    lo = t;
  }
  // the span of the widest values there are still fits a long double
  int64_t margin = static_cast<int64_t>((static_cast<long double>(hi) - static_cast<long double>(lo)) / 20);
  if (margin == 0) margin = 1;
  return {left, top, right, bottom, held_sum(lo, -margin), held_sum(hi, margin)};
}

int plot_y(const plot_area &a, int64_t value) {
  long double span = static_cast<long double>(a.hi) - static_cast<long double>(a.lo);
  long double f = (static_cast<long double>(value) - static_cast<long double>(a.lo)) / span;
  // Screen y grows downward, hence the subtraction from bottom; 0.5 rounds to the nearest pixel.
  // Nothing is clamped: a value outside lo to hi lands outside the pane.
  return a.bottom - static_cast<int>(f * (a.bottom - a.top) + 0.5L);
}

int plot_x(const plot_area &a, int index, int count) {
  if (count <= 1) return (a.left + a.right) / 2;
  // There are count - 1 gaps, so the last index falls exactly on right: from 52 to 631 with 4
  // points, index 1 gives 245.
  return a.left + static_cast<int>(static_cast<int64_t>(index) * (a.right - a.left) / (count - 1));
}

void plot_level(const plot_area &a, int64_t value, int color, uint16_t pattern) {
  setcolor(color);
  setlinestyle(pattern == 0xFFFF ? LINE_SOLID : LINE_USER, pattern, 1);
  int y = plot_y(a, value);
  line(a.left, y, a.right, y);
  setlinestyle(LINE_SOLID, 0, 1);
}

// With slots above count the curve stops short of the right edge, keeping its points aligned with
// marks placed by the same slots.
void plot_curve(const plot_area &a, const int64_t *values, int count, int slots, int color) {
  setcolor(color);
  setlinestyle(LINE_SOLID, 0, 1);
  if (count <= 0) return;
  moveto(plot_x(a, 0, slots), plot_y(a, values[0]));
  // The loop below draws nothing for a single point.
  if (count == 1) lineto(plot_x(a, 0, slots), plot_y(a, values[0]));
  for (int i = 1; i < count; i++) lineto(plot_x(a, i, slots), plot_y(a, values[i]));
}

void label_left_of(int x_end, int y, const char *text) { outtextxy(x_end - text_width(text), y - 4, text); }

void swatch(int row, int col, int color, uint16_t pattern) {
  // Row and column count from 1, in cells 8 by 16 pixels: row 9, column 7 gives x 48, y 136.
  int x = (col - 1) * 8, y = (row - 1) * 16 + 8;
  setcolor(color);
  setlinestyle(pattern == 0xFFFF ? LINE_SOLID : LINE_USER, pattern, 1);
  line(x + 1, y, x + 13, y);
  line(x + 1, y + 1, x + 13, y + 1);
  setlinestyle(LINE_SOLID, 0, 1);
}

void text_figure(int row, int col, const char *label, const char *value, int width) {
  int room = width - static_cast<int>(strlen(label));
  // A negative width would make printf left-align, so room stops at 0; a value too long is printed
  // whole, past the width.
  console_printf("\e[%d;%dH%s%*s", row, col, label, room > 0 ? room : 0, value);
}
