// The results of a game: its figures, worked out from the trade table, the evaluation after
// each step and the bars played, and nothing else.
#include "game/game.h"

#include <cstdio>
#include <cstring>

namespace {

// A side filled by an order: opened (建) or closed (落) by the player, not at the end (評).
bool order_side_filled(const char mark[3]) { return mark[0] != '\0' && memcmp(mark, MARK_VALUED.ja, 2) != 0; }

// The bar of a date among the bars played; -1 when it is none of them.
int16_t bar_of(const game_record &g, int32_t day) {
  for (int16_t i = 0; i < g.bars; i++)
    if (g.dates[i] == day) return i;
  return -1;
}

// clang-format off
const char *const END_WORDS[] = {"esc", "finished", "loss_limit", "target", "signal"};
const char *const PERIOD_WORDS[] = {"daily", "weekly", "monthly"};
// clang-format on

} // namespace

game_record recorded_game() {
  game_record g{};
  g.trades = trade_tbl;
  g.trade_count = trade_count;
  int16_t first = int16_t(first_pos - 1);
  g.dates = date + first;
  g.closes = cp + first;
  g.steps = int16_t(cur_pos - first_pos);
  // the bar after the last one, when the data has it: an order of the last pass fills there
  g.bars = int16_t(cur_pos < bar_count ? g.steps + 2 : g.steps + 1);
  g.evals = step_eval;
  g.first_open = op[first_pos];
  g.total = total_pl;
  g.fund = init_fund;
  g.loss_limit = max_loss;
  g.target = target_profit;
  g.end = game_end;
  return g;
}

int16_t buy_hold_units(int32_t fund, int32_t open) {
  int64_t value = int64_t(open) * 1000;
  if (open <= 0 || fund <= 0 || value > INT32_MAX || trade_amount_wide(open, 1) > INT32_MAX) return 0;
  int64_t units = (int64_t(fund) - 1) / value; // the cash left must stay above 0
  return int16_t(units > MAXTRADE ? MAXTRADE : units);
}

int64_t buy_hold_value(int16_t units, int32_t open, int32_t close) {
  return int64_t(units) * (int64_t(trade_amount(close, 2)) - trade_amount(open, 1));
}

int64_t max_drawdown(const int32_t *values, int count) {
  int64_t peak = 0, worst = 0;
  for (int i = 0; i < count; i++) {
    if (values[i] > peak) peak = values[i];
    if (peak - values[i] > worst) worst = peak - values[i];
  }
  return worst;
}

game_results results_of(const game_record &g) {
  game_results r{};
  int64_t days = 0;
  for (int16_t k = 0; k < g.trade_count; k++) {
    const trade_rec &t = g.trades[k];
    r.units_bought += order_side_filled(t.buy_mark);
    r.units_sold += order_side_filled(t.sell_mark);
    if (t.buy_date == 0 || t.sell_date == 0) continue; // not closed (the game closes every unit)
    r.closed++;
    days += t.days;
    if (t.profit > 0) {
      r.wins++;
      r.gross_profit += t.profit;
      if (t.profit > r.largest_profit) r.largest_profit = t.profit;
    } else if (t.profit < 0) {
      r.losses++;
      r.gross_loss += t.profit;
      if (t.profit < r.largest_loss) r.largest_loss = t.profit;
    }
    // fees: what a purchase pays above its value, what a sale gets below it
    int64_t levy = sale_levy(int64_t(t.sell_price) * 1000);
    r.levy += levy;
    r.commission += (int64_t(t.buy_amount) - int64_t(t.buy_price) * 1000) +
                    (int64_t(t.sell_price) * 1000 - t.sell_amount - levy);
  }
  if (r.closed > 0) {
    r.win_rate = 100.0 * r.wins / r.closed;
    r.avg_days = double(days) / r.closed;
  }
  if (r.wins > 0) r.avg_profit = r.gross_profit / r.wins;
  if (r.losses > 0) {
    r.avg_loss = r.gross_loss / r.losses;
    r.has_profit_factor = true;
    r.profit_factor = double(r.gross_profit) / double(-r.gross_loss);
  }
  r.max_drawdown = max_drawdown(g.evals, g.steps + 1);
  r.total = g.total;
  r.buy_hold_units = buy_hold_units(g.fund, g.first_open);
  r.buy_hold = buy_hold_value(r.buy_hold_units, g.first_open, g.closes[g.steps]);
  r.end = g.end;
  return r;
}

std::vector<fill_mark> fill_marks(const game_record &g, bool end_closes) {
  std::vector<fill_mark> marks;
  auto side = [&](const char mark[3], int32_t day, int32_t price, bool buy, const trade_rec &t) {
    bool valued = mark[0] != '\0' && !order_side_filled(mark);
    if (!order_side_filled(mark) && !(end_closes && valued)) return;
    int16_t bar = bar_of(g, day);
    if (bar < 0) return;
    bool closes = memcmp(mark, MARK_OPEN.ja, 2) != 0;
    marks.push_back({bar, price, buy, closes, closes ? t.profit : 0});
  };
  for (int16_t k = 0; k < g.trade_count; k++) {
    const trade_rec &t = g.trades[k];
    side(t.buy_mark, t.buy_date, t.buy_price, true, t);
    side(t.sell_mark, t.sell_date, t.sell_price, false, t);
  }
  return marks;
}

const char *end_word(game_end_kind end) {
  int i = int(end);
  return i >= 0 && i < int(sizeof END_WORDS / sizeof *END_WORDS) ? END_WORDS[i] : "esc";
}

const char *period_word(int16_t period) {
  return period >= 0 && period <= 2 ? PERIOD_WORDS[period] : "daily";
}

std::string iso_date(int32_t yymmdd) {
  char text[32];
  snprintf(text, sizeof text, "%04ld-%02ld-%02ld", long(1900 + yymmdd / 10000), long(yymmdd / 100 % 100),
           long(yymmdd % 100));
  return text;
}
