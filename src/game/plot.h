// Inside the game folder: what the after-game screens (results and history) draw with.
#pragma once

#include <cstdint>

// A pane of a picture: its plot rectangle in screen pixels and the values at its bottom and top.
struct plot_area {
  int left, top, right, bottom;
  int64_t lo, hi; // lo < hi
};

// The pane for values from lo to hi, widened so that neither edge is on a value.
plot_area plot_pane(int left, int top, int right, int bottom, int64_t lo, int64_t hi);
int plot_y(const plot_area &a, int64_t value);
int plot_x(const plot_area &a, int index, int count); // count points spread over the width
// A horizontal line across the pane at value, in colour and line pattern (0xFFFF solid).
void plot_level(const plot_area &a, int64_t value, int color, uint16_t pattern);
// A polyline through count values at the first of slots places across the pane (a dot for one).
void plot_curve(const plot_area &a, const int64_t *values, int count, int slots, int color);
// Text of the stroked font ending at x_end, centred on y.
void label_left_of(int x_end, int y, const char *text);
// A swatch before a label of the text screen: a short line of colour at text row and column.
void swatch(int row, int col, int color, uint16_t pattern);
// At text row and column, label then value right-aligned in width columns (Shift-JIS bytes).
void text_figure(int row, int col, const char *label, const char *value, int width);
