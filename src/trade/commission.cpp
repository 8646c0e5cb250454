// The money that changes hands on a trade, and the yen text of an amount.
#include "trade/trade.h"

#include <cstdio>
#include <utility>

namespace {

constexpr int64_t SHARES_PER_UNIT = 1000;
constexpr int64_t MIN_FEE = 2500;
constexpr double LEVY_RATE = 0.0126;

// Base fee of a trade value: the first row whose top holds v applies.
struct fee_row {
  int64_t top;      // v <= top
  int64_t mul, div; // v * mul / div
  int64_t add;
};

// Above 100,000,000 yen the last row goes on: the fee keeps its rate, so the amounts stay
// monotone in the value and meet the row below at its edge.
// clang-format off
const fee_row FEE_TABLE[] = {
    {1000000, 23, 2000, 0},
    {5000000, 9, 1000, 2500},
    {10000000, 7, 1000, 12500},
    {30000000, 23, 4000, 25000},
    {50000000, 3, 800, 85000},
    {INT64_MAX, 9, 4000, 160000},
};
// clang-format on

// Far beyond anything an int32 can hold, yet small enough that no product below overflows.
constexpr int64_t PRICE_UNITS_LIMIT = int64_t(1) << 46;

} // namespace

int64_t trade_amount_wide(int64_t price_units, int kind) {
  if (kind != 1 && kind != 2) return 0;
  if (price_units > PRICE_UNITS_LIMIT) price_units = PRICE_UNITS_LIMIT;
  if (price_units < -PRICE_UNITS_LIMIT) price_units = -PRICE_UNITS_LIMIT;
  int64_t v = price_units * SHARES_PER_UNIT;
  int64_t fee = 0;
  for (const fee_row &row : FEE_TABLE) {
    if (v <= row.top) {
      fee = v * row.mul / row.div + row.add;
      break;
    }
  }
  if (fee > 0 && fee < MIN_FEE) fee = MIN_FEE;
  fee = fee * 103 / 100;
  if (kind == 1) return v + fee;
  return v - fee - sale_levy(v);
}

int64_t sale_levy(int64_t value) { return int64_t(double(value) * LEVY_RATE); }

int32_t clamp32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int32_t(value);
}

int32_t trade_amount(int32_t price_units, int kind) { return clamp32(trade_amount_wide(price_units, kind)); }

const char *money_text(int64_t value) {
  static char text[32]; // 0x5C, '-', 9,223,372,036,854,775,808 and the NUL
  uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
  char digits[24]; // written on every pass (the status line): without printf
  int n = 0;
  for (uint64_t m = magnitude; n == 0 || m > 0; m /= 10) digits[n++] = char('0' + m % 10);
  for (int a = 0, b = n - 1; a < b; a++, b--) std::swap(digits[a], digits[b]);
  int out = 0;
  text[out++] = '\x5C';
  if (value < 0) text[out++] = '-';
  for (int i = 0; i < n; i++) {
    if (i > 0 && (n - i) % 3 == 0) text[out++] = ',';
    text[out++] = digits[i];
  }
  text[out] = '\0';
  return text;
}
