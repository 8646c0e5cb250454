// The settings of the command line: their initial values, the option scan, the usage text
// and the settings screen.
#include "game/game.h"

const char banner[] = "TRAVEKON.EXE Ver.1.2";
int16_t bar_width = 6;
int16_t chart_period = 0;
int16_t avg_days[5] = {25, 75};
int16_t avg_count = 2;
int16_t rci_days[5] = {9, 20};
int16_t rci_count = 2;
int16_t loss_data = 50;
int32_t max_loss = -500000;
int32_t target_profit = 1000000;
int32_t cash = 5000000;
int16_t max_term = 120;
int16_t short_ok = 1;
int16_t limit_orders = 0;
char viewer_cmd[32];
char out_dir[32];
