// The display series and the daily, weekly and monthly bars.
#include "market/market.h"

#include "platform/platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

int32_t *date, *op, *hp, *lp, *cp, *vol;
int16_t bar_count;
uint32_t bar_serial;
bool chart_area_fresh;

void bars_changed() { bar_serial++; }

void alloc_chart_area() {
  // Pages of their own: a load's merged series take their place before a bar is drawn, and
  // these are then given back untouched.
  chart_area_fresh = true;
  static const char *const names[] = {"date", "op", "hp", "lp", "cp", "vol"};
  int32_t *series[6];
  alloc_series(names, series, 6, true);
  date = series[0], op = series[1], hp = series[2], lp = series[3], cp = series[4], vol = series[5];
  bars_changed();
}

void free_chart_area() {
  int32_t *const series[] = {date, op, hp, lp, cp, vol};
  free_series(series, 6, chart_area_fresh);
  vol = cp = lp = hp = op = date = nullptr;
  bars_changed();
}

static void daily_bars(int32_t days) {
  // Days of no trading make no bar: the runs of traded days between them move down whole.
  int32_t n = 0;
  for (int32_t i = 0; i < days;) {
    if (rdd_vol[i] == 0) {
      i++;
      continue;
    }
    int32_t end = static_cast<int32_t>(std::find(rdd_vol + i, rdd_vol + days, 0) - rdd_vol);
    if (n != i) {
      size_t bytes = sizeof(int32_t) * static_cast<size_t>(end - i);
      for (int32_t *s : {rdd_date, rdd_op, rdd_hp, rdd_lp, rdd_cp, rdd_vol}) memmove(s + n, s + i, bytes);
    }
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
  // Bar n is written once its days are read: n is never past the first of them.
  int32_t i = 0, n = 0;
  while (i < days) {
    if (rdd_vol[i] == 0) {
      i++;
      continue;
    }
    int32_t d = 0, o = rdd_op[i], h = rdd_hp[i], l = rdd_lp[i], c = 0, v = 0;
    for (;;) {
      int32_t key = group_key(period, rdd_date[i]); // taken on every day, traded or not
      if (rdd_vol[i] != 0) {
        d = rdd_date[i];
        h = std::max(h, rdd_hp[i]);
        l = std::min(l, rdd_lp[i]);
        c = rdd_cp[i];
        v = static_cast<int32_t>(static_cast<int64_t>(v) + rdd_vol[i]); // wraps, never UB
      }
      i++;
      if (i == days || !same_group(period, key, rdd_date[i])) break;
    }
    rdd_date[n] = d, rdd_op[n] = o, rdd_hp[n] = h, rdd_lp[n] = l, rdd_cp[n] = c, rdd_vol[n] = v;
    if (v > 0) n++; // a group of negative volumes is built over by the next one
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
  else
    return; // no such period: the bars stay as they are
  // The bars are made in the merged series, which become the display series: the days are
  // held once. The display series' areas go to the merged series' place, to be let go of.
  std::swap(date, rdd_date), std::swap(op, rdd_op), std::swap(hp, rdd_hp), std::swap(lp, rdd_lp);
  std::swap(cp, rdd_cp), std::swap(vol, rdd_vol);
  std::swap(chart_area_fresh, rdd_area_fresh);
  bars_changed();
}
