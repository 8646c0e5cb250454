// Passes that redraw only where the chart can have changed. Between two screen clears a pass
// paints everything the pass before it painted, in the same order, and the same again: the
// same frames, grids, candles, lines and labels, since the scale, the window and the layers
// are the same. What a step adds (the newest candle and volume bar, perhaps a date line and
// its label, the lines' newest pieces) lies in a band of columns around the newest bar, and
// what changes in place (the label boxes and their values, the data line) lies at the right
// edge and along the bottom. Everywhere else the pass would paint exactly the pixels that are
// there already, so drawing is kept to those boxes. A new scale in the same window changes
// most often one pane alone (the volumes' top, or the prices' range): that pane is cleared and
// redrawn as a box of the pass, and the other stays as it is.
#include <algorithm>
#include <cstring>
#include <utility>

#include "chart/chart.h"
#include "game_state/game_state.h"
#include "market/market.h"
#include "platform/platform.h"
#include "settings/settings.h"

bool whole_passes;
chart_bar bars_drawn[MAXDATA];

namespace {

// Everything a pass draws from, but the newest bar.
struct pass_key {
  uint32_t bars, screen;
  int16_t start, width, period;
  int32_t lo, hi, vol_top;
  int16_t step;
  int16_t layers[5];
  int16_t averages[6], rcis[6];
  // field by field: the bytes between the fields are nobody's, and two equal keys may differ there
  bool operator==(const pass_key &) const = default;
};

pass_key last_key;
int16_t last_cur;
bool last_valid;
bool kept_now;
bool scale_kept_now;
bool clear_due; // a new scale's clear left to the pass

// The rows of the one pane a new scale changes, which a pass kept to them redraws: the price
// pane above the volume frame (the candles, the price grid and its labels, the fills'
// triangles), or the volume frame with its bars.
constexpr int PRICE_ROWS[2] = {0, 304}, VOLUME_ROWS[2] = {305, 380};

pass_key key_now() {
  pass_key k;
  std::memset(&k, 0, sizeof k); // the padding too: keys are compared byte by byte
  k.bars = bar_serial;
  k.screen = screen_changes();
  k.start = start_pos;
  k.width = bar_width;
  k.period = chart_period;
  k.lo = price_lo;
  k.hi = price_hi;
  k.vol_top = vol_hi;
  k.step = price_step;
  const int16_t layers[5] = {show_date, show_price, show_avg, show_rci, show_data};
  std::memcpy(k.layers, layers, sizeof layers);
  k.averages[0] = avg_count;
  std::memcpy(k.averages + 1, avg_days, sizeof avg_days);
  k.rcis[0] = rci_count;
  std::memcpy(k.rcis + 1, rci_days, sizeof rci_days);
  return k;
}

} // namespace

void scale_changed() {
  // Only a new scale in the window of a complete pass may leave a pane as it is.
  clear_due = last_valid && start_pos == last_key.start && screen_changes() == last_key.screen;
  if (!clear_due) cleardevice();
}

namespace {

// Which pane alone a new scale changes, as far as the pass to come can tell (none: both, or
// the screen must be cleared whole): the price pane's rows when only the prices' scale moved,
// every bar's prices map inside the pane at both scales and no average (which runs anywhere)
// is drawn; the volume pane's when only its top moved and no volume is below 0 (a bar of one
// would reach below the pane).
const int *pane_alone(const pass_key &key, bool same_bars) {
  if (!same_bars || key.screen != last_key.screen) return nullptr;
  pass_key rest = key;
  rest.lo = last_key.lo, rest.hi = last_key.hi, rest.step = last_key.step, rest.vol_top = last_key.vol_top;
  if (!(rest == last_key)) return nullptr;
  bool prices = key.lo != last_key.lo || key.hi != last_key.hi || key.step != last_key.step;
  bool volumes = key.vol_top != last_key.vol_top;
  if (prices == volumes) return nullptr;
  if (prices) {
    // whole prices below 2^24 are exact as floats, so each lies inside lo .. hi as its row does
    auto sane = [](int32_t lo, int32_t hi) { return lo < hi && hi < (1 << 24); };
    if (layer_is_on(show_avg) || !sane(key.lo, key.hi) || !sane(last_key.lo, last_key.hi)) return nullptr;
    auto inside = [](int i, int32_t lo, int32_t hi) {
      return std::min({op[i], hp[i], lp[i], cp[i]}) >= lo && std::max({op[i], hp[i], lp[i], cp[i]}) <= hi;
    };
    for (int i = start_pos; i < cur_pos; i++)
      if (!inside(i, key.lo, key.hi) || (i < last_cur && !inside(i, last_key.lo, last_key.hi)))
        return nullptr;
    return PRICE_ROWS;
  }
  for (int i = start_pos; i < cur_pos; i++)
    if (vol[i] < 0) return nullptr;
  return VOLUME_ROWS;
}

} // namespace

void begin_chart_pass(bool whole) {
  int16_t shown = static_cast<int16_t>(cur_pos - start_pos);
  // The band's columns must stay well inside the 16-bit coordinates.
  bool small = bar_width >= 1 && bar_width <= 64 && shown >= 1 && shown <= 500;
  bool same_bars =
      !whole && !whole_passes && last_valid && small && (cur_pos == last_cur || cur_pos == last_cur + 1);
  const int *pane = nullptr;
  if (clear_due) {
    clear_due = false;
    pane = pane_alone(key_now(), same_bars);
    if (!pane) cleardevice();
  }
  pass_key key = key_now();
  kept_now = same_bars && (pane || key == last_key);
  scale_kept_now = kept_now && !pane;
  if (!kept_now) {
    pass_open(nullptr, 0);
  } else {
    int boxes[MAX_PASS_BOXES][4];
    int count = 0;
    auto add = [&](int left, int top, int right, int bottom) {
      int box[4] = {left, top, right, bottom};
      std::memcpy(boxes[count++], box, sizeof box);
    };
    // the label boxes of the averages (from screen row 230) and the RCI
    if (layer_is_on(show_avg) || layer_is_on(show_rci)) add(588, 226, 639, 399);
    // the data line over its erase box (below the volume frame): off, the box is erased alone
    if (layer_is_on(show_data)) add(0, 381, 639, 399);
    if (cur_pos == last_cur + 1) {
      // The newest bar: its candle, volume bar and wick, the lines' pieces from the bar before
      // and a fill's triangle (3 pixels either side) in the columns around it, with a date
      // line down its column; and the date's label under the price frame (from 11 pixels left
      // of the bar, up to eight digits, its glyphs at most 12 rows from the label's top at
      // screen row 282). Without the averages and the dates the rows between the panes (the
      // layers' line) stay as they are.
      int x = 40 + (cur_pos - 1 - start_pos) * bar_width;
      int body_half = (bar_width - 1) / 2;
      // without the lines only the newest bar's own columns: the bar before stands as it was
      bool lines = layer_is_on(show_avg) || layer_is_on(show_rci);
      int left = x - std::max<int>(lines ? bar_width : body_half, 3), right = x + std::max<int>(body_half, 3);
      if (layer_is_on(show_avg) || layer_is_on(show_date)) {
        add(left, 0, right, 399); // an average runs anywhere, off the panes too
        if (layer_is_on(show_date)) add(x - 16, 270, x + 60, 304);
      } else {
        add(left, 20, right, 280);  // the price frame, the candles, a fill's triangle
        add(left, 305, right, 380); // the volume frame, its bars, the RCI
      }
    }
    if (pane) add(0, pane[0], 639, pane[1]);
    if (count == 0) add(0, 0, -1, -1); // nothing can have changed
    pass_open(boxes, count);
    // Each box cleared, and every drawing of the pass in it, the frames too: as a whole pass
    // after a clear leaves it (the labels' and the data line's texts may leave pixels past
    // their erase boxes, which only a clear takes away).
    if (pane) clear_pass_boxes();
  }
  last_key = key;
  last_cur = cur_pos;
  last_valid = false; // until the pass is complete
}

bool chart_pass_kept() { return kept_now; }

bool chart_scale_kept() { return scale_kept_now; }

void end_chart_pass(bool complete) {
  kept_now = scale_kept_now = false;
  pass_close();
  last_valid = complete && screen_changes() == last_key.screen;
}

int reaching_bars(int from, int to, int left, int right, int top, int bottom, int (*spans)[2]) {
  int boxes[MAX_PASS_BOXES][4];
  int count = reach_boxes(boxes);
  if (from >= to) return 0;
  if (count == 0) {
    spans[0][0] = from, spans[0][1] = to - 1;
    return 1;
  }
  auto floor_div = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  int n = 0;
  for (int k = 0; k < count; k++) {
    if (bottom < boxes[k][1] || top > boxes[k][3]) continue;
    // x(i) + right >= l and x(i) - left <= r
    int lo = start_pos - floor_div(right - boxes[k][0], bar_width);
    int hi = start_pos + floor_div(boxes[k][2] + left, bar_width);
    lo = std::max(lo, from), hi = std::min(hi, to - 1);
    if (lo > hi) continue;
    spans[n][0] = lo, spans[n][1] = hi;
    n++;
  }
  // in the order of their bars, those that meet or touch made one
  for (int s = 1; s < n; s++)
    for (int t = s; t > 0 && spans[t][0] < spans[t - 1][0]; t--) std::swap(spans[t], spans[t - 1]);
  int m = 0;
  for (int s = 0; s < n; s++) {
    if (m > 0 && spans[s][0] <= spans[m - 1][1] + 1) {
      spans[m - 1][1] = std::max(spans[m - 1][1], spans[s][1]);
      continue;
    }
    spans[m][0] = spans[s][0], spans[m][1] = spans[s][1];
    m++;
  }
  return m;
}
