// The start-up: the order of a run and the choice of the stock.
#include "game/game.h"

#include "chart/chart.h"
#include "market/market.h"
#include "platform/platform.h"
#include "trade/trade.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <set>
#include <string>

int16_t min_bars() { return static_cast<int16_t>(100 + 880 / bar_width + 1); }

namespace {

const int32_t GAME_CODES[] = {5401, 5402, 5403, 5404, 5405, 5406};

// clang-format off
const text_pair RESULTS_HINT = {"何かキーを押すと成績を表示します。", "Hit any key for the results."};
// clang-format on

// Draws of codes already found short cost nothing, so many may be made; past this many the
// codes not yet tried are taken in list order.
constexpr int64_t MAX_DRAWS = 1 << 20;

// "a, b, c" of the first few codes, then how many more.
std::string code_list_text(const std::vector<int32_t> &codes) {
  const size_t SHOWN = 8;
  std::string text;
  for (size_t i = 0; i < codes.size() && i < SHOWN; i++) text += (i ? ", " : "") + std::to_string(codes[i]);
  if (codes.size() > SHOWN) text += " and " + std::to_string(codes.size() - SHOWN) + " more";
  return text;
}

// The codes of the data, for the refusal: "N codes: a, b, ..." or that it holds none.
std::string data_text(const std::vector<int32_t> &held) {
  if (held.empty()) return "the data holds no stock at all";
  return "the data holds " + std::to_string(held.size()) + (held.size() == 1 ? " code: " : " codes: ") +
         code_list_text(held);
}

// No code of the pool gives a game: say what was asked for and what the data holds.
// most: the most bars any code had.
[[noreturn]] void refuse_pool(const code_pool &pool, const std::vector<int32_t> &codes, int16_t most) {
  if (pool.all) {
    if (codes.empty()) fatal_exit("error : the data holds no stock to draw from\n");
    fatal_printf(
        "error : no stock has enough bars for this chart (%d needed, %d at most) among the data's %zu %s\n",
        min_bars(), most, codes.size(), codes.size() == 1 ? "code" : "codes");
  }
  std::vector<int32_t> held = data_codes();
  std::string asked;
  if (pool.codes.empty())
    asked = "the codes 5401..5406";
  else
    asked = std::string(codes.size() == 1 ? "the code " : "the codes ") + code_list_text(codes);
  bool any_held = false;
  for (int32_t c : codes) any_held = any_held || std::binary_search(held.begin(), held.end(), c);
  if (!any_held) {
    std::string hint = pool.codes.empty() && !held.empty() ? " (--codes=all draws from them)" : "";
    fatal_printf("error : no stock of %s is in the data; %s%s\n", asked.c_str(), data_text(held).c_str(),
                 hint.c_str());
  }
  fatal_printf("error : no stock has enough bars for this chart (%d needed, %d at most) among %s; %s\n",
               min_bars(), most, asked.c_str(), data_text(held).c_str());
}

} // namespace

void choose_stock(const code_pool &pool) {
  seed_random(static_cast<uint32_t>(clock_seconds() & 0xFFFF));
  std::vector<int32_t> codes = pool.all ? data_codes()
                               : pool.codes.empty()
                                   ? std::vector<int32_t>(std::begin(GAME_CODES), std::end(GAME_CODES))
                                   : pool.codes;
  if (codes.empty()) refuse_pool(pool, codes, 0);
  // The draw of the game: index r x k / 32768 of the k codes, 5401 + r x 6 / 32768 for its own
  // six. Each code loaded and found short is marked and not loaded again; once every code a draw
  // can give is marked (all of them for k up to 32768), or the draws pass their bound, the codes
  // not yet tried are loaded in list order.
  int64_t k = static_cast<int64_t>(codes.size());
  std::set<int32_t> drawable, short_codes;
  int16_t most = 0;
  if (k <= 32768) // every index is some draw's
    drawable.insert(codes.begin(), codes.end());
  else
    for (int64_t r = 0; r < 32768; r++) drawable.insert(codes[static_cast<size_t>(r * k / 32768)]);
  auto try_code = [&](int32_t code) {
    stock_code = code;
    load_stock(stock_code, chart_period);
    if (bar_count >= min_bars()) return true;
    short_codes.insert(code);
    most = std::max(most, bar_count);
    return false;
  };
  for (int64_t draws = 0; draws < MAX_DRAWS && short_codes.size() < drawable.size(); draws++) {
    int32_t r = random_number();
    int32_t code = codes[static_cast<size_t>(r * k / 32768)];
    if (!short_codes.count(code) && try_code(code)) return;
  }
  for (int32_t code : codes)
    if (!short_codes.count(code) && try_code(code)) return;
  refuse_pool(pool, codes, most);
}

void start_run(int argc, char **argv, bool quiet, const code_pool &pool) {
  reset_settings();
  alloc_trade_tbl();
  scan_options(argc, argv);
  // The chart divides by the candle width and places its window with it.
  if (bar_width <= 0) fatal_printf("error : candle width must be 1 or more (-G%d)\n", bar_width);
  list_defaults();
  alloc_chart_area();
  alloc_rci_area();
  if (!quiet) show_settings();
  choose_stock(pool);
}

void after_game(int argc, char **argv, bool results) {
  stop_recording(); // the record is of the game; what follows plays the same from no keys
  game_record g = recorded_game();
  game_results r = results_of(g);
  std::string path = history_path(), why;
  history_entry e =
      history_entry_of(g, r, local_time_iso(int64_t(time(nullptr))), history_options(argc, argv));
  bool kept = append_history(path, history_line(e), &why);
  share_after_game(g, r);
  // A closed window or a signal asks to be gone: no screen waits for a key then. The keys are
  // a notice's (read_char): auto-play has no bar to step here.
  if (results && quit_request() == QUIT_NONE) {
    assist_log_screen();
    // a language chosen: the screen says which key goes on (the terminal has the log only)
    if (language_chosen) screen_write((std::string("\n") + text_of(RESULTS_HINT)).c_str());
    read_char(); // the log stays on the screen until a key
    std::string no_screen;
    if (quit_request() == QUIT_NONE && graphics_try_start(&no_screen)) {
      history_sums h = sum_history(path);
      auto of_stock = h.stocks.find({stock_code, e.name});
      history_tally all = h.all, stock = stock_code == 0              ? all // code 0 is every stock's
                                         : of_stock != h.stocks.end() ? of_stock->second
                                                                      : history_tally{0, 0, 0};
      draw_results(g, r, kept ? &stock : nullptr, kept ? &all : nullptr);
      draw_daily_row();
      while (review_key(read_char(key_wait::results))) {
        review_game(g);
        draw_results(g, r, kept ? &stock : nullptr, kept ? &all : nullptr);
        draw_daily_row();
      }
      if (shared.on && quit_request() == QUIT_NONE) {
        draw_share_screen();
        read_char();
      }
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
