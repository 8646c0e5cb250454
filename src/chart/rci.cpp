// The RCI: rank correlation of the closes' order by price with their order in time, scaled
// to -100 .. +100, one line per period in the volume pane.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chart/chart.h"
#include "game_state/game_state.h"
#include "market/market.h"
#include "platform/platform.h"
#include "settings/settings.h"

float *idx;

namespace {

// The RCI values of period n (2 .. bar_count - 1) of bars from .. to - 1 (n <= from) into
// out, from the ranks r[j] = twice the price rank of bar j in its window (1 is the highest
// close, ties share the mean of their ranks). The ranks of the window before bar from are
// counted first; then they are kept in place as the window slides: each step compares the
// leaving and the entering bar once with every other bar of the window, no sorting, and sums
// the squared rank differences on the way. A window's ranks depend on its closes only, so
// any stretch of bars gets the values the whole history would give it.
void slide_ranks_and_values(float *out, int16_t *r, int16_t n, int from, int to) {
  for (int i = from - n; i < from; i++) {
    int rank = 2;
    for (int j = from - n; j < from; j++) {
      if (j == i) continue;
      if (cp[j] == cp[i])
        rank += 1;
      else if (cp[j] > cp[i])
        rank += 2;
    }
    r[i] = static_cast<int16_t>(rank);
  }
  // Single precision throughout, as the float constants 1.5 and 100.0 make it.
  float fn = n;
  float n3n = fn * fn * fn - fn;
  for (int i = from; i < to; i++) {
    int leaving = i - n;
    // S reaches 4/3 (n^3 - n); kept whole, since 32 bits would overflow from period 1173 on.
    int64_t s = 0;
    int d = n;
    // The comparisons as sums of truth values, without branches: the order of the closes is
    // as good as random to the processor's guesses. (a >= b) + (a > b) is 1 for a tie and 2
    // for a greater a.
    int32_t out_close = cp[leaving], in_close = cp[i];
    int rank_i = 2;
    for (int j = i - n + 1; j < i; j++, d--) {
      int32_t c = cp[j];
      int rank_j = r[j] - ((out_close >= c) + (out_close > c)) + ((c <= in_close) + (c < in_close));
      rank_i += (c >= in_close) + (c > in_close);
      r[j] = static_cast<int16_t>(rank_j);
      int32_t t = rank_j - 2 * d;
      s += static_cast<int64_t>(t) * t;
    }
    r[i] = static_cast<int16_t>(rank_i);
    int32_t t = rank_i - 2;
    s += static_cast<int64_t>(t) * t;
    out[i] = (1.0f - 1.5f * static_cast<float>(s) / n3n) * 100.0f;
  }
}

// The values of period n of bars from .. to - 1 into out; bars without a value are left as
// they were. The ranks' buffer is had for this and released again.
void rci_values(float *out, int16_t n, int from, int to) {
  int16_t *r = static_cast<int16_t *>(area_alloc(bar_count, sizeof(int16_t)));
  if (r == nullptr) fatal_exit("error : can't alloc [r] data area\n");
  from = from > n ? from : n; // the first value is at bar n
  to = to < bar_count ? to : bar_count;
  if (n == 1) {
    // A window of one bar has no order to measure (n^3 - n is 0): its RCI reads 0.
    for (int i = from; i < to; i++) out[i] = 0;
  } else if (n >= 2 && n < bar_count && from < to) {
    slide_ranks_and_values(out, r, n, from, to);
  }
  // A period as long as the history or longer has no window that gets a value.
  std::free(r);
}

// The first value of period n is at bar n; bars before it have none.
bool has_value(int i, int16_t n) { return n >= 1 && i >= n && i < bar_count; }

} // namespace

void alloc_rci_area() {
  // its own pages: the RCI is off by default, and the area is then never written
  idx = static_cast<float *>(area_alloc_fresh(MAXDATA, sizeof(float)));
  if (!idx) fatal_exit("error : can't alloc [idx] area.\n");
}

void free_rci_area() {
  release_lines(rci_lines);
  release_lines(avg_lines);
  area_free_fresh(idx, MAXDATA, sizeof(float));
  idx = nullptr;
}

void calc_rci(int16_t n) { rci_values(idx, n, 0, bar_count); }

int16_t rci_to_y(float v) {
  float y = 70.0f - (v + 100.0f) * 70.0f / 200.0f;
  return truncate_row(y);
}

indicator_lines rci_lines;

namespace {

// Bars worked out past the last one on the chart, so that the lines are extended once in so
// many steps and not on every one.
constexpr int RCI_AHEAD = 256;

// The kept lines for the bars on the chart: what is not yet worked out of them is worked out
// now, together with the next RCI_AHEAD bars. Nullptr without room to keep them.
const float *rci_lines_for_chart() {
  float *kept = kept_lines(rci_lines, rci_days, rci_count);
  if (kept == nullptr) {
    kept = new_lines(rci_lines, rci_days, rci_count);
    if (kept == nullptr) return nullptr;
    rci_lines.from = rci_lines.to = start_pos;
  }
  extend_stretch(rci_lines.from, rci_lines.to, start_pos, cur_pos, RCI_AHEAD, bar_count, [&](int a, int b) {
    for (int k = 0; k < rci_count; k++) rci_values(kept + k * bar_count, rci_days[k], a, b);
  });
  return kept;
}

} // namespace

void draw_rci() {
  setviewport(0, 0, 639, 399, 0);
  setviewport(40, 310, 629, 375, 0);
  setlinestyle(LINE_SOLID, 0, 1);
  // Without room to keep the lines, each pass works them out in idx again.
  const float *kept = rci_lines_for_chart();
  const int16_t *rows = kept != nullptr ? kept_rows(rci_lines, 0, 0, rci_to_y) : nullptr;
  for (int k = 0; k < rci_count; k++) {
    int16_t n = rci_days[k];
    setcolor(k + 2);
    const float *series = idx;
    if (kept != nullptr) {
      series = kept + k * bar_count;
    } else {
      calc_rci(n);
    }
    auto row = [&](int i) { return rows != nullptr ? rows[k * bar_count + i] : rci_to_y(series[i]); };

    // The line starts at the first bar on the chart that has a value; idx before it holds
    // whatever an earlier line left there.
    int first = start_pos;
    while (first < cur_pos && !has_value(first, n)) first++;
    if (first < cur_pos) {
      moveto((first - start_pos) * bar_width, row(first));
      if (rows != nullptr)
        polyline_on(rows + k * bar_count, first + 1);
      else
        for (int i = first + 1; i < cur_pos; i++) lineto((i - start_pos) * bar_width, row(i));
    }

    setfillstyle(FILL_SOLID, 0);
    bar(550, 15 + 20 * k, 593, 35 + 20 * k);
    char text[64];
    text_out name(text, sizeof text); // "rci(%3d)"
    name.put("rci(");
    name.number(n, 3);
    name.put(")");
    outtextxy(550, 15 + 20 * k, text);
    if (has_value(cur_pos - 1, n)) {
      tenths_label(text, sizeof text, series[cur_pos - 1]);
      outtextxy(550, 25 + 20 * k, text);
    }
  }
}
