// The results screen after a game: the stock revealed, the closes with every fill, the
// evaluation against holding the stock, the figures and the history's line. The chart's
// colours and stroked font; the labels on the text screen, as the game's other texts.
#include "game/game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/plot.h"
#include "platform/platform.h"

// clang-format off
const text_pair PERIOD_NAMES[3] = {{"日足", "daily"}, {"週足", "weekly"}, {"月足", "monthly"}};
// clang-format on

namespace {

// colours, as the chart uses them
constexpr int FRAME = 7, CLOSES = 15, BUY = 12, SELL = 9;
constexpr int EVALUATION = 14, BUY_HOLD = 13, LOSS_LIMIT = 12, TARGET = 10;
constexpr uint16_t DOTS = 0x1111, DASHES = 0x5555;

// The panes: closes with the fills above, the evaluation below; text rows 9 and 16 name their lines.
constexpr int PANE_LEFT = 48, PANE_RIGHT = 631;
constexpr int PRICE_TOP = 20, PRICE_BOTTOM = 120;
constexpr int EVAL_TOP = 152, EVAL_BOTTOM = 232;

// clang-format off
const text_pair END_NAMES[] = {
    {"ESC", "ESC"}, {"データ終了", "end of data"}, {"損失限度", "loss limit"}, {"目標達成", "target met"},
    {"中断", "signal"},
};
const text_pair STEPS = {"%d本", "%d bars"};
// the names of the panes' lines, each after its swatch
const text_pair TOP_LABELS[] = {{"終値", "closes"}, {"買い", "buys"}, {"売り", "sales"}};
const text_pair EVAL_LABELS[] = {
    {"評価", "P/L"}, {"バイ＆ホールド", "buy and hold"}, {"０", "0"}, {"損失限度", "loss limit"},
    {"目標（万円）", "target (10,000 yen)"},
};
// the figures, a label at the left of each and its value at the right
const text_pair UNITS = {"売買単位数", "units"}, UNITS_VALUE = {"買 %d  売 %d", "bought %d  sold %d"};
const text_pair WINS_LOSSES = {"勝ち / 負け", "wins / losses"}, WIN_RATE = {"勝率", "win rate"};
const text_pair AVG_PROFIT = {"平均利益", "average profit"}, AVG_LOSS = {"平均損失", "average loss"};
const text_pair PROFIT_FACTOR = {"プロフィットファクター", "profit factor"};
const text_pair LARGEST_PROFIT = {"最大利益", "largest profit"}, LARGEST_LOSS = {"最大損失", "largest loss"};
const text_pair MAX_DRAWDOWN = {"最大ドローダウン", "max drawdown"};
const text_pair AVG_DAYS = {"平均保有日数", "average days held"}, DAYS_VALUE = {"%.1f日", "%.1f days"};
const text_pair COMMISSION = {"手数料", "commission"}, LEVY = {"取引税", "levy"};
const text_pair TOTAL = {"合計損益", "total P/L"};
const text_pair BUY_HOLD_NAME = {"バイ＆ホールド", "buy and hold"}, BUY_HOLD_VALUE = {"(%d単位) %s", "(%d units) %s"};
const text_pair END_NAME = {"終了", "end"}, LIMITS = {"限度 / 目標", "limits"};
// the history's line: this stock, every stock
const text_pair THIS_STOCK = {"この銘柄 %d回 勝ち %d 計 %s", "stock: games %d, won %d, %s"};
const text_pair ALL_STOCKS = {"   全銘柄 %d回 勝ち %d 計 %s", "   all: games %d, won %d, %s"};
const text_pair NOT_KEPT = {"成績の記録 (history.csv) に書けませんでした。",
                            "The game could not go into the history (history.csv)."};
// with a language chosen: the keys that go on, at the right of the row under the closes
const text_pair CLOSE_HINT = {"Ｒで振り返り、他のキーで終了します。", "R to review, any other key to close."};
// clang-format on

// A fill: an up triangle under a buy's price, a down triangle over a sale's.
void fill_triangle(int x, int y, bool buy) {
  setcolor(buy ? BUY : SELL);
  for (int k = 0; k < 5; k++) {
    int row = buy ? y + k : y - k;
    line(x - k, row, x + k, row);
  }
}

void frame(int top, int bottom) {
  setcolor(FRAME);
  setlinestyle(LINE_SOLID, 0, 1);
  rectangle(PANE_LEFT, top, PANE_RIGHT + 8, bottom);
}

// The x of every bar: the bars played, and one more place when a fill lies on the bar after them.
int slots(const game_record &g, const std::vector<fill_mark> &fills) {
  int n = g.steps + 1;
  for (const fill_mark &f : fills)
    if (f.bar + 1 > n) n = f.bar + 1;
  return n;
}

void draw_prices(const game_record &g, const std::vector<fill_mark> &fills) {
  frame(PRICE_TOP - 4, PRICE_BOTTOM + 4);
  int64_t lo = g.closes[0], hi = g.closes[0];
  for (int i = 0; i <= g.steps; i++)
    lo = std::min<int64_t>(lo, g.closes[i]), hi = std::max<int64_t>(hi, g.closes[i]);
  for (const fill_mark &f : fills) lo = std::min<int64_t>(lo, f.price), hi = std::max<int64_t>(hi, f.price);
  plot_area a = plot_pane(PANE_LEFT + 4, PRICE_TOP + 6, PANE_RIGHT, PRICE_BOTTOM - 6, lo, hi);
  int n = slots(g, fills);
  std::vector<int64_t> closes(g.closes, g.closes + g.steps + 1);
  plot_curve(a, closes.data(), int(closes.size()), n, CLOSES);
  for (const fill_mark &f : fills) fill_triangle(plot_x(a, f.bar, n), plot_y(a, f.price), f.buy);
  setcolor(FRAME);
  char text[24];
  snprintf(text, sizeof text, "%lld", static_cast<long long>(hi));
  label_left_of(PANE_LEFT - 4, plot_y(a, hi), text);
  snprintf(text, sizeof text, "%lld", static_cast<long long>(lo));
  label_left_of(PANE_LEFT - 4, plot_y(a, lo), text);
}

void draw_evaluation(const game_record &g, const game_results &r, int n) {
  frame(EVAL_TOP - 4, EVAL_BOTTOM + 4);
  std::vector<int64_t> evals(g.evals, g.evals + g.steps + 1), held(size_t(g.steps) + 1, 0);
  for (int i = 1; i <= g.steps; i++)
    held[size_t(i)] = buy_hold_value(r.buy_hold_units, g.first_open, g.closes[i]);
  int64_t lo = std::min<int64_t>({0, g.loss_limit, g.target}),
          hi = std::max<int64_t>({0, g.loss_limit, g.target});
  for (size_t i = 0; i < evals.size(); i++) {
    lo = std::min({lo, evals[i], held[i]});
    hi = std::max({hi, evals[i], held[i]});
  }
  plot_area a = plot_pane(PANE_LEFT + 4, EVAL_TOP + 4, PANE_RIGHT, EVAL_BOTTOM - 4, lo, hi);
  plot_level(a, 0, FRAME, DOTS);
  plot_level(a, g.loss_limit, LOSS_LIMIT, DASHES);
  plot_level(a, g.target, TARGET, DASHES);
  plot_curve(a, held.data(), int(held.size()), n, BUY_HOLD);
  plot_curve(a, evals.data(), int(evals.size()), n, EVALUATION);
  // the three levels in units of 10,000 yen, as the command line gives them; none over another
  struct level {
    int64_t value;
    int color;
  } levels[] = {{g.target, TARGET}, {0, FRAME}, {g.loss_limit, LOSS_LIMIT}};
  std::vector<int> taken;
  for (const level &l : levels) {
    int y = plot_y(a, l.value);
    bool free = true;
    for (int t : taken) free = free && (y - t > 9 || t - y > 9);
    if (!free) continue;
    taken.push_back(y);
    char text[24];
    snprintf(text, sizeof text, "%lld", static_cast<long long>(l.value / 10000));
    setcolor(l.color);
    label_left_of(PANE_LEFT - 4, y, text);
  }
}

// The labels of the two panes' lines, each after its swatch.
void legend(int row, const int *colors, const uint16_t *patterns, const text_pair *labels, int count) {
  int col = 7;
  for (int i = 0; i < count; i++) {
    const char *label = text_of(labels[i]);
    swatch(row, col, colors[i], patterns[i]);
    console_printf("\e[%d;%dH%s", row, col + 2, label);
    col += 2 + int(strlen(label)) + 2;
  }
}

std::string money(int64_t v) { return money_text(clamp32(v)); }

void figures(const game_results &r, const game_record &g) {
  char v[48];
  constexpr int L = 3, R = 43, W = 36;
  auto figure = [](int row, int col, const text_pair &label, const char *value) {
    text_figure(row, col, text_of(label), value, W);
  };
  snprintf(v, sizeof v, text_of(UNITS_VALUE), r.units_bought, r.units_sold);
  figure(17, L, UNITS, v);
  snprintf(v, sizeof v, "%d / %d", r.wins, r.losses);
  figure(18, L, WINS_LOSSES, v);
  if (r.closed > 0)
    snprintf(v, sizeof v, "%.1f%%", r.win_rate);
  else
    snprintf(v, sizeof v, "-");
  figure(19, L, WIN_RATE, v);
  figure(20, L, AVG_PROFIT, money(r.avg_profit).c_str());
  figure(21, L, AVG_LOSS, money(r.avg_loss).c_str());
  if (r.has_profit_factor)
    snprintf(v, sizeof v, "%.2f", r.profit_factor);
  else
    snprintf(v, sizeof v, "-");
  figure(22, L, PROFIT_FACTOR, v);
  figure(23, L, LARGEST_PROFIT, money(r.largest_profit).c_str());
  figure(24, L, LARGEST_LOSS, money(r.largest_loss).c_str());

  figure(17, R, MAX_DRAWDOWN, money(r.max_drawdown).c_str());
  snprintf(v, sizeof v, text_of(DAYS_VALUE), r.avg_days);
  figure(18, R, AVG_DAYS, v);
  figure(19, R, COMMISSION, money(r.commission).c_str());
  figure(20, R, LEVY, money(r.levy).c_str());
  figure(21, R, TOTAL, money(r.total).c_str());
  snprintf(v, sizeof v, text_of(BUY_HOLD_VALUE), r.buy_hold_units, money(r.buy_hold).c_str());
  figure(22, R, BUY_HOLD_NAME, v);
  figure(23, R, END_NAME, text_of(END_NAMES[r.end]));
  std::string limits = money(g.loss_limit) + " / " + money(g.target);
  figure(24, R, LIMITS, limits.c_str());
}

} // namespace

void draw_results(const game_record &g, const game_results &r, const history_tally *stock,
                  const history_tally *all) {
  cleardevice();
  setviewport(0, 0, 639, 399, 0);
  settextstyle(FONT_SMALL, TEXT_HORIZ, 4);
  console_printf("\e[2J");

  const char *period = text_of(PERIOD_NAMES[chart_period >= 0 && chart_period <= 2 ? chart_period : 0]);
  console_printf("\e[1;3H[%ld] %-12s  %s  %s - %s  ", long(stock_code), stock_name, period,
                 iso_date(g.dates[0]).c_str(), iso_date(g.dates[g.steps]).c_str());
  console_printf(text_of(STEPS), int(g.steps));

  std::vector<fill_mark> fills = fill_marks(g);
  draw_prices(g, fills);
  draw_evaluation(g, r, slots(g, fills));

  const int top_colors[] = {CLOSES, BUY, SELL};
  const uint16_t top_patterns[] = {0xFFFF, 0xFFFF, 0xFFFF};
  legend(9, top_colors, top_patterns, TOP_LABELS, 3);
  const int eval_colors[] = {EVALUATION, BUY_HOLD, FRAME, LOSS_LIMIT, TARGET};
  const uint16_t eval_patterns[] = {0xFFFF, 0xFFFF, DOTS, DASHES, DASHES};
  legend(16, eval_colors, eval_patterns, EVAL_LABELS, 5);
  if (language_chosen)
    console_printf("\e[9;%dH%s", 80 - int(strlen(text_of(CLOSE_HINT))), text_of(CLOSE_HINT));

  figures(r, g);

  if (stock && all) {
    console_printf("\e[25;3H");
    console_printf(text_of(THIS_STOCK), stock->games, stock->wins, money(stock->total).c_str());
    console_printf(text_of(ALL_STOCKS), all->games, all->wins, money(all->total).c_str());
  } else {
    console_printf("\e[25;3H%s", text_of(NOT_KEPT));
  }
}
