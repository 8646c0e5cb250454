// Game control: the command line, the start-up order of a run and the game loop. What main
// needs; the settings and the window state the other folders read are in settings/settings.h.
#pragma once

#include <cstdint>

#include "settings/settings.h"

// ---- command line and settings screen (options.cpp) ---------------------------------------
void scan_options(int argc, char **argv);
void list_defaults(); // an empty -A or -R list means the default periods
void print_usage();   // the usage text of the '?' word (no exit)
void show_settings();

// ---- start-up (startup.cpp) ---------------------------------------------------------------
// Bars a stock needs so that the chart window fits: 100 + 880 / bar_width + 1 (bar_width > 0).
int16_t min_bars();
void choose_stock();
// The order of a run up to the game: trade table, option scan, list defaults, display series,
// settings screen (unless quiet), stock choice. end_run releases what it took.
void start_run(int argc, char **argv, bool quiet);
void end_run();

// ---- game loop (game_loop.cpp) ------------------------------------------------------------
extern int16_t step_count;
extern uint16_t key_code;
extern char view_cmd[64];

void play_game();
// One pass of the game loop, for the benchmarks: act on the key (false when it ends the game),
// then redraw, order step, end test, status line and layers (false when the end test ends it).
bool do_command(uint16_t code);
bool draw_pass();
// start_pos for a history of count bars at candle width width, r a draw of random_number().
int16_t window_start(int16_t count, int16_t width, int r);
