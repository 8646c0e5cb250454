// Limit orders on any typed line, through to the trade table and the log: each line is typed at
// the prompt as keys, the order fills (or not) on the next bar, and at the end the units are
// closed and the game's block is written, as the game loop does it.
//
// Input: byte 0 the flags (bit 0 short selling allowed, bits 1-2 the period of the unit limits:
// the default, tight or none), bytes 1-2 the starting fund in units of 10,000 yen as -S takes it,
// bytes 3-4 the seed of the fill's chance; then six bars of four signed 32-bit prices each
// (open, high, low, close, little end first); then the orders, '\n' between them (at most 16):
// the first byte of each says buy (odd) or sell and how many bars to go on before it (bits 1-2),
// the rest is what is typed, one key a byte, then RETURN.
#include "game_state/game_state.h"
#include "market/market.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "trade/trade.h"

#include "fuzz_support.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

// What the trades read of the market: the display series and the stock's name (bars.cpp and
// dpac.cpp, which bring the whole reader).
int32_t *date, *op, *hp, *lp, *cp, *vol;
int16_t bar_count;
char stock_name[13] = "FUZZ";

namespace {

constexpr int BARS = 6;
constexpr size_t HEAD = 5 + BARS * 16;
std::string log_dir, log_path;

int32_t word32(const uint8_t *p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// The typed line as keys: each byte with key number 0, then RETURN, then keys for the notices
// an order may wait on (one a unit at most).
std::string keys_of(const uint8_t *typed, size_t n) {
  std::string script;
  char token[16];
  for (size_t i = 0; i < n; i++) {
    snprintf(token, sizeof token, "0x%04X ", typed[i]);
    script += token;
  }
  return script + "RETURN SPACE*1100";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char dir[] = "/tmp/tvfl-XXXXXX"; // the log's name holds 31 characters
  if (!mkdtemp(dir)) abort();
  int32_t **series[] = {&date, &op, &hp, &lp, &cp, &vol};
  for (int32_t **s : series) *s = static_cast<int32_t *>(calloc(MAXDATA, sizeof(int32_t)));
  alloc_trade_tbl();
  log_dir = std::string(dir) + "/";
  log_path = log_dir + "5401";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < HEAD) return 0;
  reset_settings();
  snprintf(out_dir, sizeof out_dir, "%s", log_dir.c_str());
  limit_orders = 1;
  short_ok = data[0] & 1;
  if ((data[0] >> 1 & 3) == 1) max_loss = -10000, target_profit = 10000;
  if ((data[0] >> 1 & 3) == 2) max_loss = INT32_MIN, target_profit = INT32_MAX;
  init_fund = int16_t(data[1] | data[2] << 8) * 10000;
  seed_random(uint32_t(data[3] | data[4] << 8));
  for (int i = 0; i < BARS; i++) {
    const uint8_t *b = data + 5 + 16 * i;
    date[i] = 950501 + i;
    op[i] = word32(b), hp[i] = word32(b + 4), lp[i] = word32(b + 8), cp[i] = word32(b + 12);
    vol[i] = 1;
  }
  bar_count = BARS;
  stock_code = 5401;
  start_trading();
  valuation = 0;
  cur_pos = 1;
  unlink(log_path.c_str());
  open_trade_log();
  check(log_name == log_path, "no log");

  const uint8_t *p = data + HEAD, *end = data + size;
  for (int orders = 0; p < end && orders < 16; orders++) {
    const uint8_t *line_end = static_cast<const uint8_t *>(memchr(p, '\n', size_t(end - p)));
    if (!line_end) line_end = end;
    if (line_end == p) { // an empty line is no order
      p++;
      continue;
    }
    int kind = (p[0] & 1) ? 1 : 2;
    cur_pos = int16_t(cur_pos + (p[0] >> 1 & 3));
    if (cur_pos > BARS - 1) cur_pos = BARS - 1;
    key_script_reset();
    std::string err;
    check(load_key_script(keys_of(p + 1, size_t(line_end - p - 1)), &err), "the keys of the line");
    order_side = int16_t(kind);
    order_step();
    order_side = 0;
    check(trade_count >= 0 && trade_count <= MAXTRADE, "the table's count");
    p = line_end + 1;
  }
  key_script_reset();
  cur_pos = BARS - 1;
  settle_all();
  write_trade_log();

  check(position == 0, "units left open");
  int64_t sum = 0;
  for (int16_t k = 0; k < trade_count; k++) {
    const trade_rec &r = trade_tbl[k];
    check(r.buy_date != 0 && r.sell_date != 0, "a unit without both sides");
    check(r.profit == clamp32(int64_t(r.sell_amount) - r.buy_amount), "a unit's profit");
    sum += r.profit;
  }
  check(sum == total_pl, "the total");
  check(valuation == clamp32(total_pl), "the evaluation at the end");

  // The block: the header, one row a unit with its profit, the total line of their sum, and the
  // verdict on the total held at 32 bits.
  std::string log = read_file(log_path);
  std::istringstream lines(log);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  check(all.size() >= size_t(6 + trade_count), "the log's lines");
  check(all[0].empty() && all[1].rfind("[5401] FUZZ", 0) == 0 && all[2].empty(), "the log's header");
  int64_t rows = 0;
  for (int16_t k = 0; k < trade_count; k++) {
    const std::string &row = all[size_t(5 + k)];
    size_t bar = row.rfind('|');
    check(bar != std::string::npos, "a row");
    rows += strtoll(row.c_str() + bar + 1, nullptr, 10);
  }
  check(rows == total_pl, "the rows' sum");
  size_t at = size_t(5 + trade_count);
  check(all[at].empty(), "the line before the total");
  const std::string total = all[at + 1];
  check(total.size() >= 12 && total.compare(total.size() - strlen(money_text(total_pl)), std::string::npos,
                                            money_text(total_pl)) == 0,
        "the total line");
  int32_t verdict_value = clamp32(total_pl);
  size_t verdict_lines = verdict_value < max_loss || verdict_value > target_profit ? 2 : 0;
  check(all.size() == at + 2 + verdict_lines, "the verdict");
  check(log_error[0] == '\0', "a fault writing the log");
  return 0;
}
