// The money of a trade and the yen text.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "trade/trade.h"

namespace {

struct amount_case {
  int32_t price_units;
  int32_t paid;     // kind 1
  int32_t received; // kind 2
};

// Hand-worked rows: the examples of the fee rules, the minimum fee, each edge of the schedule
// (the last value of a row and the first of the next), and the range above 100,000,000 yen,
// where the last row's rate goes on.
// clang-format off
const amount_case AMOUNT_CASES[] = {
    {0, 0, 0},
    {1, 3575, -1587},                // 1,000 yen: minimum 2500 -> 2575, levy 12
    {200, 202575, 194905},           // base 2300 raised to 2500
    {217, 219575, 211691},           // base 2495 raised to 2500
    {218, 220582, 212672},           // base 2507 is above the minimum
    {500, 505922, 487778},
    {540, 546396, 526800},
    {1000, 1011845, 975555},         // 1,000,000 still in the first row
    {1001, 1012854, 976534},         // second row
    {3000, 3030385, 2931815},        // three units valued at once
    {5000, 5048925, 4888075},        // 5,000,000 last of the second row
    {5001, 5049932, 4889056},
    {10000, 10084975, 9789025},
    {10001, 10085980, 9790008},
    {30000, 30203425, 29418575},
    {30001, 30204428, 29419560},
    {50000, 50280675, 49089325},
    {50001, 50281677, 49090311},
    {100000, 100396550, 98343450},   // 100,000,000 last of the schedule
    {100001, 100397552, 98344436},   // above: 100,001,000 x 9 / 4000 + 160000
    {1000000, 1002482300, 984917700},
    {2147483, INT32_MAX, 2115283124}, // the purchase cannot be held: kept at the int32 bound
    {INT32_MAX, INT32_MAX, INT32_MAX},
};
// clang-format on

TEST(trade_amount, table_of_cases) {
  for (const amount_case &c : AMOUNT_CASES) {
    EXPECT_EQ(trade_amount(c.price_units, 1), c.paid) << "price_units " << c.price_units;
    EXPECT_EQ(trade_amount(c.price_units, 2), c.received) << "price_units " << c.price_units;
  }
}

TEST(trade_amount, other_kinds_give_zero) {
  for (int kind : {0, 3, -1, 2147483647}) {
    EXPECT_EQ(trade_amount(1000, kind), 0) << kind;
    EXPECT_EQ(trade_amount_wide(1000, kind), 0) << kind;
  }
}

TEST(trade_amount, three_single_units_pay_three_fees) {
  // 3 x 11,845 against one fee of 30,385 for the three at once
  EXPECT_EQ(3 * (trade_amount(1000, 1) - 1000000), 35535);
  EXPECT_EQ(trade_amount(3000, 1) - 3000000, 30385);
}

TEST(trade_amount, wide_holds_what_int32_cannot) {
  EXPECT_EQ(trade_amount_wide(2147483, 1), 2152624591LL);
  EXPECT_EQ(trade_amount_wide(int64_t(2000000000) * 100, 1),
            200000000000000LL + (200000000000000LL * 9 / 4000 + 160000) * 103 / 100);
  EXPECT_EQ(trade_amount_wide(-int64_t(1) << 50, 1), trade_amount_wide(-int64_t(1) << 46, 1));
}

// Every step of the price from one unit at 1 yen to far beyond the schedule: a dearer trade
// never pays less or receives less. (Nothing traded, price 0, pays no minimum fee.)
TEST(trade_amount, monotone_in_the_value) {
  int64_t last_paid = trade_amount_wide(1, 1), last_received = trade_amount_wide(1, 2);
  for (int64_t pu = 2; pu <= 300000; pu++) {
    int64_t paid = trade_amount_wide(pu, 1), received = trade_amount_wide(pu, 2);
    ASSERT_GE(paid, last_paid) << pu;
    ASSERT_GE(received, last_received) << pu;
    last_paid = paid;
    last_received = received;
  }
  int32_t last32 = trade_amount(300000, 1);
  for (int64_t pu = 300000; pu <= INT32_MAX; pu += 9973) {
    ASSERT_GE(trade_amount(int32_t(pu), 1), last32) << pu;
    last32 = trade_amount(int32_t(pu), 1);
  }
}

struct text_case {
  int32_t value;
  const char *text;
};

// clang-format off
const text_case TEXT_CASES[] = {
    {0, "\x5C" "0"},
    {999, "\x5C" "999"},
    {123, "\x5C" "123"},
    {1000, "\x5C" "1,000"},
    {1234, "\x5C" "1,234"},
    {-1234, "\x5C" "-1,234"},
    {-999, "\x5C" "-999"},
    {100000, "\x5C" "100,000"},
    {-500000, "\x5C" "-500,000"},
    {1234567, "\x5C" "1,234,567"},
    {2147483647, "\x5C" "2,147,483,647"},
    {INT32_MIN, "\x5C" "-2,147,483,648"},
};
// clang-format on

TEST(money_text, table_of_cases) {
  for (const text_case &c : TEXT_CASES) EXPECT_EQ(std::string(money_text(c.value)), c.text) << c.value;
}

TEST(money_text, one_buffer_until_the_next_call) {
  const char *first = money_text(1234);
  const char *second = money_text(-5);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(second,
               "\x5C"
               "-5");
}

} // namespace
