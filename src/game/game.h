// Game control: the command line, the start-up order of a run and the game loop. What main
// needs; the settings and the window state the other folders read are in settings/settings.h.
#pragma once

#include <cstdint>
#include <vector>

#include "settings/settings.h"

// ---- command line and settings screen (options.cpp) ---------------------------------------
void scan_options(int argc, char **argv);
void list_defaults(); // an empty -A or -R list means the default periods
void print_usage();   // the usage text of the '?' word (no exit)
void show_settings();

// ---- start-up (startup.cpp) ---------------------------------------------------------------
// Bars a stock needs so that the chart window fits: 100 + 880 / bar_width + 1 (bar_width > 0).
int16_t min_bars();
// The stocks a game draws from (--codes): the listed codes in their order, or with all every
// code of the data ascending; neither gives the game's own 5401 .. 5406.
struct code_pool {
  bool all = false;
  std::vector<int32_t> codes;
};
void choose_stock(const code_pool &pool = {});
// The order of a run up to the game: trade table, option scan, list defaults, display series,
// settings screen (unless quiet), stock choice. end_run releases what it took.
void start_run(int argc, char **argv, bool quiet, const code_pool &pool = {});
void end_run();

// ---- game loop (game_loop.cpp) ------------------------------------------------------------
extern int16_t step_count;
extern uint16_t key_code;
extern char view_cmd[64];

void play_game();
// start_pos for a history of count bars at candle width width, r a draw of random_number().
int16_t window_start(int16_t count, int16_t width, int r);
