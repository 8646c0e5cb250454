// Daily, weekly and monthly bars from a merged daily history written straight into the series.
#include "market/market.h"
#include "support/fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Checks make_bars against hand-computed results. Each test writes daily rows into the global rdd_
// arrays through history(), calls make_bars with 0 for daily, 1 for weekly or 2 for monthly, then
// reads the global bar arrays and bar_count. The fixture allocates both areas before a test and
// frees them after it, so history() must not run outside a Bars test. Weekly expectations differ
// from the others in that bar_count is one less than the number of bars built.
struct day_row {
  int32_t date, op, hp, lp, cp, vol;
};

// Has the same field order as day_row, but for a grouped bar date is the last traded day, op comes
// from the first one, and vol is the sum.
struct bar_row {
  int32_t date, op, hp, lp, cp, vol;
};

class Bars : public ::testing::Test {
protected:
  void SetUp() override {
    alloc_chart_area();
    alloc_rdd_area();
  }
  void TearDown() override {
    free_rdd_area();
    free_chart_area();
  }
  // Overwrites from index 0 and clears nothing, so after a shorter history the old rows remain
  // past rdd_count. The size must fit int16_t.
  static void history(const std::vector<day_row> &days) {
    for (size_t i = 0; i < days.size(); i++) {
      rdd_date[i] = days[i].date;
      rdd_op[i] = days[i].op;
      rdd_hp[i] = days[i].hp;
      rdd_lp[i] = days[i].lp;
      rdd_cp[i] = days[i].cp;
      rdd_vol[i] = days[i].vol;
    }
    rdd_count = static_cast<int16_t>(days.size());
  }
  // Compares only the bars listed and ignores bar_count, so tests check the count separately. This
  // also lets weekly tests look at the last bar, which is built but not counted.
  static void expect_bars(const std::vector<bar_row> &bars) {
    for (size_t n = 0; n < bars.size(); n++) {
      SCOPED_TRACE("bar " + std::to_string(n));
      EXPECT_EQ(date[n], bars[n].date);
      EXPECT_EQ(op[n], bars[n].op);
      EXPECT_EQ(hp[n], bars[n].hp);
      EXPECT_EQ(lp[n], bars[n].lp);
      EXPECT_EQ(cp[n], bars[n].cp);
      EXPECT_EQ(vol[n], bars[n].vol);
    }
  }
};

// Mon 3 .. Fri 7 April 1995, then Mon 10 .. Fri 14.
const std::vector<day_row> TWO_WEEKS = {
    {950403, 100, 110, 95, 105, 10}, {950404, 105, 120, 100, 118, 20}, {950405, 118, 119, 90, 92, 30},
    {950406, 92, 99, 91, 97, 40},    {950407, 97, 101, 96, 100, 50},   {950410, 200, 210, 190, 205, 1},
    {950411, 205, 206, 204, 205, 1}, {950412, 205, 207, 203, 206, 1},  {950413, 206, 208, 201, 202, 1},
    {950414, 202, 209, 200, 201, 1},
};

} // namespace

TEST_F(Bars, DailyLeavesOutDaysWithoutTrading) {
  history({{950403, 1, 2, 1, 2, 5}, {950404, 9, 9, 9, 9, 0}, {950405, 3, 4, 3, 4, 6}});
  make_bars(0);
  EXPECT_EQ(bar_count, 2);
  expect_bars({{950403, 1, 2, 1, 2, 5}, {950405, 3, 4, 3, 4, 6}});
  // untraded days first, two together, last; a negative volume is a traded day
  history({{950331, 9, 9, 9, 9, 0},
           {950403, 1, 2, 1, 2, 5},
           {950404, 2, 3, 2, 3, -4},
           {950405, 9, 9, 9, 9, 0},
           {950406, 9, 9, 9, 9, 0},
           {950407, 3, 4, 3, 4, 6},
           {950410, 9, 9, 9, 9, 0}});
  make_bars(0);
  EXPECT_EQ(bar_count, 3);
  expect_bars({{950403, 1, 2, 1, 2, 5}, {950404, 2, 3, 2, 3, -4}, {950407, 3, 4, 3, 4, 6}});
}

TEST_F(Bars, WeeklyMondayToFridayIsOneBar) {
  history(TWO_WEEKS);
  make_bars(1);
  EXPECT_EQ(bar_count, 1); // two weeks built, the last one not counted
  // First week: open 100 from Monday, high 120 from Tuesday, low 90 from Wednesday, close 100 from
  // Friday, volume 10+20+30+40+50 = 150.
  expect_bars({{950407, 100, 120, 90, 100, 150}, {950414, 200, 210, 190, 201, 5}});
}

TEST_F(Bars, WeeklyBarEndsOnTheLastDayWithTrading) {
  std::vector<day_row> days = TWO_WEEKS;
  days[4].vol = 0; // no trading on Friday 7 April
  // A high that would show up in the bar if the untraded Friday were merged; the expected high
  // stays 120.
  days[4].hp = 999;
  history(days);
  make_bars(1);
  expect_bars({{950406, 100, 120, 90, 97, 100}, {950414, 200, 210, 190, 201, 5}});
}

TEST_F(Bars, WeekdayDecidesNotDistance) {
  // Monday 3 April, then Wednesday 12 April: the weekday rises, one bar. Friday 14 then Monday 17:
  // a new bar. A day without trading in the chain (Thursday 13) takes part like any other.
  history({{950403, 10, 11, 9, 10, 1},
           {950412, 10, 15, 10, 14, 1},
           {950413, 0, 0, 0, 0, 0},
           {950414, 14, 14, 12, 13, 1},
           {950417, 13, 13, 13, 13, 1},
           {950424, 20, 20, 20, 20, 1}});
  make_bars(1);
  EXPECT_EQ(bar_count, 2);
  // The low of 9 shows that the zero prices of the 13th stay out of the bar. Monday 17 to Monday
  // 24 also splits, since an equal weekday is not a rise.
  expect_bars({{950414, 10, 15, 9, 13, 3}, {950417, 13, 13, 13, 13, 1}, {950424, 20, 20, 20, 20, 1}});
}

TEST_F(Bars, WeeklyCountIsOneLessThanBuilt) {
  std::vector<day_row> days;
  for (int32_t d : fixture::market_days(950102, 950310)) days.push_back({d, 1, 1, 1, 1, 1}); // ten weeks
  ASSERT_EQ(days.size(), 50u);
  history(days);
  make_bars(1);
  EXPECT_EQ(bar_count, 9);

  // Rows exist but none traded, so zero bars are built and the count is 0 - 1 = -1.
  history({{950403, 1, 1, 1, 1, 0}, {950404, 1, 1, 1, 1, 0}});
  make_bars(1);
  EXPECT_EQ(bar_count, -1); // no weekly bar at all
  history({});
  make_bars(1);
  EXPECT_EQ(bar_count, -1);
}

// Dates from 2000 on group by real weeks (week_day counts whole years past 1999).
TEST_F(Bars, WeeklyAcrossTheYear2000) {
  // The year part counts from 1900, so 1000104 is 4 January 2000. The closing Monday, 1000117,
  // starts a fourth bar, which makes the week ending 1000114 a counted one.
  const int32_t dates[] = {991227,  991228,  991229,  991230,  1000104, 1000105, 1000106,
                           1000107, 1000110, 1000111, 1000112, 1000113, 1000114, 1000117};
  std::vector<day_row> days;
  for (int32_t d : dates) days.push_back({d, 1, 1, 1, 1, 1});
  history(days);
  make_bars(1);
  ASSERT_EQ(bar_count, 3);
  EXPECT_EQ(date[0], 991230);
  EXPECT_EQ(date[1], 1000107);
  EXPECT_EQ(date[2], 1000114);
  EXPECT_EQ(vol[1], 4);
  EXPECT_EQ(vol[2], 5);
}

TEST_F(Bars, MonthlyGroupsByYearAndMonth) {
  std::vector<day_row> days;
  for (int d = 1; d <= 31; d++)
    days.push_back({950300 + d, 100 + d, 200 + d, 50 + d, 150 + d, d == 31 ? 0 : 1});
  days.push_back({960229, 7, 8, 6, 7, 2});
  days.push_back({960301, 9, 9, 9, 9, 3});
  history(days);
  make_bars(2);
  EXPECT_EQ(bar_count, 3); // monthly counts every bar
  // Day 31 has no volume, so March ends on the 30th with high 200+30 = 230 and volume 30.
  expect_bars({{950330, 101, 230, 51, 180, 30}, {960229, 7, 8, 6, 7, 2}, {960301, 9, 9, 9, 9, 3}});
}

// March sums to -4+1 = -3 and its slot is reused by April, which lands at index 0. A negative day
// does keep its own bar in the daily period.
TEST_F(Bars, GroupOfNegativeVolumeIsBuiltOver) {
  history({{950301, 5, 5, 5, 5, -4}, {950302, 5, 5, 5, 5, 1}, {950401, 6, 7, 6, 7, 2}});
  make_bars(2);
  EXPECT_EQ(bar_count, 1);
  expect_bars({{950401, 6, 7, 6, 7, 2}});
}

TEST_F(Bars, NewHistoryLeavesNoTraceOfTheLast) {
  std::vector<day_row> first;
  for (int d = 1; d <= 28; d++) first.push_back({950200 + d, 10, 10, 10, 10, 1000});
  history(first);
  make_bars(2);
  history({{950301, 1, 2, 1, 2, 3}, {950302, 2, 2, 2, 2, 4}});
  make_bars(2);
  EXPECT_EQ(bar_count, 1);
  // Volume is 3+4 = 7. The first history left 28000 in this same slot and 26 stale rows past
  // rdd_count, and neither may leak in.
  expect_bars({{950302, 1, 2, 1, 2, 7}});
}

TEST_F(Bars, UnknownPeriodLeavesTheBars) {
  history({{950301, 1, 2, 1, 2, 3}});
  make_bars(0);
  // The history changes first so that a rebuild would be noticed: daily bars from it would number
  // two and start at 950302.
  history({{950302, 9, 9, 9, 9, 9}, {950303, 9, 9, 9, 9, 9}});
  for (int16_t period : {-1, 3, 100}) {
    make_bars(period);
    EXPECT_EQ(bar_count, 1);
    EXPECT_EQ(date[0], 950301);
  }
}
