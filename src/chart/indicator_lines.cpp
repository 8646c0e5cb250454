// The indicator lines kept for the game: the history does not change while a game is played,
// so each line is worked out once and every pass draws it from here.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "chart/chart.h"
#include "game_state/game_state.h"
#include "market/market.h"
#include "platform/platform.h"
#include "settings/settings.h"

float *kept_lines(indicator_lines &kept, const int16_t *days, int16_t count) {
  bool same = kept.values != nullptr && count >= 0 && count <= 5 && kept.serial == bar_serial &&
              kept.bars == bar_count && kept.count == count &&
              std::memcmp(kept.days, days, sizeof(int16_t) * count) == 0;
  if (!same) release_lines(kept);
  return kept.values;
}

float *new_lines(indicator_lines &kept, const int16_t *days, int16_t count) {
  release_lines(kept);
  if (count < 0 || count > 5) return nullptr;
  int64_t n = static_cast<int64_t>(count) * bar_count;
  kept.values = static_cast<float *>(area_alloc(n, sizeof(float) + sizeof(int16_t)));
  if (kept.values == nullptr) return nullptr;
  kept.rows = reinterpret_cast<int16_t *>(kept.values + n);
  kept.from = kept.to = 0;
  kept.rows_kept = bar_rows{};
  kept.serial = bar_serial;
  kept.bars = bar_count;
  kept.count = count;
  std::memcpy(kept.days, days, sizeof(int16_t) * count);
  return kept.values;
}

void release_lines(indicator_lines &kept) {
  std::free(kept.values);
  kept.values = nullptr;
  kept.rows = nullptr;
}

const int16_t *kept_rows(indicator_lines &kept, int32_t lo, int32_t hi, int16_t (*to_row)(float)) {
  keep_bar_rows(kept.rows_kept, lo, hi, [&](int a, int b) {
    for (int k = 0; k < kept.count; k++)
      for (int i = a; i < b; i++) kept.rows[k * bar_count + i] = to_row(kept.values[k * bar_count + i]);
  });
  return kept.rows;
}

namespace {

// The rows bars from - 1 .. to - 1 stand on (stride rows a bar), kept from pass to pass: a kept
// pass follows a whole one at the same scale and window, so the rows are the same and only the
// bars added since are looked at. A whole pass, or one at a new scale, sets them afresh.
struct row_extent {
  const int16_t *rows;
  int stride, start, from, to;
  int lo, hi;
};
constexpr int KEPT_EXTENTS = 16; // the five averages, the five RCI lines, candles, volume, room
row_extent extents[KEPT_EXTENTS];
int next_extent;

void widen(row_extent &e, int to) {
  if (e.to >= to) return;
  // in locals: the extent's fields would be stored again at every row otherwise
  int lo = e.lo, hi = e.hi;
  for (const int16_t *r = e.rows + e.to * e.stride, *end = e.rows + to * e.stride; r < end; r++)
    lo = std::min<int>(lo, *r), hi = std::max<int>(hi, *r);
  e.lo = lo, e.hi = hi, e.to = to;
}

} // namespace

void rows_reached(const int16_t *rows, int stride, int from, int *lo, int *hi) {
  if (from >= cur_pos) {
    *lo = INT_MAX, *hi = INT_MIN; // no bar: no row
    return;
  }
  int boxes[MAX_PASS_BOXES][4];
  bool afresh = reach_boxes(boxes) == 0 || !chart_scale_kept();
  row_extent *e = nullptr;
  for (row_extent &k : extents)
    if (k.rows == rows) e = &k;
  if (e == nullptr) e = &extents[next_extent++ % KEPT_EXTENTS];
  if (afresh || e->rows != rows || e->stride != stride || e->start != start_pos || e->from != from ||
      e->to > cur_pos)
    *e = row_extent{rows, stride, start_pos, from, from - 1, INT_MAX, INT_MIN};
  widen(*e, cur_pos);
  *lo = e->lo, *hi = e->hi;
}

void polyline_on(const int16_t *rows, int from) {
  // The boxes of a kept pass hold only small coordinates, which the 16-bit cut leaves alone.
  int boxes[MAX_PASS_BOXES][4];
  int count = reach_boxes(boxes);
  int lo, hi;
  rows_reached(rows, 1, from, &lo, &hi);
  if (count == 0) {
    polyline_to((from - start_pos) * bar_width, bar_width, rows + from, cur_pos - from);
    return;
  }
  // Only the pieces in the columns of some box can reach it: piece i spans the x of bars i - 1
  // and i. A box above or below every row of the line is met by none.
  int spans[MAX_PASS_BOXES][2];
  int n = reaching_bars(from, cur_pos, bar_width, 0, lo, hi, spans);
  auto x_of = [](int i) { return (i - start_pos) * bar_width; };
  int at = from - 1; // the bar the position stands at
  int next = from;   // the first piece not yet looked at
  for (int s = 0; s < n; s++) {
    for (int i = std::max(next, spans[s][0]); i <= spans[s][1]; i++) {
      int xa = x_of(i - 1), xb = x_of(i), ya = rows[i - 1], yb = rows[i];
      bool reaches = false;
      for (int k = 0; k < count && !reaches; k++)
        reaches = xb >= boxes[k][0] && xa <= boxes[k][2] && std::max(ya, yb) >= boxes[k][1] &&
                  std::min(ya, yb) <= boxes[k][3];
      if (!reaches) continue;
      if (at != i - 1) moveto(xa, ya); // where the pieces left out would have left the position
      lineto(xb, yb);
      at = i;
    }
    next = std::max(next, spans[s][1] + 1);
  }
  if (at != cur_pos - 1) moveto(x_of(cur_pos - 1), rows[cur_pos - 1]);
}
