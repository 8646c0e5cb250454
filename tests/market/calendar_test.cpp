// Calendar arithmetic: the values the game relies on, and every day of 1980..2099 against the
// real calendar.
#include "market/market.h"
#include "support/real_calendar.h"

#include <gtest/gtest.h>
#include <climits>

TEST(Calendar, CountDays) {
  struct row {
    int32_t from, to;
    int16_t days;
  };
  // clang-format off
  const row rows[] = {
      {960329, 960329, 1}, {960329, 960403, 6}, {951231, 960101, 2}, {960228, 960301, 3}, {950228, 950301, 2},
      {991231, 1000101, 2}, {1000228, 1000301, 3}, // 2000 is a leap year
      {960403, 960329, -4},                        // a later date first counts backwards
  };
  // clang-format on
  for (const row &r : rows) EXPECT_EQ(count_days(r.from, r.to), r.days) << r.from << " " << r.to;
}

TEST(Calendar, DayNumber) {
  struct row {
    int32_t date;
    int16_t yy;
    int32_t day;
  };
  // clang-format off
  const row rows[] = {
      {800101, 80, 1}, {960101, 96, 5845}, {991231, 99, 7305},
      {790301, 79, 60}, {750101, 75, 1}, // before 1980: the day of the year (leap rule on yy)
      {1000101, 100, 7306},
  };
  // clang-format on
  for (const row &r : rows) EXPECT_EQ(day_number(r.date, r.yy), r.day) << r.date;
}

TEST(Calendar, WeekDay) {
  struct row {
    int32_t date;
    int16_t weekday;
  };
  // clang-format off
  const row rows[] = {
      {800101, 2}, {800301, 6}, {950301, 3}, {960229, 4}, {960301, 5}, {960415, 1}, {991231, 5},
      // mended: from 2000 on the whole year counts
      {1000101, 6}, {1000103, 1}, {1010101, 1}, {1240101, 1}, {1991231, 4},
  };
  // clang-format on
  for (const row &r : rows) EXPECT_EQ(week_day(r.date), r.weekday) << r.date;
}

// Every day from 1980 to 2099: the day number, the weekday and the day counts the trading
// figures use agree with the real calendar.
TEST(Calendar, SweepAgainstTheRealCalendar) {
  int checked = 0;
  for (int32_t d = 800101; d <= 1991231; d = fixture::real_date_after(d, 1), checked++) {
    int64_t real = fixture::real_days_since_1980(d);
    ASSERT_EQ(day_number(d, static_cast<int16_t>(d / 10000)), real) << d;
    ASSERT_EQ(week_day(d), fixture::real_weekday(d)) << d;
    for (int span : {0, 1, 6, 30, 119, 365, 1461}) {
      int32_t later = fixture::real_date_after(d, span);
      if (later > 1991231) break;
      ASSERT_EQ(count_days(d, later), span + 1) << d << " + " << span;
    }
  }
  EXPECT_EQ(checked, 43830);
}

// The count is 16-bit: a span of more than 32767 days wraps, as the game's figures always did.
TEST(Calendar, CountDaysWrapsAt16Bits) {
  EXPECT_EQ(count_days(800101, 1791231), static_cast<int16_t>(36525 - 65536)); // 100 years
}

// A month outside 1..12 counts no months (0) or all twelve (13..99): such a date sits just
// before or after its year's days, and nothing runs past the month table.
TEST(Calendar, MonthOutsideTheYear) {
  EXPECT_EQ(day_number(800001, 80), 1);
  EXPECT_EQ(day_number(800015, 80), 15);
  EXPECT_EQ(day_number(801301, 80), 367);
  EXPECT_EQ(day_number(809901, 80), 367);
  EXPECT_EQ(count_days(801231, 801301), 2);
  const int32_t odd[] = {0, -1, -99, -800101, INT32_MIN, INT32_MAX, 3275755, 709999};
  for (int32_t d : odd) {
    int16_t w = week_day(d);
    EXPECT_LE(w, 6) << d;
    (void)count_days(d, INT32_MAX);
    (void)count_days(INT32_MIN, d);
  }
}
