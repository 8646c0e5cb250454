// Calendar arithmetic on yymmdd dates: day numbers from 1 January 1980, weekdays, day counts.
#include "market/market.h"

static const int16_t month_days[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A month beyond December counts the whole year before it: the sum stops at the table's end.
// A month of 0 (or less) counts no months, as January does.
int32_t day_number(int32_t ymd, int16_t yy) {
  int32_t mm = (ymd / 100) % 100;
  int32_t dd = ymd % 100;
  int32_t n = 0;
  if (yy > 80) {
    int32_t years = yy - 80; // 1980 .. 1900 + yy - 1, every fourth a leap year from 1980 on
    n += years * 365 + (years + 3) / 4;
  }
  bool leap = yy % 4 == 0;
  for (int32_t m = 1; m < mm && m <= 12; m++) n += month_days[m] + (m == 2 && leap ? 1 : 0);
  return n + dd;
}

// Mended: yy is the whole quotient date / 10000, as count_days takes it, so that dates from 2000
// on get their true weekday (the year modulo 100 would count no whole years from 2000 on).
int16_t week_day(int32_t ymd) {
  int16_t yy = static_cast<int16_t>(ymd / 10000);
  return static_cast<int16_t>((day_number(ymd, yy) + 1) % 7);
}

// Both days included, in 16-bit arithmetic as the trading figures keep it.
int16_t count_days(int32_t from, int32_t to) {
  int16_t from_day = static_cast<int16_t>(day_number(from, static_cast<int16_t>(from / 10000)));
  int16_t to_day = static_cast<int16_t>(day_number(to, static_cast<int16_t>(to / 10000)));
  return static_cast<int16_t>(to_day - from_day + 1);
}
