// The pane rows worked out in whole numbers against the formula in the machine's long double
// (the x87's extended format on the machines the tests run on): the same row for every price
// code at every scale, for the averages' fractions and for any float at all.
#include <cstring>
#include <random>

#include "chart/chart_fixture.h"

namespace {

int16_t extended(float x, int32_t base, int64_t range, int span) {
  long double y = span - (static_cast<long double>(x) - base) * span / static_cast<long double>(range);
  return truncate_row(y);
}

// The steps set_scale puts below and above the bars' range.
constexpr int32_t STEPS[] = {5, 10, 20, 50, 100, 200, 500, 1000, 2000};

struct scale {
  int32_t lo, hi;
};

// The scale of bars whose lowest low and highest high have the codes low and high.
scale scale_of(int low, int high, int32_t step) {
  int64_t lo = int64_t(decode_price(uint16_t(low))) - step, hi = int64_t(decode_price(uint16_t(high))) + step;
  return {int32_t(lo), int32_t(hi)}; // wrapped as set_scale wraps them
}

// The row of x on a scale, for the price pane and for the volume pane's span.
void expect_rows(float x, scale s, const char *what) {
  int64_t range = int64_t(s.hi) - s.lo;
  for (int span : {240, 70})
    ASSERT_EQ(scaled_row(x, s.lo, range, span), extended(x, s.lo, range, span))
        << what << ": x " << x << " lo " << s.lo << " hi " << s.hi << " span " << span;
}

// The same for a whole value, by row_scale too.
void expect_rows(int32_t v, int32_t base, int64_t range, const char *what) {
  for (int span : {240, 70}) {
    int16_t want = extended(float(v), base, range, span);
    ASSERT_EQ(scaled_row(float(v), base, range, span), want)
        << what << ": v " << v << " base " << base << " range " << range << " span " << span;
    ASSERT_EQ(row_scale(base, range, span).row(v), want)
        << what << " by its inverse: v " << v << " base " << base << " range " << range << " span " << span;
  }
}

void expect_rows(int32_t v, scale s, const char *what) { expect_rows(v, s.lo, int64_t(s.hi) - s.lo, what); }

TEST(scaled_row, every_price_code_at_scales_around_it_and_far_from_it) {
  constexpr int CODES = 65536; // the codes past the last whole one wrap to any 32-bit price
  for (int c = 0; c < CODES; c++) {
    int32_t x = decode_price(uint16_t(c));
    int far = (c * 7919) % CODES;
    for (int32_t step : STEPS) {
      expect_rows(x, scale_of(c, c, step), "one price");
      expect_rows(x, scale_of(std::max(0, c - 40), std::min(CODES - 1, c + 3), step), "inside");
      expect_rows(x, scale_of(far, std::min(CODES - 1, far + 17), step), "elsewhere");
    }
  }
}

TEST(scaled_row, every_scale_of_a_grid_of_codes) {
  for (int low = 0; low < 65536; low += 211)
    for (int high = low; high < 65536; high += 173)
      for (int32_t step : STEPS) {
        scale s = scale_of(low, high, step);
        for (int32_t v : {s.lo, s.hi, decode_price(uint16_t(low)), decode_price(uint16_t(high)),
                          int32_t((int64_t(s.lo) + s.hi) / 2)})
          expect_rows(v, s, "the scale's own prices");
      }
}

// The averages are float(sum / n) of 32-bit sums over n closes, fractions of any size.
TEST(scaled_row, averages_of_every_period_kind) {
  std::mt19937_64 gen(26);
  for (int n : {2, 3, 5, 7, 9, 20, 25, 52, 75, 100, 200, 999, 4999, 5120}) {
    for (int c = 0; c < 65536; c += 13) {
      int32_t close = decode_price(uint16_t(c));
      int64_t around = int64_t(close) * n + int64_t(gen() % (2 * uint64_t(n) + 1)) - n;
      auto sum = int32_t(around); // the running sum wraps as fill_averages' does
      auto x = float(double(sum) / n);
      int near = std::max(0, c - 1 - int(gen() % 300));
      expect_rows(x, scale_of(near, std::min(65535, c + 1 + int(gen() % 300)), STEPS[gen() % 9]),
                  "an average");
      expect_rows(x, scale_of(int(gen() % 65536), int(gen() % 65536), STEPS[gen() % 9]),
                  "an average elsewhere");
    }
  }
  // a tie to even at the division and a fraction just off a row
  EXPECT_EQ(scaled_row(1029.5f, 1000, 58, 240), extended(1029.5f, 1000, 58, 240));
  EXPECT_EQ(scaled_row(1000.5f, 1000, 240, 240), 239);
}

// Any float (tiny, huge, not a number, infinite) at any base, range and span, whole ones too:
// each step rounds as the long double's does.
TEST(scaled_row, any_float_any_scale) {
  std::mt19937_64 gen(19);
  std::uniform_int_distribution<int64_t> any32(INT32_MIN, INT32_MAX), small(-3000, 3000);
  for (int n = 0; n < 1000000; n++) {
    float x;
    if (n % 3 == 0) {
      auto bits = uint32_t(gen());
      std::memcpy(&x, &bits, sizeof x);
    } else {
      x = std::ldexp(float(small(gen)) + float(gen() % 4096) / 4096, int(gen() % 40) - 20); // fractions
    }
    auto base = int32_t(n % 2 == 0 ? any32(gen) : small(gen));
    int64_t range = n % 7 == 0   ? int64_t(gen() % 5) - 2 // zero and below too
                    : n % 7 == 1 ? int64_t(gen() % 0x1FFFFFFFFull) - 0xFFFFFFFFll
                                 : 1 + int64_t(gen() % 4000);
    int span = n % 11 == 0 ? int(small(gen)) : n % 2 == 0 ? 240 : 70;
    ASSERT_EQ(scaled_row(x, base, range, span), extended(x, base, range, span))
        << "x " << x << " base " << base << " range " << range << " span " << span;
  }
  // whole values far outside every scale
  std::uniform_int_distribution<int64_t> wide_range(1, 0xFFFFFFFFll);
  for (int n = 0; n < 400000; n++) {
    auto base = int32_t(n % 3 == 0 ? any32(gen) : small(gen));
    int64_t range = n % 5 == 0   ? 1 + int64_t(gen() % 7)
                    : n % 5 == 1 ? wide_range(gen)
                                 : 4000 + small(gen) % 2000;
    auto v = int32_t(n % 4 == 0 ? any32(gen) : base + small(gen) % (range + 1));
    expect_rows(v, base, range, "far");
  }
  // where the inverse's dividend reaches 2^31, at ranges of one bit and of 31
  for (int64_t range : {int64_t(1), int64_t(2), int64_t(3), int64_t(1) << 20, (int64_t(1) << 20) + 1,
                        (int64_t(1) << 30) + 1, int64_t(INT32_MAX)})
    for (int span : {240, 70, 1})
      for (int64_t n :
           {int64_t(1) << 31, (int64_t(1) << 31) - 1, (int64_t(1) << 31) - range, int64_t(0), -range})
        for (int64_t d : {int64_t(-1), int64_t(0), int64_t(1)}) {
          // v with span x (range - v) near n, v within the floats' whole numbers
          int64_t v = range - (n / span) + d;
          if (v <= -(1 << 24) || v >= (1 << 24)) continue;
          int16_t want = extended(float(v), 0, range, span);
          ASSERT_EQ(row_scale(0, range, span).row(int32_t(v)), want)
              << "v " << v << " range " << range << " span " << span;
        }
  // dividends of 2^30 .. 2^31 just short of a multiple of the range, where an inverse a bit too
  // small would reach the next row
  std::uniform_int_distribution<int64_t> ranges(1, INT32_MAX),
      dividends(int64_t(1) << 30, (int64_t(1) << 31) - 1), near(-(1 << 23), 1 << 23);
  for (int n = 0; n < 200000; n++) {
    int64_t range = n % 2 == 0 ? ranges(gen) : 1 + int64_t(gen() % 100000);
    int64_t num = dividends(gen);
    num -= (num + 1) % range;
    int64_t v = near(gen), base = v - range + num; // span 1: num = range - (v - base)
    if (base < INT32_MIN || base > INT32_MAX) continue;
    ASSERT_EQ(row_scale(int32_t(base), range, 1).row(int32_t(v)), extended(float(v), int32_t(base), range, 1))
        << "v " << v << " base " << base << " range " << range;
  }
}

} // namespace
