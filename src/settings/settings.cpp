// The settings and their initial values.
#include "settings/settings.h"

#include <cstring>

// Plain globals hold the settings; most are zero until reset_settings runs, so it must come before
// anything reads them.
const char banner[] = "TRAVEKON.EXE Ver.1.2";
int16_t bar_width;
int16_t chart_period;
int16_t avg_days[5], avg_count;
int16_t rci_days[5], rci_count;
int16_t loss_data;
int32_t max_loss;
int32_t target_profit;
int32_t init_fund;
int16_t max_term;
int16_t short_ok;
int16_t limit_orders;
char viewer_cmd[32];
char out_dir[32];
text_language language = LANG_JA;
bool language_chosen = false;

void reset_settings() {
  bar_width = 6;
  chart_period = 0;
  // Two defaults go into five slots: clearing first gives 25, 75, 0, 0, 0, with no days left from
  // an earlier run.
  memset(avg_days, 0, sizeof avg_days);
  memcpy(avg_days, AVG_DEFAULT_DAYS, sizeof AVG_DEFAULT_DAYS);
  avg_count = 2;
  memset(rci_days, 0, sizeof rci_days);
  memcpy(rci_days, RCI_DEFAULT_DAYS, sizeof RCI_DEFAULT_DAYS);
  // Has to equal the number of entries in RCI_DEFAULT_DAYS.
  rci_count = 2;
  loss_data = 50;
  max_loss = -500000;
  target_profit = 1000000;
  init_fund = 5000000;
  max_term = 120;
  short_ok = 1;
  limit_orders = 0;
  // Ends the string at once; later bytes keep their old contents.
  viewer_cmd[0] = '\0';
  out_dir[0] = '\0';
}
