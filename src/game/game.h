// Game control: the settings of the command line, the start-up and the game loop.
#pragma once

#include <cstdint>

// ---- settings (options.cpp) ---------------------------------------------------------------
extern const char banner[]; // "TRAVEKON.EXE Ver.1.2"
extern int16_t bar_width;
extern int16_t chart_period; // 0 daily, 1 weekly, 2 monthly
extern int16_t avg_days[5], avg_count;
extern int16_t rci_days[5], rci_count;
extern int16_t loss_data;
extern int32_t max_loss; // negative yen
extern int32_t target_profit;
extern int32_t cash; // starting fund, then the running cash of the trades
extern int16_t max_term;
extern int16_t short_ok;
extern int16_t limit_orders;
extern char viewer_cmd[32];
extern char out_dir[32];

void scan_options(int argc, char **argv);
void print_usage(); // the usage text of the '?' word (no exit)
void show_settings();

// ---- start-up (startup.cpp) ---------------------------------------------------------------
extern int32_t stock_code;

// Bars a stock needs so that the chart window fits: 100 + 880 / bar_width + 1 (bar_width > 0).
int16_t min_bars();
void choose_stock();

// ---- game loop (game_loop.cpp) ------------------------------------------------------------
extern int16_t start_pos, cur_pos; // bars start_pos .. cur_pos-1 are on the chart
extern int16_t step_count;
extern uint16_t key_code;
extern int16_t show_date, show_price, show_avg, show_rci, show_data, show_name;
extern char view_cmd[64];

void play_game();
// start_pos for a history of count bars at candle width width, r a draw of random_number().
int16_t window_start(int16_t count, int16_t width, int r);
