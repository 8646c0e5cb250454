// The real calendar (std::chrono), the reference the game's calendar is tested against.
#pragma once

#include <cstdint>

namespace fixture {

bool real_date_valid(int32_t date);           // yymmdd (yy = year - 1900) names a day that exists
int64_t real_days_since_1980(int32_t date);   // 1 January 1980 is day 1
int real_weekday(int32_t date);               // 0 Sunday .. 6 Saturday
int32_t real_date_after(int32_t date, int n); // the date n days later (or earlier)

} // namespace fixture
