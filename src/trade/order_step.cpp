// The order step of every pass, the evaluation, and the closing at the end of a game.
#include "trade/trade.h"

#include "game_state/game_state.h"
#include "market/market.h"
#include "platform/platform.h"
#include "settings/settings.h"

int32_t valuation;

namespace {

// A fall of the next close below the band's threshold looks like an ex-rights day.
struct ex_rights_row {
  int32_t below;     // last close P < below
  int32_t threshold; // notice when the change is below this
};

// clang-format off
const ex_rights_row EX_RIGHTS_TABLE[] = {
    {100, -50},   {500, -80},   {1000, -100}, {1500, -200},
    {2000, -300}, {3000, -400}, {5000, -500}, {10000, -1000},
};
// clang-format on

// clang-format off
const text_pair EX_RIGHTS = {"権利落ち？  何かキーを押して下さい。", "Ex-rights?  Hit any key."};
// clang-format on

} // namespace

void order_step() {
  // "\e[1;5H%52s" of "", on every pass: written as it is, without printf, and kept
  static const char CLEAR[] = "\e[1;5H                                                    ";
  static_assert(sizeof CLEAR - 1 == 6 + 52);
  console_write_kept(CLEAR, sizeof CLEAR - 1);
  if (order_side == 1)
    buy_order();
  else if (order_side == 2)
    sell_order();
  else
    revalue();
  if (ex_rights_check() == 1) {
    console_printf("\e[1;5H%s", text_of(EX_RIGHTS));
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

int64_t open_profit(int32_t close) {
  if (position == 0) return 0;
  bool long_units = position > 0;
  int64_t held = 0;
  for (int16_t k = oldest_open(long_units); k < trade_count; k++)
    held += long_units ? trade_tbl[k].buy_amount : trade_tbl[k].sell_amount;
  // The whole position is valued as one sale (or one purchase): one fee, one minimum, one levy.
  if (long_units) return trade_amount_wide(int64_t(close) * position, 2) - held;
  return held - trade_amount_wide(int64_t(close) * -int32_t(position), 1);
}

void revalue() {
  int32_t end_date = date[cur_pos - 1];
  if (position != 0) {
    bool long_units = position > 0;
    for (int16_t k = oldest_open(long_units); k < trade_count; k++) {
      int32_t opened = long_units ? trade_tbl[k].buy_date : trade_tbl[k].sell_date;
      if (count_days(opened, end_date) > max_term) console_write("\a", 1);
    }
  }
  valuation = clamp32(total_pl + open_profit(cp[cur_pos - 1]));
}

void settle_all() {
  int32_t last_close = cp[cur_pos - 1];
  int32_t end_date = date[cur_pos - 1];
  bool long_units = position > 0;
  if (position != 0)
    for (int16_t k = oldest_open(long_units); k < trade_count; k++)
      close_unit(trade_tbl[k], long_units, MARK_VALUED.ja, end_date, last_close);
  valuation = clamp32(total_pl);
}
