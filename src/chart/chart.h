// Chart display: the scale and price pane, the volume pane and data line, the indicators.
#pragma once

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game_state/game_state.h"
#include "market/market.h"
#include "platform/platform.h"

// ---- scale and price pane (price_pane.cpp) ------------------------------------------------
inline bool layer_is_on(int16_t counter) { return counter % 2 != 0; } // a layer's key counts up
extern int32_t price_hi, price_lo, vol_hi;
extern int16_t price_step;

void set_scale(); // the screen cleared, or its clear left to the pass that follows (scale_changed)
int16_t price_to_y(float price);
void draw_price_pane();

// A pane row from its exact value (float or extended precision): truncated toward zero, held
// to the 16-bit range (a line to a point far outside the pane then runs off the screen);
// not-a-number gives row 0.
template <typename real>
int16_t truncate_row(real y) {
  if (std::isnan(y)) return 0;
  if (y <= INT16_MIN) return INT16_MIN;
  if (y >= INT16_MAX) return INT16_MAX;
  return static_cast<int16_t>(std::trunc(y));
}
// span - (x - base) x span / range in extended precision, in that order, as a row (truncate_row):
// the rows of price_to_y and vol_to_y.
int16_t scaled_row(float x, int32_t base, int64_t range, int span);
// scaled_row of whole values, float(v), at one scale: the rows of every bar at a new scale. The
// quotient by the range is a product by its inverse c = ceil(2^f / range), f = 31 + the range's
// bits: for a dividend n below 2^31, c x n / 2^f exceeds n / range by less than n / 2^f <
// 2^-bits <= 1 / range, too little to reach the next whole number. Other values go to scaled_row.
struct row_scale {
  int32_t base;
  int64_t range;
  int span;
  uint64_t inverse = 0; // 0: every value goes to scaled_row
  int shift = 0;
  row_scale(int32_t b, int64_t r, int s) : base(b), range(r), span(s) {
    if (r < 1 || r > INT32_MAX || s < -32768 || s > 32767) return;
    int bits = 0;
    while ((int64_t(1) << bits) < r) bits++;
    shift = 31 + bits;
    inverse = ((uint64_t(1) << shift) + uint64_t(r) - 1) / uint64_t(r);
  }
  int16_t row(int32_t v) const {
    // below 2^24 a whole number is its own float
    if (inverse != 0 && v > -(1 << 24) && v < (1 << 24)) {
      int64_t num = int64_t(span) * (range - (int64_t(v) - base));
      uint64_t mag = num < 0 ? 0 - uint64_t(num) : uint64_t(num);
      if (mag < (uint64_t(1) << 31)) {
        auto q = int64_t((mag * inverse) >> shift);
        int64_t r = num < 0 ? -q : q; // truncated toward zero, as the division
        return static_cast<int16_t>(r < INT16_MIN ? INT16_MIN : r > INT16_MAX ? INT16_MAX : r);
      }
    }
    return scaled_row(static_cast<float>(v), base, range, span);
  }
};

// ---- volume pane and data line (volume_pane.cpp) ------------------------------------------
int16_t vol_to_y(float v);
void draw_volume_pane();
void draw_data_line();

// ---- indicator lines kept for the game (indicator_lines.cpp) -------------------------------
// One area of count lines of bar_count values, line k from k x bar_count on, with the periods
// and the bars (bar_serial) they were worked out for; beside them the lines' pane rows at one
// scale.
// Rows of bars kept at one scale: the bars from .. to - 1 of the bars of serial have theirs
// worked out for the scale lo .. hi.
struct bar_rows {
  uint32_t serial;
  int32_t lo, hi;
  int16_t from, to;
};
// Works out (work(a, b) for bars a .. b - 1) the rows of the bars on the chart not yet kept at
// this scale; a new scale or new bars start afresh.
template <typename piece>
void keep_bar_rows(bar_rows &kept, int32_t lo, int32_t hi, piece work);

struct indicator_lines {
  float *values;
  int16_t *rows;
  uint32_t serial;
  int16_t bars, count;
  int16_t days[5];
  int16_t from, to; // bars whose values are worked out (the averages: all)
  bar_rows rows_kept;
};
// The kept lines when they were worked out for these periods and the present bars; else
// nullptr (stale lines are released).
float *kept_lines(indicator_lines &kept, const int16_t *days, int16_t count);
// A fresh zero-filled area for these periods (at most five), kept from now on; nullptr when it
// cannot be had.
float *new_lines(indicator_lines &kept, const int16_t *days, int16_t count);
void release_lines(indicator_lines &kept);
// The rows of the kept lines for the bars on the chart at the scale lo .. hi, worked out with
// to_row where they are not yet: a row of a value stays the same until the scale changes.
const int16_t *kept_rows(indicator_lines &kept, int32_t lo, int32_t hi, int16_t (*to_row)(float));
// From the current position (at bar from - 1, the moveto before), lineto the rows of the bars
// from .. cur_pos - 1 at their candles' x; pieces that cannot reach the screen in this pass
// only move the position.
void polyline_on(const int16_t *rows, int from);
// The lowest and the highest of the rows of bars from - 1 .. cur_pos - 1, stride rows a bar
// (INT_MAX and INT_MIN for none), worked out again only for the bars a kept pass adds.
void rows_reached(const int16_t *rows, int stride, int from, int *lo, int *hi);

// ---- the figures of the chart's texts (label_text.cpp) ------------------------------------
// The label of an indicator's value: "%6.1f" of v, as printf writes it, without printf's cost.
void tenths_label(char *out, size_t size, float v);
// A text built into a buffer of size bytes (at least 1), always terminated, cut at its end.
struct text_out {
  char *p, *end;
  text_out(char *buf, size_t size) : p(buf), end(buf + size) { *p = '\0'; }
  // inline: most texts put are literals, whose length the compiler knows
  void put(const char *text) {
    size_t n = std::strlen(text), room = static_cast<size_t>(end - p) - 1;
    if (n > room) n = room;
    std::memcpy(p, text, n);
    p += n;
    *p = '\0';
  }
  // As "%*ld" with the width, or "%+*ld" with plus: right-aligned, '-' or '+' before the digits.
  void number(int64_t v, int width = 0, bool plus = false);
};
// A label's name, "avg(%3d)" or "rci(%3d)" of its period: written again only when the period
// changes, since the labels are drawn on every step.
struct period_name {
  bool made = false;
  int16_t n = 0;
  char text[16] = {};
  const char *of(const char *prefix, int16_t period);
};

// Grows the stretch of bars from .. to - 1 to cover need_from .. need_to - 1, and ahead bars
// further when it grows at the end (at most to bar_count); fill(a, b) works out each piece
// a .. b - 1 that was missing.
template <typename piece>
void extend_stretch(int16_t &from, int16_t &to, int need_from, int need_to, int ahead, int last, piece fill) {
  if (need_from >= need_to) return;
  if (need_from < from) {
    fill(need_from, from);
    from = static_cast<int16_t>(need_from);
  }
  if (need_to > to) {
    int new_to = need_to + ahead < last ? need_to + ahead : last;
    fill(to, new_to);
    to = static_cast<int16_t>(new_to);
  }
}

template <typename piece>
void keep_bar_rows(bar_rows &kept, int32_t lo, int32_t hi, piece work) {
  if (kept.serial != bar_serial || kept.lo != lo || kept.hi != hi || kept.from == kept.to) {
    kept = bar_rows{bar_serial, lo, hi, start_pos, start_pos};
  }
  extend_stretch(kept.from, kept.to, start_pos, cur_pos, 0, bar_count, work);
}

// ---- moving averages (averages.cpp) -------------------------------------------------------
// The lines of every period of avg_days, worked out when the layer is first drawn on these bars.
extern indicator_lines avg_lines;
void draw_averages();
// avg_buf (bar_count entries) gets the line of period n: the mean of the n closes ending at
// each bar, 0 before the first full window.
void fill_averages(float *avg_buf, int16_t n);

// ---- RCI (rci.cpp) ------------------------------------------------------------------------
extern float *idx; // MAXDATA values: the RCI series of the line being drawn (calc_rci)

// idx for the run; "error : can't alloc [idx] area." and exit code 1.
void alloc_rci_area();
// Releases idx and the kept lines of both indicators.
void free_rci_area();
// The RCI lines of every period of rci_days, worked out for the bars on the chart when the
// layer is first drawn on these bars, and extended as the chart moves on.
extern indicator_lines rci_lines;
void calc_rci(int16_t n);
int16_t rci_to_y(float v);
void draw_rci();

// ---- the player's fills on the chart (trade_marks.cpp) ------------------------------------
// A fill at bar i, on the chart: a triangle pointing at the bar, under its low for a buy
// (colour 12), over its high for a sale (colour 9), and label (the unit's profit) beside it
// unless null, level rows of labels further from the bar (labels of nearby bars stand apart).
// x and the tip's row are in the price pane, as its candles'.
void draw_trade_mark(int16_t i, bool buy, const char *label, int level = 0);
int trade_label_left(int16_t i); // where a label of bar i begins, as draw_trade_mark puts it
int trade_mark_x(int16_t i);
int trade_mark_tip(int16_t i, bool buy);
// A dashed line (colour 14) down both panes just before bar i: where a game ended.
void draw_bar_divider(int16_t i);

// ---- passes kept to where the chart changes (chart_pass.cpp) ------------------------------
// Around one pass of the game loop, after its rescale test: a pass that follows a complete one
// with the same scale, window, layers and periods, and at most one bar more, draws only where
// the picture can differ from the one on the screen; any other draws everything, and so does
// one told whole (a key is read halfway through it, with the screen as it is then).
void begin_chart_pass(bool whole);
void end_chart_pass(bool complete); // complete: every part of the pass was drawn
bool chart_pass_kept();             // between the two: the pass draws only where the chart changes
// and at the scale of the pass before: it leaves out the banner, the layers' line and the
// frames, and the rows of the bars stand as they were
bool chart_scale_kept();
// A new scale: the screen is cleared now, or where the one pane whose scale changed lies if the
// pass that follows can redraw only that (begin_chart_pass clears the rest when it cannot).
void scale_changed();
extern bool whole_passes; // tests: every pass draws everything
// Bar i of from .. to - 1 stands on the columns x(i) - left .. x(i) + right of the viewport,
// x(i) = (i - start_pos) x bar_width, and on rows top .. bottom at the most. Puts in spans the
// bars that can meet a box of the pass, in order and apart (from .. to - 1 whole when the pass
// draws everywhere); returns how many spans.
int reaching_bars(int from, int to, int left, int right, int top, int bottom, int (*spans)[2]);
// The bars start_pos .. cur_pos - 1, step pixels apart, drawn at once by chart_bars (bar_of(i,
// bar) sets bar i's rows and colour) in a pass at a new scale; false, with nothing drawn, where they
// are to be drawn one by one (a pass at the scale before draws one or two of them).
extern chart_bar bars_drawn[MAXDATA]; // the bars of chart_bars_at_once
template <typename bar_at>
bool chart_bars_at_once(int step, int half, bool wicks, bar_at bar_of) {
  if (chart_scale_kept()) return false;
  int n = cur_pos - start_pos;
  for (int k = 0; k < n; k++) bar_of(start_pos + k, bars_drawn[k]); // in place: a copy would go by the stack
  return chart_bars(0, step, half, bars_drawn, n, wicks);
}
