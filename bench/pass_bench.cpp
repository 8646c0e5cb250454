// One pass of a headless game, in process: the key (SPACE: one bar on) and everything the pass
// draws, on the sample's longest daily history (stock 5401, 5,081 bars, clock 1). At the
// defaults, and with every layer on and five averages and five RCI lines.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "chart/chart.h"
#include "game/game.h"
#include "market/market.h"
#include "platform/platform.h"
#include "trade/trade.h"

namespace {

constexpr uint16_t KEY_SPACE = 0x3420;

// The run up to the first pass, as play_game makes it (without a trade log).
void open_game(std::vector<std::string> words) {
  if (chdir(bench::sample_dir().c_str()) != 0) throw std::runtime_error("bench: no sample data");
  platform_open(headless_backend(), banner);
  set_clock(1);
  words.insert(words.begin(), "travekon");
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  start_run(static_cast<int>(words.size()), argv.data(), true);
  start_trading();
  show_date = show_price = show_avg = show_rci = show_name = show_data = 0;
  order_side = 0;
  graphics_start();
  seed_random(uint32_t(clock_seconds() & 0xFFFF));
  start_pos = window_start(bar_count, bar_width, random_number());
  cur_pos = int16_t(start_pos + 440 / bar_width);
  step_count = 0;
  set_scale();
}

void close_game() {
  closegraph();
  end_run();
}

void passes(benchmark::State &state, bool every_layer) {
  std::vector<std::string> words;
  if (every_layer) words = {"-A5,25,75,100,200", "-R9,20,52,100,200"};
  open_game(words);
  if (every_layer) show_date = show_price = show_avg = show_rci = show_data = 1;
  int16_t first_start = start_pos, first_cur = cur_pos;
  draw_pass();
  for (auto _ : state) {
    // Back to the first window before the history runs out (once in some 4,800 passes).
    if (cur_pos + 2 >= bar_count) {
      start_pos = first_start;
      cur_pos = first_cur;
      step_count = 0;
      set_scale();
    }
    do_command(KEY_SPACE);
    draw_pass();
  }
  state.counters["bars"] = bar_count;
  close_game();
}

// The 500 steps of a whole game without its process: from the first screen of the game (a
// cleared screen, the lines not yet worked out) to the last step. What a game costs beyond
// starting the program, loading the stock and ending.
void game_steps(benchmark::State &state, bool every_layer) {
  std::vector<std::string> words;
  if (every_layer) words = {"-A5,25,75,100,200", "-R9,20,52,100,200"};
  open_game(words);
  if (every_layer) show_date = show_price = show_avg = show_rci = show_data = 1;
  int16_t first_start = start_pos, first_cur = cur_pos;
  for (auto _ : state) {
    bars_changed(); // a new game: the indicator lines are worked out again
    start_pos = first_start;
    cur_pos = first_cur;
    step_count = 0;
    set_scale();
    draw_pass();
    for (int n = 0; n < 500; n++) {
      do_command(KEY_SPACE);
      draw_pass();
    }
  }
  state.counters["games/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  close_game();
}

void game_500_steps_in_process_defaults(benchmark::State &state) { game_steps(state, false); }
void game_500_steps_in_process_every_layer(benchmark::State &state) { game_steps(state, true); }

BENCHMARK(game_500_steps_in_process_defaults)->Unit(benchmark::kMillisecond);
BENCHMARK(game_500_steps_in_process_every_layer)->Unit(benchmark::kMillisecond);

void pass_defaults(benchmark::State &state) { passes(state, false); }
void pass_every_layer(benchmark::State &state) { passes(state, true); }

BENCHMARK(pass_defaults)->Unit(benchmark::kMillisecond);
BENCHMARK(pass_every_layer)->Unit(benchmark::kMillisecond);

} // namespace
