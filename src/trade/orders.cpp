// The trade table and the buy and sell orders with their fills.
#include "trade/trade.h"

#include <cstdlib>
#include <cstring>

#include "game_state/game_state.h"
#include "market/market.h"
#include "platform/platform.h"
#include "settings/settings.h"

trade_rec *trade_tbl;
int16_t trade_count;
int32_t cash;
int16_t position;
int64_t total_pl;

namespace {

// The notices and the limit order's prompt and fills, at the top left over the row the order
// step has cleared.
// clang-format off
const text_pair NO_FUNDS = {"資金不足です。  何かキーを押して下さい。", "Not enough funds.  Hit any key."};
const text_pair NO_SHORT = {"空売りは出来ません。 何かキーを押して下さい", "No short selling. Hit any key"};
// The table has room for MAXTRADE units; one more opening is refused like one without funds.
const text_pair TABLE_FULL = {"取引表が一杯です。  何かキーを押して下さい。", "The trade table is full.  Hit any key."};
const text_pair BUY_PROMPT = {"買注文 = ", "Buy order = "};
const text_pair SELL_PROMPT = {"売注文 = ", "Sell order = "};
const text_pair BUY_FILLED = {"\e[1;5H%ld 円で買い注文が約定しました。", "\e[1;5HThe buy order filled at %ld yen."};
const text_pair BUY_NOT_FILLED = {"\e[1;5H%ld 円の買い注文は約定しませんでした。",
                                  "\e[1;5HThe buy order at %ld yen did not fill."};
const text_pair SELL_FILLED = {"\e[1;5H%ld 円で売り注文が約定しました。", "\e[1;5HThe sell order filled at %ld yen."};
const text_pair SELL_NOT_FILLED = {"\e[1;5H%ld 円の売り注文は約定しませんでした。",
                                   "\e[1;5HThe sell order at %ld yen did not fill."};
// clang-format on

const char LIMIT_SEPARATORS[] = ",. /-";

void notice(const text_pair &text) {
  console_printf("\e[1;5H%s", text_of(text));
  read_char();
}

// A unit's value must be held in 32 bits on both sides of the book, else it cannot be booked.
bool unit_value_held(int32_t price, int kind) {
  int64_t value = int64_t(price) * 1000;
  int64_t amount = trade_amount_wide(price, kind);
  return value <= INT32_MAX && amount >= INT32_MIN && amount <= INT32_MAX;
}

// The decimal number at the start of the count token, wrapping in 32 bits: only its low
// 16 bits are kept anyway.
int32_t leading_number(const char *token, size_t length) {
  uint32_t n = 0;
  for (size_t i = 0; i < length && token[i] >= '0' && token[i] <= '9'; i++)
    n = n * 10u + uint32_t(token[i] - '0');
  return int32_t(n);
}

// The limit price at the start of its token. Digits beyond 32 bits give the dearest price,
// so a long typed number never turns into a small or negative limit.
int32_t leading_price(const char *token, size_t length) {
  int64_t n = 0;
  for (size_t i = 0; i < length && token[i] >= '0' && token[i] <= '9'; i++) {
    n = n * 10 + (token[i] - '0');
    if (n > INT32_MAX) return INT32_MAX;
  }
  return int32_t(n);
}

// The limit line: price and unit count, split at any run of ",. /-".
void parse_limit_line(const char *line, int32_t *price, int16_t *count) {
  const char *tokens[2] = {nullptr, nullptr};
  size_t lengths[2] = {0, 0};
  int found = 0;
  const char *p = line;
  while (*p != '\0' && found < 2) {
    p += strspn(p, LIMIT_SEPARATORS);
    if (*p == '\0') break;
    size_t n = strcspn(p, LIMIT_SEPARATORS);
    tokens[found] = p;
    lengths[found] = n;
    found++;
    p += n;
  }
  *price = tokens[0] ? leading_price(tokens[0], lengths[0]) : 0;
  int16_t units = tokens[1] ? int16_t(leading_number(tokens[1], lengths[1])) : 0;
  units = int16_t(units % 1000);
  *count = units == 0 ? int16_t(1) : units;
}

// The fill of an order on bar cur_pos: the price (0 when not filled) and the number of units.
void decide_fill(int kind, int32_t *fill_price, int16_t *count) {
  int32_t o = op[cur_pos], l = lp[cur_pos], h = hp[cur_pos];
  *count = 1;
  if (limit_orders != 1) {
    *fill_price = o;
    return;
  }
  console_printf("\e[1;5H%s", text_of(kind == 1 ? BUY_PROMPT : SELL_PROMPT));
  char line[32];
  // ESC at the prompt (or a closed window) takes the order back: nothing fills, nothing is said.
  if (!read_line(line, sizeof line)) {
    *fill_price = 0;
    return;
  }
  int32_t p;
  parse_limit_line(line, &p, count);

  limit_fill_result fill = limit_fill(kind, p, o, h, l, random_number);
  bool filled = fill.filled;
  int32_t price = fill.price;
  *fill_price = filled ? price : 0;
  const text_pair &said =
      kind == 1 ? (filled ? BUY_FILLED : BUY_NOT_FILLED) : (filled ? SELL_FILLED : SELL_NOT_FILLED);
  console_printf(text_of(said), (long)price);
  read_char();
}

void set_mark(char *mark, const char *text) { memcpy(mark, text, 3); }

// Opening needs a free record and cash left strictly above 0.
bool may_open(int32_t price, int kind) {
  if (trade_count >= MAXTRADE) {
    notice(TABLE_FULL);
    return false;
  }
  if (!unit_value_held(price, kind) || int64_t(cash) - int64_t(price) * 1000 <= 0) {
    notice(NO_FUNDS);
    return false;
  }
  return true;
}

void buy_unit(int32_t price) {
  int32_t day = date[cur_pos];
  if (position < 0) {
    if (!unit_value_held(price, 1)) {
      notice(NO_FUNDS);
      return;
    }
    close_unit(trade_tbl[oldest_open(false)], false, MARK_CLOSE.ja, day, price);
    return;
  }
  if (!may_open(price, 1)) return;
  trade_rec &r = trade_tbl[trade_count];
  set_mark(r.buy_mark, MARK_OPEN.ja);
  r.buy_date = day;
  r.buy_price = price;
  r.buy_amount = trade_amount(price, 1);
  cash = int32_t(int64_t(cash) - int64_t(price) * 1000);
  position = int16_t(position + 1);
  trade_count = int16_t(trade_count + 1);
}

void sell_unit(int32_t price) {
  int32_t day = date[cur_pos];
  if (position > 0) {
    if (!unit_value_held(price, 2)) {
      notice(NO_FUNDS);
      return;
    }
    close_unit(trade_tbl[oldest_open(true)], true, MARK_CLOSE.ja, day, price);
    return;
  }
  if (short_ok != 1) {
    notice(short_ok == 0 ? NO_SHORT : NO_FUNDS);
    return;
  }
  if (!may_open(price, 2)) return;
  trade_rec &r = trade_tbl[trade_count];
  set_mark(r.sell_mark, MARK_OPEN.ja);
  r.sell_date = day;
  r.sell_price = price;
  r.sell_amount = trade_amount(price, 2);
  cash = int32_t(int64_t(cash) - int64_t(price) * 1000);
  position = int16_t(position - 1);
  trade_count = int16_t(trade_count + 1);
}

void run_order(int kind) {
  int32_t price;
  int16_t count;
  decide_fill(kind, &price, &count);
  if (price <= 0) return;
  for (int16_t u = 0; u < count; u++) {
    if (kind == 1)
      buy_unit(price);
    else
      sell_unit(price);
  }
}

} // namespace

limit_fill_result limit_fill(int kind, int32_t limit, int32_t open, int32_t high, int32_t low,
                             int (*draw)()) {
  auto coin = [draw]() { return (2 * draw()) / 32768 == 1; };
  if (kind == 1) {
    if (limit == 0 || limit > open) return {true, open};
    if (low < limit) return {true, limit};
    return {low == limit && coin(), limit};
  }
  if (limit < open) return {true, open};
  if (high > limit) return {true, limit};
  return {high == limit && coin(), limit};
}

void alloc_trade_tbl() {
  trade_tbl = static_cast<trade_rec *>(area_alloc(MAXTRADE, sizeof(trade_rec)));
  if (!trade_tbl) fatal_exit("error : can't alloc [trade_tbl] area.\n");
}

void free_trade_tbl() {
  free(trade_tbl);
  trade_tbl = nullptr;
}

void start_trading() {
  if (trade_tbl) memset(trade_tbl, 0, MAXTRADE * sizeof(trade_rec));
  trade_count = 0;
  cash = init_fund;
  position = 0;
  total_pl = 0;
}

int16_t oldest_open(bool long_unit) {
  for (int16_t k = 0; k < trade_count; k++) {
    const trade_rec &r = trade_tbl[k];
    if (long_unit ? r.sell_date == 0 : r.buy_date == 0) return k;
  }
  return trade_count;
}

// Fees and levy stay out of cash, which gets the opening value back.
void close_unit(trade_rec &r, bool long_unit, const char mark[3], int32_t day, int32_t price) {
  int32_t opening_price;
  if (long_unit) {
    memcpy(r.sell_mark, mark, 3);
    r.sell_date = day;
    r.sell_price = price;
    r.sell_amount = trade_amount(price, 2);
    r.days = count_days(r.buy_date, r.sell_date);
    opening_price = r.buy_price;
    position = int16_t(position - 1);
  } else {
    memcpy(r.buy_mark, mark, 3);
    r.buy_date = day;
    r.buy_price = price;
    r.buy_amount = trade_amount(price, 1);
    r.days = count_days(r.sell_date, r.buy_date);
    opening_price = r.sell_price;
    position = int16_t(position + 1);
  }
  r.profit = clamp32(int64_t(r.sell_amount) - r.buy_amount);
  cash = clamp32(int64_t(cash) + int64_t(opening_price) * 1000);
  total_pl += r.profit; // at most MAXTRADE rows of 32 bits: far inside 64
}

void buy_order() { run_order(1); }
void sell_order() { run_order(2); }
