// The days of the daily game: a date as the player types it, the day of the UTC calendar it
// names, the clock the game of that day is played at, and the streak of days played.
#include "game/game.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr int64_t SECONDS_A_DAY = 86400;
// The seed of day d is d x DAY_STRIDE modulo 65536: an odd stride runs through every seed once
// in 65,536 days, and days side by side get seeds far apart.
constexpr int64_t DAY_STRIDE = 40503;
constexpr int64_t FIRST_YEAR = 1970, LAST_YEAR = 9999;

bool leap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int64_t y, int m) {
  static const int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : DAYS[m - 1];
}

// Days from 1970-01-01 to y-m-d of the Gregorian calendar (y >= 1970).
int64_t days_from_civil(int64_t y, int m, int d) {
  int64_t days = 0;
  // whole 400-year cycles of 146,097 days first, so that a far year costs nothing
  int64_t cycles = (y - FIRST_YEAR) / 400;
  days += cycles * 146097;
  for (int64_t year = FIRST_YEAR + cycles * 400; year < y; year++) days += leap(year) ? 366 : 365;
  for (int month = 1; month < m; month++) days += days_in_month(y, month);
  return days + d - 1;
}

bool digits(const char *s, int n, int64_t *out) {
  int64_t v = 0;
  for (int i = 0; i < n; i++) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  *out = v;
  return true;
}

} // namespace

bool parse_day(const char *text, int64_t *day) {
  int64_t y = 0, m = 0, d = 0;
  for (int i = 0; i < 10; i++)
    if (text[i] == '\0') return false;
  if (text[10] != '\0' || text[4] != '-' || text[7] != '-') return false;
  if (!digits(text, 4, &y) || !digits(text + 5, 2, &m) || !digits(text + 8, 2, &d)) return false;
  if (y < FIRST_YEAR || y > LAST_YEAR || m < 1 || m > 12 || d < 1 || d > days_in_month(y, int(m)))
    return false;
  *day = days_from_civil(y, int(m), int(d));
  return true;
}

std::string day_text(int64_t day) {
  int64_t y = FIRST_YEAR;
  int64_t cycles = day / 146097;
  y += cycles * 400;
  day -= cycles * 146097;
  while (day >= (leap(y) ? 366 : 365)) day -= leap(y) ? 366 : 365, y++;
  int m = 1;
  while (day >= days_in_month(y, m)) day -= days_in_month(y, m), m++;
  char buf[32];
  snprintf(buf, sizeof buf, "%04d-%02d-%02d", int(y % 10000), m % 100, int(day % 31) + 1);
  return buf;
}

int64_t today() { return int64_t(time(nullptr)) / SECONDS_A_DAY; }

int64_t last_day() { return days_from_civil(LAST_YEAR, 12, 31); }

int64_t daily_clock(int64_t day) {
  int64_t midnight = day * SECONDS_A_DAY;
  int64_t seed = (day * DAY_STRIDE) & 0xFFFF;
  return midnight + ((seed - midnight) & 0xFFFF);
}

int streak_of(const std::set<int64_t> &days, int64_t day) {
  int n = 0;
  while (days.count(day - n)) n++;
  return n;
}
