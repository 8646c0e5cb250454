// Compiled without the Shift-JIS execution charset: <chrono> holds a literal that CP932
// cannot represent.
#include "support/real_calendar.h"

#include <chrono>

namespace fixture {

using namespace std::chrono;

// Years above 99 run on past 1999: 1000229 is 29 February 2000. Nothing is checked here.
static year_month_day ymd_of(int32_t date) {
  return year_month_day(year(1900 + date / 10000), month(static_cast<unsigned>(date / 100 % 100)),
                        std::chrono::day(static_cast<unsigned>(date % 100)));
}

static int32_t date_of(year_month_day ymd) {
  return (static_cast<int>(ymd.year()) - 1900) * 10000 +
         static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
         static_cast<int>(static_cast<unsigned>(ymd.day()));
}

// Negative dates are refused first, as their month and day would turn into huge unsigned numbers.
bool real_date_valid(int32_t date) { return date >= 0 && ymd_of(date).ok(); }

int64_t real_days_since_1980(int32_t date) {
  return (sys_days(ymd_of(date)) - sys_days(year(1980) / January / 1)).count() + 1;
}

int real_weekday(int32_t date) { return static_cast<int>(weekday(sys_days(ymd_of(date))).c_encoding()); }

// Going through a day count carries over months and years: 991231 plus 1 gives 1000101.
int32_t real_date_after(int32_t date, int n) {
  return date_of(year_month_day(sys_days(ymd_of(date)) + days(n)));
}

} // namespace fixture
