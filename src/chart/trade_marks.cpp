// The player's fills on the candles: a buy under its bar, a sale over it, in the colours the
// results screen marks them with; and the line after the last bar of a game.
#include <cstdint>

#include "chart/chart.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace {

constexpr int BUY_COLOR = 12, SALE_COLOR = 9, END_COLOR = 14;
constexpr int GAP = 2, ROWS = 4; // pixels between the bar and the tip; rows of the triangle
constexpr int LABEL_STEP = 9;    // rows between the levels of labels that would run into each other

void price_viewport() { setviewport(40, 30, 629, 270, 0); }

} // namespace

int trade_mark_x(int16_t i) { return (i - start_pos) * bar_width; }

int trade_label_left(int16_t i) { return trade_mark_x(i) + ROWS + 1; }

int trade_mark_tip(int16_t i, bool buy) {
  return buy ? price_to_y(float(lp[i])) + GAP : price_to_y(float(hp[i])) - GAP;
}

void draw_trade_mark(int16_t i, bool buy, const char *label, int level) {
  price_viewport();
  int x = trade_mark_x(i), tip = trade_mark_tip(i, buy);
  setcolor(buy ? BUY_COLOR : SALE_COLOR);
  setlinestyle(LINE_SOLID, 0, 1);
  for (int k = 0; k < ROWS; k++) {
    int y = buy ? tip + k : tip - k;
    line(x - k, y, x + k, y);
  }
  if (label) {
    // beside the triangle's base, its middle on the base row
    int base = buy ? tip + ROWS - 1 + level * LABEL_STEP : tip - ROWS + 1 - level * LABEL_STEP;
    settextstyle(FONT_SMALL, TEXT_HORIZ, 4);
    outtextxy(trade_label_left(i), base - 5, label);
  }
  setviewport(0, 0, 639, 399, 0);
}

void draw_bar_divider(int16_t i) {
  price_viewport();
  int x = trade_mark_x(i) - bar_width / 2;
  setcolor(END_COLOR);
  setlinestyle(LINE_USER, 0x3333, 1);
  line(x, -10, x, 250);
  setlinestyle(LINE_SOLID, 0, 1);
  setviewport(40, 310, 629, 375, 0); // through the volume pane too
  line(x, -5, x, 70);
  setviewport(0, 0, 639, 399, 0);
}
