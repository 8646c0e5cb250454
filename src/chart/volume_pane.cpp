// The volume pane under the candles and the data line with the figures of the last bar.
#include <algorithm>
#include <cstdio>

#include "chart/chart.h"
#include "game_state/game_state.h"
#include "market/market.h"
#include "platform/platform.h"
#include "settings/settings.h"

int16_t vol_to_y(float v) {
  // Without a positive top of the scale every bar stands as a one-row bar on the bottom edge.
  if (vol_hi <= 0) return 70;
  return scaled_row(v, 0, vol_hi, 70);
}

namespace {

// The row of each volume bar's top at the present top of the scale, kept until it changes.
int16_t volume_rows[MAXDATA];
bar_rows volume_rows_kept;

} // namespace

void draw_volume_pane() {
  setviewport(0, 0, 639, 399, 0);
  setcolor(7);
  setlinestyle(LINE_SOLID, 0, 1);
  if (!chart_scale_kept()) rectangle(30, 305, 639, 380); // the first to paint there, as the price frame

  setviewport(40, 310, 629, 375, 0);
  setfillstyle(FILL_SOLID, 15);
  keep_bar_rows(volume_rows_kept, 0, vol_hi, [](int a, int b) {
    row_scale scale(0, vol_hi, 70); // as vol_to_y
    for (int i = a; i < b; i++) volume_rows[i] = vol_hi <= 0 ? 70 : scale.row(vol[i]);
  });
  int body_half = (bar_width - 1) / 2;
  int lo, hi, spans[MAX_PASS_BOXES][2]; // as the candles
  rows_reached(volume_rows, 1, start_pos + 1, &lo, &hi);
  if (chart_bars_at_once(bar_width, body_half, false, [](int i, chart_bar &c) {
        c.body[0] = 70, c.body[1] = volume_rows[i], c.colour = 15;
      }))
    return;
  int n = reaching_bars(start_pos, cur_pos, body_half, body_half, std::min(lo, 70), std::max(hi, 70), spans);
  for (int s = 0; s < n; s++)
    for (int i = spans[s][0]; i <= spans[s][1]; i++) {
      int x = (i - start_pos) * bar_width;
      int16_t top = volume_rows[i];
      if (drawing_reaches(x - body_half, 70, x + body_half, top)) bar(x - body_half, 70, x + body_half, top);
    }
}

void draw_data_line() {
  setviewport(0, 0, 639, 399, 0);
  setfillstyle(FILL_SOLID, 0);
  bar(10, 384, 320, 398); // the line changes every step without a screen clear
  setcolor(14);
  if (show_data % 2 == 0) return;

  int j = cur_pos - 1;
  int32_t change = static_cast<int32_t>(static_cast<int64_t>(cp[j]) - cp[j - 1]);
  char text[128];
  text_out line(text, sizeof text); // "%5ld %5ld %5ld  [ %ld ] %5ld (%+4ld)"
  line.number(op[j], 5);
  line.put(" ");
  line.number(hp[j], 5);
  line.put(" ");
  line.number(lp[j], 5);
  line.put("  [ ");
  line.number(cp[j]);
  line.put(" ] ");
  line.number(vol[j], 5);
  line.put(" (");
  line.number(change, 4, true);
  line.put(")");
  settextstyle(FONT_SMALL, TEXT_HORIZ, 5);
  outtextxy_value(10, 384, text);
  settextstyle(FONT_SMALL, TEXT_HORIZ, 4);
}
