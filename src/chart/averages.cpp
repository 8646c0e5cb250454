// The moving-average lines over the candles and their label boxes.
#include <cstdio>
#include <iterator>

#include "chart/chart.h"
#include "game_state/game_state.h"
#include "market/market.h"
#include "platform/platform.h"
#include "settings/settings.h"

// A period longer than the history has no full window: every entry stays 0 and the line runs
// along the top edge like the bars before any line's first average.
void fill_averages(float *avg_buf, int16_t n) {
  for (int i = 0; i < bar_count; i++) avg_buf[i] = 0;
  if (n < 1 || n > bar_count) return;
  int32_t sum = 0; // the 32-bit running sum; an absurd history wraps it, never overflows
  for (int i = 0; i < n; i++) sum = static_cast<int32_t>(static_cast<int64_t>(sum) + cp[i]);
  avg_buf[n - 1] = static_cast<float>(static_cast<double>(sum) / n);
  for (int i = n; i < bar_count; i++) {
    sum = static_cast<int32_t>(static_cast<int64_t>(sum) - cp[i - n] + cp[i]);
    avg_buf[i] = static_cast<float>(static_cast<double>(sum) / n);
  }
}

indicator_lines avg_lines;

namespace {
period_name names[std::size(avg_days)];
} // namespace

void draw_averages() {
  // avg_buf holds every line: worked out on the first pass that shows them on these bars.
  float *avg_buf = kept_lines(avg_lines, avg_days, avg_count);
  if (avg_buf == nullptr) {
    avg_buf = new_lines(avg_lines, avg_days, avg_count);
    if (avg_buf != nullptr)
      for (int k = 0; k < avg_count; k++) fill_averages(avg_buf + k * bar_count, avg_days[k]);
  }
  setviewport(0, 0, 639, 399, 0);
  setviewport(40, 30, 629, 270, 0);
  setlinestyle(LINE_USER, 0x5555, 1);
  if (avg_buf == nullptr) { // no memory for this pass: the lines are left out, the game goes on
    setfillstyle(FILL_SOLID, 0);
    return;
  }
  const int16_t *rows = kept_rows(avg_lines, price_lo, price_hi, price_to_y);
  for (int k = 0; k < avg_count; k++) {
    int16_t n = avg_days[k];
    const float *line_k = avg_buf + k * bar_count;
    const int16_t *rows_k = rows + k * bar_count; // price_to_y of line_k at this scale
    setcolor(k + 2);

    moveto(0, rows_k[start_pos]);
    polyline_on(rows_k, start_pos + 1);

    bar_with_text(550, 200 + 20 * k, 593, 220 + 20 * k, 0, 550, 200 + 20 * k, names[k].of("avg(", n));
    char text[64];
    tenths_label(text, sizeof text, line_k[cur_pos - 1]);
    outtextxy_value(550, 210 + 20 * k, text);
  }
}
