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

// ---- the program's own words (run_words.cpp) ----------------------------------------------
// The "--" words; the game's own option scan ignores every word that begins with "--".
struct run_words {
  bool headless = false;
  const char *keys = nullptr;
  const char *record = nullptr;
  bool clock_given = false;
  int64_t clock = 0;
  bool print_bars = false;
  bool help = false;
  bool version = false;
};

// The "--" words of the command line; a word that is none of them, or lacks its value, ends the
// run with "error : unknown or incomplete word WORD".
run_words scan_run_words(int argc, char **argv);
void print_help(); // the usage text, the "--" words and the keys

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
// start_pos for a history of count bars at candle width width, r a draw of random_number().
int16_t window_start(int16_t count, int16_t width, int r);
