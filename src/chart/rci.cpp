// The RCI: rank correlation of the closes' order by price with their order in time, scaled
// to -100 .. +100, one line per period in the volume pane.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "chart/chart.h"
#include "game_state/game_state.h"
#include "market/market.h"
#include "platform/platform.h"
#include "settings/settings.h"

float *idx;

namespace {

// The closes of bars lo .. to - 1 as keys in the same order (equal closes, equal keys) that
// fit 16 bits: a history holds at most MAXDATA bars, so the window's ranks and comparisons
// all work in 16-bit lanes, eight to a vector where the closes took four.
void order_keys(int16_t *key, int32_t *order, int lo, int to) {
  int m = to - lo;
  for (int k = 0; k < m; k++) order[k] = lo + k;
  std::sort(order, order + m, [](int32_t a, int32_t b) { return cp[a] < cp[b]; });
  int16_t next = 0;
  for (int k = 0; k < m; k++) {
    if (k > 0 && cp[order[k]] != cp[order[k - 1]]) next++;
    key[order[k]] = next;
  }
}

// The RCI values of period n (2 .. bar_count - 1) of bars from .. to - 1 (n <= from) into
// out, from the ranks r[j] = twice the price rank of bar j in its window (1 is the highest
// close, ties share the mean of their ranks). The ranks of the window before bar from are
// counted first; then they are kept in place as the window slides: each step compares the
// leaving and the entering bar once with every other bar of the window, no sorting, and sums
// the squared rank differences on the way. A window's ranks depend on its closes only, so
// any stretch of bars gets the values the whole history would give it. Sum holds the squares'
// sum, which reaches 4/3 (n^3 - n): 32 bits while that fits, as the vectors add them.
template <typename Sum>
void slide_ranks_and_values(float *out, int16_t *r, const int16_t *key, int16_t n, int from, int to) {
  // The comparisons as sums of truth values, without branches: the order of the closes is
  // as good as random to the processor's guesses. (a >= b) + (a > b) is 1 for a tie and 2
  // for a greater a; a bar compared with itself counts 1.
  for (int i = from - n; i < from; i++) {
    int16_t c = key[i];
    int16_t rank = 1;
    for (int j = from - n; j < from; j++) rank = static_cast<int16_t>(rank + (key[j] >= c) + (key[j] > c));
    r[i] = rank;
  }
  // Single precision throughout, as the float constants 1.5 and 100.0 make it.
  float fn = n;
  float n3n = fn * fn * fn - fn;
  for (int i = from; i < to; i++) {
    int leaving = i - n;
    Sum s = 0;
    int16_t out_key = key[leaving], in_key = key[i];
    int16_t rank_i = 2;
    const int first = i - n + 1;
    for (int j = first; j < i; j++) {
      int16_t c = key[j];
      auto rank_j =
          static_cast<int16_t>(r[j] - ((out_key >= c) + (out_key > c)) + ((c <= in_key) + (c < in_key)));
      rank_i = static_cast<int16_t>(rank_i + (c >= in_key) + (c > in_key));
      r[j] = rank_j;
      auto t = static_cast<int16_t>(rank_j - 2 * (n - (j - first))); // twice the time rank
      s += static_cast<Sum>(t) * t;
    }
    r[i] = rank_i;
    Sum t = rank_i - 2;
    s += t * t;
    out[i] = (1.0f - 1.5f * static_cast<float>(s) / n3n) * 100.0f;
  }
}

// The values of period n of bars from .. to - 1 into out; bars without a value are left as
// they were. The ranks' and keys' buffer is had for this and released again.
void rci_values(float *out, int16_t n, int from, int to) {
  // per bar: its rank, its key and its place in the closes' order
  void *area = area_alloc(bar_count, 2 * sizeof(int16_t) + sizeof(int32_t));
  if (area == nullptr) fatal_exit("error : can't alloc [r] data area\n");
  auto *order = static_cast<int32_t *>(area);
  auto *r = reinterpret_cast<int16_t *>(order + bar_count);
  int16_t *key = r + bar_count;
  from = from > n ? from : n; // the first value is at bar n
  to = to < bar_count ? to : bar_count;
  if (n == 1) {
    // A window of one bar has no order to measure (n^3 - n is 0): its RCI reads 0.
    for (int i = from; i < to; i++) out[i] = 0;
  } else if (n >= 2 && n < bar_count && from < to) {
    order_keys(key, order, from - n, to);
    // 4/3 (n^3 - n) stays inside 32 bits up to period 1173; 800 leaves room
    if (n <= 800)
      slide_ranks_and_values<int32_t>(out, r, key, n, from, to);
    else
      slide_ranks_and_values<int64_t>(out, r, key, n, from, to);
  }
  // A period as long as the history or longer has no window that gets a value.
  std::free(area);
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

namespace {
period_name names[std::size(rci_days)];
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

    bar_with_text(550, 15 + 20 * k, 593, 35 + 20 * k, 0, 550, 15 + 20 * k, names[k].of("rci(", n));
    char text[64];
    if (has_value(cur_pos - 1, n)) {
      tenths_label(text, sizeof text, series[cur_pos - 1]);
      outtextxy_value(550, 25 + 20 * k, text);
    }
  }
}
