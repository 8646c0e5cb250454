// The order step of every pass, the evaluation, and the closing at the end of a game.
#include "trade/trade.h"

#include <cstring>

#include "game/game.h"
#include "market/market.h"
#include "platform/platform.h"

int32_t valuation;
int16_t order_side;

namespace {

// A fall of the next close below the band's threshold looks like an ex-rights day.
struct ex_rights_row {
  int32_t below;      // last close P < below
  int32_t threshold;  // notice when the change is below this
};

const ex_rights_row EX_RIGHTS_TABLE[] = {
    {100, -50},   {500, -80},   {1000, -100}, {1500, -200},
    {2000, -300}, {3000, -400}, {5000, -500}, {10000, -1000},
};

const char MARK_VALUED[3] = "評";

int16_t first_open(bool long_unit) {
  for (int16_t k = 0; k < trade_count; k++) {
    const trade_rec &r = trade_tbl[k];
    if (long_unit ? r.sell_date == 0 : r.buy_date == 0) return k;
  }
  return trade_count;
}

} // namespace

void order_step() {
  console_printf("\e[1;5H%52s", "");
  if (order_side == 1)
    buy_order();
  else if (order_side == 2)
    sell_order();
  else
    revalue();
  order_side = 0;
  if (ex_rights_check() == 1) {
    console_printf("\e[1;5H権利落ち？  何かキーを押して下さい。");
    read_char();
  }
}

int ex_rights_check() {
  int32_t last = cp[cur_pos - 1];
  int64_t change = int64_t(cp[cur_pos]) - last;
  for (const ex_rights_row &row : EX_RIGHTS_TABLE)
    if (last < row.below) return change < row.threshold ? 1 : 0;
  return 0;
}

void revalue() {
  int32_t last_close = cp[cur_pos - 1];
  int32_t end_date = date[cur_pos - 1];
  int64_t held = 0;
  if (position > 0) {
    for (int16_t k = first_open(true); k < trade_count; k++) {
      if (count_days(trade_tbl[k].buy_date, end_date) > max_term) console_write("\a", 1);
      held += trade_tbl[k].buy_amount;
    }
    // The whole position is valued as one sale: one fee, one minimum, one levy.
    valuation = clamp32(total_pl + trade_amount_wide(int64_t(last_close) * position, 2) - held);
  } else if (position < 0) {
    for (int16_t k = first_open(false); k < trade_count; k++) {
      if (count_days(trade_tbl[k].sell_date, end_date) > max_term) console_write("\a", 1);
      held += trade_tbl[k].sell_amount;
    }
    valuation = clamp32(total_pl + held - trade_amount_wide(int64_t(last_close) * -int32_t(position), 1));
  } else {
    valuation = total_pl;
  }
}

void settle_all() {
  int32_t last_close = cp[cur_pos - 1];
  int32_t end_date = date[cur_pos - 1];
  if (position > 0) {
    for (int16_t k = first_open(true); k < trade_count; k++) {
      trade_rec &r = trade_tbl[k];
      memcpy(r.sell_mark, MARK_VALUED, 3);
      r.sell_date = end_date;
      r.sell_price = last_close;
      r.sell_amount = trade_amount(last_close, 2);
      r.days = count_days(r.buy_date, r.sell_date);
      r.profit = clamp32(int64_t(r.sell_amount) - r.buy_amount);
      cash = clamp32(int64_t(cash) + int64_t(r.buy_price) * 1000);
      total_pl = clamp32(int64_t(total_pl) + r.profit);
      position = int16_t(position - 1);
    }
  } else if (position < 0) {
    for (int16_t k = first_open(false); k < trade_count; k++) {
      trade_rec &r = trade_tbl[k];
      memcpy(r.buy_mark, MARK_VALUED, 3);
      r.buy_date = end_date;
      r.buy_price = last_close;
      r.buy_amount = trade_amount(last_close, 1);
      r.days = count_days(r.sell_date, r.buy_date);
      r.profit = clamp32(int64_t(r.sell_amount) - r.buy_amount);
      cash = clamp32(int64_t(cash) + int64_t(r.sell_price) * 1000);
      total_pl = clamp32(int64_t(total_pl) + r.profit);
      position = int16_t(position + 1);
    }
  }
  valuation = total_pl;
}
