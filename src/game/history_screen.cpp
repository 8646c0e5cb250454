// --history's picture: a bar for every game's total, the running sum over them, and the
// figures per period below, in the chart's colours.
#include "game/game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/plot.h"
#include "platform/platform.h"

namespace {

constexpr int FRAME = 7, GAIN = 4, LOSS = 3, RUNNING = 14; // a gain red as a rising candle
constexpr int PANE_LEFT = 56, PANE_RIGHT = 631, PANE_TOP = 28, PANE_BOTTOM = 316;

// clang-format off
const text_pair HEADING = {"\e[1;3H成績の記録  %d回  勝ち %d  計 %s", "\e[1;3Hhistory  games %d  won %d  total %s"};
const text_pair AVERAGE = {"  平均 %s", "  average %s"};
const text_pair GAIN_NAME = {"利益", "gain"}, LOSS_NAME = {"損失", "loss"};
const text_pair RUNNING_NAME = {"累計（万円）", "running sum (10,000 yen)"};
const text_pair LAST_GAMES = {"   最近の %d回", "   the last %d games"};
// a row of each period: its name in as many columns as the longest one's
const text_pair PERIOD_ROW = {"\e[%d;3H%s %5d回  勝ち %5d  計 %15s", "\e[%d;3H%-7s games %5d  won %5d  total %15s"};
const text_pair SKIPPED = {"\e[25;3H読めない行 %d (飛ばしました)", "\e[25;3Hunreadable lines %d (skipped)"};
// with a language chosen: the key that closes, at the right of the bottom row
const text_pair CLOSE_HINT = {"何かキーを押すと終了します。", "Hit any key to close."};
// clang-format on

std::string money(int64_t v) { return money_text(clamp32(v)); }

} // namespace

void draw_history(const history_sums &h) {
  cleardevice();
  setviewport(0, 0, 639, 399, 0);
  settextstyle(FONT_SMALL, TEXT_HORIZ, 4);
  console_printf("\e[2J");
  const history_tally &all = h.all;
  console_printf(text_of(HEADING), all.games, all.wins, money(all.total).c_str());
  if (all.games > 0) console_printf(text_of(AVERAGE), money(all.total / all.games).c_str());

  // One pixel column at the least for a game: the games that do not fit are the oldest.
  int width = PANE_RIGHT - PANE_LEFT;
  static_assert(PANE_RIGHT - PANE_LEFT == HISTORY_PICTURE_GAMES);
  size_t from = size_t(all.games) - h.totals.size(); // games left out, the oldest
  std::vector<int64_t> totals(h.totals.begin(), h.totals.end()), running(h.running.begin(), h.running.end());
  int64_t lo = 0, hi = 0;
  for (size_t i = 0; i < totals.size(); i++) {
    lo = std::min({lo, totals[i], running[i]});
    hi = std::max({hi, totals[i], running[i]});
  }
  setcolor(FRAME);
  setlinestyle(LINE_SOLID, 0, 1);
  rectangle(PANE_LEFT - 4, PANE_TOP - 6, PANE_RIGHT + 4, PANE_BOTTOM + 6);
  plot_area a = plot_pane(PANE_LEFT, PANE_TOP, PANE_RIGHT, PANE_BOTTOM, lo, hi);
  plot_level(a, 0, FRAME, 0x1111);
  int n = int(totals.size());
  int slot = n > 0 ? std::max(1, width / n) : 1;
  int zero = plot_y(a, 0);
  for (int i = 0; i < n; i++) {
    int x = PANE_LEFT + i * width / std::max(1, n) + (slot > 2 ? 1 : 0);
    int64_t t = totals[size_t(i)];
    int colour = t > 0 ? GAIN : t < 0 ? LOSS : FRAME; // a game of 0 is neither won nor lost
    setfillstyle(FILL_SOLID, colour);
    bar(x, zero, x + std::max(0, slot - (slot > 2 ? 3 : 1)), plot_y(a, totals[size_t(i)]));
  }
  // the running sum through the middle of each game's bar
  a.left += slot / 2;
  a.right = a.left + (n > 1 ? (n - 1) * width / n : 0);
  plot_curve(a, running.data(), n, n, RUNNING);
  setcolor(FRAME);
  char text[24];
  for (int64_t v : {hi, lo}) {
    // in units of 10,000 yen; below 1,000,000 yen with a decimal, so small totals do not read 0
    if (v > -1000000 && v < 1000000)
      snprintf(text, sizeof text, "%.1f", static_cast<double>(v) / 10000);
    else
      snprintf(text, sizeof text, "%lld", static_cast<long long>(v / 10000));
    label_left_of(PANE_LEFT - 8, plot_y(a, v), text);
  }
  if (hi != 0 && lo != 0) label_left_of(PANE_LEFT - 8, zero, "0");

  swatch(21, 3, GAIN, 0xFFFF);
  console_printf("\e[21;5H%s", text_of(GAIN_NAME));
  swatch(21, 11, LOSS, 0xFFFF);
  console_printf("\e[21;13H%s", text_of(LOSS_NAME));
  swatch(21, 19, RUNNING, 0xFFFF);
  console_printf("\e[21;21H%s", text_of(RUNNING_NAME));
  if (from > 0) console_printf(text_of(LAST_GAMES), n);
  for (int16_t p = 0; p < 3; p++) {
    const history_tally &t = h.periods[p];
    console_printf(text_of(PERIOD_ROW), 22 + p, text_of(PERIOD_NAMES[p]), t.games, t.wins,
                   money(t.total).c_str());
    if (t.games > 0) console_printf(text_of(AVERAGE), money(t.total / t.games).c_str());
  }
  if (h.skipped > 0) console_printf(text_of(SKIPPED), h.skipped);
  if (language_chosen)
    console_printf("\e[25;%dH%s", 80 - int(strlen(text_of(CLOSE_HINT))), text_of(CLOSE_HINT));
}
