// The start-up: the order of a run and the choice of the stock.
#include "game/game.h"

#include "chart/chart.h"
#include "market/market.h"
#include "platform/platform.h"
#include "trade/trade.h"

#include <cstdio>

int16_t min_bars() { return static_cast<int16_t>(100 + 880 / bar_width + 1); }

void choose_stock() {
  seed_random(static_cast<uint32_t>(clock_seconds() & 0xFFFF));
  // Each code that was loaded and found short is marked; once all six are, no stock can give
  // a game with this chart and the draws stop.
  bool short_code[6] = {};
  int short_codes = 0;
  for (;;) {
    int32_t r = random_number();
    stock_code = 5401 + r * 6 / 32768;
    load_stock(stock_code, chart_period);
    if (bar_count >= min_bars()) return;
    if (!short_code[stock_code - 5401]) {
      short_code[stock_code - 5401] = true;
      short_codes++;
    }
    if (short_codes == 6)
      fatal_printf("error : no stock has enough bars for this chart (%d needed)\n", min_bars());
  }
}

void start_run(int argc, char **argv, bool quiet) {
  reset_settings();
  alloc_trade_tbl();
  scan_options(argc, argv);
  // The chart divides by the candle width and places its window with it.
  if (bar_width <= 0) fatal_printf("error : candle width must be 1 or more (-G%d)\n", bar_width);
  list_defaults();
  alloc_chart_area();
  alloc_rci_area();
  if (!quiet) show_settings();
  choose_stock();
}

void end_run() {
  free_rci_area();
  free_chart_area();
  free_trade_tbl();
}
