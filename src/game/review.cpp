// The review after a game: the candles of the bars played, with the layers of the game and
// every fill marked, then past a line where the game ended the bars that followed. The
// game's own chart draws it, on a window of the history the player moves.
#include "game/game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "chart/chart.h"
#include "platform/platform.h"
#include "trade/trade.h"

namespace {

// clang-format off
// the bar on the right edge: steps from the game's first bar (as the results count them), or
// bars after its last
const text_pair PLAYED_BAR = {"%s  %d / %d本", "%s  %d / %d bars"};
const text_pair BAR_AFTER = {"%s  終了後 %d本目", "%s  %d after end"};
const text_pair REVIEW_KEYS = {"←/→ PgUp/Dn Home End ESC", "<-/-> PgUp/Dn Home End ESC"};
// clang-format on

// Where the review stands: the bars it holds and the last one on the chart.
struct review_view {
  int16_t first;       // the first bar of the game's first chart
  int16_t begin;       // the bar before the first step: the first bar played
  int16_t last_played; // the game's last bar
  int16_t last;        // the last bar the review holds
  int16_t at;          // the last bar on the chart
  int16_t width;       // bars on a screen: as many as the game's chart grew to
};

// The marks of one bar and side: the sides filled there, and the profit of the units they closed.
struct mark_key {
  int16_t bar;
  bool buy;
  bool operator<(const mark_key &o) const { return bar != o.bar ? bar < o.bar : buy < o.buy; }
};
struct mark_sum {
  bool closes = false;
  int64_t profit = 0;
};

void draw_view(const game_record &g, const review_view &v, const std::map<mark_key, mark_sum> &marks) {
  cleardevice();
  console_printf("\e[2J");
  start_pos = std::max<int16_t>(v.first, int16_t(v.at - v.width + 1));
  cur_pos = int16_t(v.at + 1);
  set_scale();
  begin_chart_pass(true);
  draw_price_pane();
  draw_volume_pane();
  setviewport(0, 0, 639, 399, 0);
  if (show_avg & 1) draw_averages();
  if (show_rci & 1) draw_rci();
  // a label that would run into the one before it on its side goes a level further out
  int label_end[2] = {-1000, -1000}, level[2] = {0, 0};
  settextstyle(FONT_SMALL, TEXT_HORIZ, 4);
  for (const auto &[key, sum] : marks) {
    if (key.bar < start_pos || key.bar >= cur_pos) continue;
    if (!sum.closes) {
      draw_trade_mark(key.bar, key.buy, nullptr);
      continue;
    }
    char label[24];
    snprintf(label, sizeof label, "%+lld", static_cast<long long>(sum.profit));
    int side = key.buy ? 1 : 0, left = trade_label_left(key.bar);
    level[side] = left <= label_end[side] ? (level[side] + 1) % 3 : 0;
    label_end[side] = left + text_width(label) + 2;
    draw_trade_mark(key.bar, key.buy, label, level[side]);
  }
  int16_t after = int16_t(v.last_played + 1);
  if (after > start_pos && after < cur_pos) draw_bar_divider(after);
  draw_data_line();
  end_chart_pass(false);

  const char *period = text_of(PERIOD_NAMES[chart_period >= 0 && chart_period <= 2 ? chart_period : 0]);
  console_printf("\e[1;3H[%ld] %-12s  %s  %s - %s", long(stock_code), stock_name, period,
                 iso_date(g.dates[0]).c_str(), iso_date(g.dates[g.steps]).c_str());
  char where[64];
  std::string day = iso_date(date[v.at]);
  if (v.at <= v.last_played)
    snprintf(where, sizeof where, text_of(PLAYED_BAR), day.c_str(), v.at - v.begin, int(g.steps));
  else
    snprintf(where, sizeof where, text_of(BAR_AFTER), day.c_str(), v.at - v.last_played);
  console_printf("\e[1;%dH%s", 80 - int(strlen(where)), where);
  const char *keys = text_of(REVIEW_KEYS);
  console_printf("\e[19;%dH%s", 80 - int(strlen(keys)), keys);
}

} // namespace

bool review_key(int ch) { return ch == 'r' || ch == 'R'; }

void review_game(const game_record &g) {
  const int16_t saved_start = start_pos, saved_cur = cur_pos;
  review_view v{};
  v.begin = int16_t(first_pos - 1);
  v.first = std::max<int16_t>(0, int16_t(first_pos - 440 / bar_width));
  v.last_played = int16_t(v.begin + g.steps);
  v.last = int16_t(std::min<int32_t>(bar_count - 1, int32_t(v.last_played) + REVIEW_AFTER));
  v.at = v.last_played;
  v.width = int16_t(440 / bar_width + 19);

  std::map<mark_key, mark_sum> marks;
  for (const fill_mark &f : fill_marks(g, true)) {
    mark_sum &m = marks[{int16_t(v.begin + f.bar), f.buy}];
    if (f.closes) {
      m.closes = true;
      m.profit += f.profit;
    }
  }

  for (;;) {
    draw_view(g, v, marks);
    uint16_t k = read_screen_key(key_wait::review);
    int at = v.at;
    if (k == KEY_ESC) break;
    if (k == KEY_LEFT)
      at--;
    else if (k == KEY_RIGHT)
      at++;
    else if (k == KEY_PGUP)
      at -= v.width;
    else if (k == KEY_PGDN)
      at += v.width;
    else if (k == KEY_HOME)
      at = v.begin;
    else if (k == KEY_HELP)
      at = v.last;
    else if (k == KEY_F1)
      show_date++;
    else if (k == KEY_F2)
      show_price++;
    else if (k == KEY_F3)
      show_avg++;
    else if (k == KEY_F4)
      show_rci++;
    else if (k == KEY_F5)
      show_data++;
    v.at = int16_t(std::clamp<int>(at, v.begin, v.last));
  }
  start_pos = saved_start;
  cur_pos = saved_cur;
  cleardevice();
  console_printf("\e[2J");
}
