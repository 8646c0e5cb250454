// The display series and the daily, weekly and monthly bars.
#include "market/market.h"

#include "platform/platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

int32_t *date, *op, *hp, *lp, *cp, *vol;
int16_t bar_count;
uint32_t bar_serial;

void bars_changed() { bar_serial++; }

void alloc_chart_area() {
  date = alloc_series("date");
  op = alloc_series("op");
  hp = alloc_series("hp");
  lp = alloc_series("lp");
  cp = alloc_series("cp");
  vol = alloc_series("vol");
  bars_changed();
}

void free_chart_area() {
  free(vol);
  free(cp);
  free(lp);
  free(hp);
  free(op);
  free(date);
  vol = cp = lp = hp = op = date = nullptr;
  bars_changed();
}

static void daily_bars(int32_t days) {
  // Days of no trading make no bar: the runs of traded days between them are copied whole.
  int32_t n = 0;
  for (int32_t i = 0; i < days;) {
    if (rdd_vol[i] == 0) {
      i++;
      continue;
    }
    int32_t end = static_cast<int32_t>(std::find(rdd_vol + i, rdd_vol + days, 0) - rdd_vol);
    size_t bytes = sizeof(int32_t) * static_cast<size_t>(end - i);
    memcpy(date + n, rdd_date + i, bytes);
    memcpy(op + n, rdd_op + i, bytes);
    memcpy(hp + n, rdd_hp + i, bytes);
    memcpy(lp + n, rdd_lp + i, bytes);
    memcpy(cp + n, rdd_cp + i, bytes);
    memcpy(vol + n, rdd_vol + i, bytes);
    n += end - i;
    i = end;
  }
  bar_count = static_cast<int16_t>(n);
}

static int32_t group_key(int16_t period, int32_t day_date) {
  return period == 1 ? week_day(day_date) : day_date / 100;
}

static bool same_group(int16_t period, int32_t key, int32_t day_date) {
  // A week goes on while the weekday rises, whatever the distance in days.
  return period == 1 ? week_day(day_date) > key : day_date / 100 == key;
}

static void grouped_bars(int16_t period, int32_t days) {
  int32_t i = 0, n = 0;
  while (i < days) {
    if (rdd_vol[i] == 0) {
      i++;
      continue;
    }
    op[n] = rdd_op[i];
    hp[n] = rdd_hp[i];
    lp[n] = rdd_lp[i];
    vol[n] = 0;
    for (;;) {
      int32_t key = group_key(period, rdd_date[i]); // taken on every day, traded or not
      if (rdd_vol[i] != 0) {
        date[n] = rdd_date[i];
        if (rdd_hp[i] > hp[n]) hp[n] = rdd_hp[i];
        if (rdd_lp[i] < lp[n]) lp[n] = rdd_lp[i];
        cp[n] = rdd_cp[i];
        vol[n] = static_cast<int32_t>(static_cast<int64_t>(vol[n]) + rdd_vol[i]); // wraps, never UB
      }
      i++;
      if (i == days || !same_group(period, key, rdd_date[i])) break;
    }
    if (vol[n] > 0) n++; // a group of negative volumes is built over by the next one
  }
  // The last weekly bar built is not counted, as the game always did; monthly counts them all.
  bar_count = static_cast<int16_t>(period == 1 ? n - 1 : n);
}

void make_bars(int16_t period) {
  // The merged series hold at most MAXDATA days; load_stock refuses a longer history first.
  int32_t days = rdd_count < 0 ? 0 : rdd_count > MAXDATA ? MAXDATA : rdd_count;
  if (period == 0)
    daily_bars(days);
  else if (period == 1 || period == 2)
    grouped_bars(period, days);
  bars_changed();
}
