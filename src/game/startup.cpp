// The start-up: the order of a run and the choice of the stock.
#include "game/game.h"

#include "chart/chart.h"
#include "market/market.h"
#include "platform/platform.h"
#include "trade/trade.h"

#include <cstdio>
#include <ctime>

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

void after_game(int argc, char **argv, bool results) {
  stop_recording(); // the record is of the game; what follows plays the same from no keys
  game_record g = recorded_game();
  game_results r = results_of(g);
  std::string path = history_path(), why;
  history_entry e = history_entry_of(g, r, local_time_iso(int64_t(time(nullptr))), command_words(argc, argv));
  bool kept = append_history(path, history_line(e), &why);
  // A closed window or a signal asks to be gone: no screen waits for a key then. The keys are
  // a notice's (read_char): auto-play has no bar to step here.
  if (results && quit_request() == QUIT_NONE) {
    read_char(); // the log stays on the screen until a key
    std::string no_screen;
    if (quit_request() == QUIT_NONE && graphics_try_start(&no_screen)) {
      history_book h = read_history(path);
      history_tally stock = tally_games(h, stock_code), all = tally_games(h, 0);
      draw_results(g, r, kept ? &stock : nullptr, kept ? &all : nullptr);
      read_char();
    }
  }
  screen_done(); // the window closes with the last screen
  if (!kept) fprintf(stderr, "warning : the game is not in the history: %s\n", why.c_str());
}

void end_run() {
  free_rci_area();
  free_chart_area();
  free_trade_tbl();
}
