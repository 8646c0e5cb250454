// The trade log: one block per game appended to the file of the stock.
#include "trade/trade.h"

#include <cstdio>
#include <cstring>

#include "market/market.h"
#include "platform/platform.h"
#include "settings/settings.h"

char log_name[32];

namespace {

FILE *log_file; // open from the start of a game to its end; null when no log is written

// The game does not depend on its log: the player is told once, and plays on without one.
void no_log() {
  log_name[0] = '\0';
  console_printf("\e[1;5H取引記録を書けません。  何かキーを押して下さい。");
  read_char();
}

} // namespace

void open_trade_log() {
  if (log_file != nullptr) {
    fclose(log_file);
    log_file = nullptr;
  }
  char name[64];
  int n = snprintf(name, sizeof name, "%s%ld", out_dir, (long)stock_code);
  // A cut name would be some other file: an out_dir too long for 31 characters gets no log.
  if (n < 0 || n >= int(sizeof log_name)) {
    no_log();
    return;
  }
  memcpy(log_name, name, size_t(n) + 1);
  log_file = fopen(log_name, "a");
  if (log_file == nullptr) {
    no_log();
    return;
  }
  fprintf(log_file, "\n[%ld] %-12s\n\n", (long)stock_code, stock_name);
  fputs("   買日付   株価   約定値 |    売日付   株価   約定値 |     損益 日数\n", log_file);
  fputs("==========================+===========================+==============\n", log_file);
  fflush(log_file); // the header is in the file from the start of the game
  keep_file(log_name);
}

void write_trade_log() {
  if (log_file == nullptr) return;
  for (int16_t k = 0; k < trade_count; k++) {
    const trade_rec &r = trade_tbl[k];
    fprintf(log_file, "%2.2s %6ld %6ld %8ld | %2.2s %6ld %6ld %8ld | %8ld %4d\n", r.buy_mark,
            (long)r.buy_date, (long)r.buy_price, (long)r.buy_amount, r.sell_mark, (long)r.sell_date,
            (long)r.sell_price, (long)r.sell_amount, (long)r.profit, int(r.days));
  }
  fprintf(log_file, "\n合計損益 = %12s\n", money_text(total_pl));
  if (valuation < max_loss)
    fputs("\n！！！破産！！！\n", log_file);
  else if (valuation > target_profit)
    fputs("\nおめでとう！！！\n", log_file);
  fclose(log_file);
  log_file = nullptr;
  keep_file(log_name);
}
