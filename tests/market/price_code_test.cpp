// Price codes: the bands, the offsets counted in codes, and the nearest code of a price.
#include "market/dpac_format.h"
#include "market/market.h"

#include <gtest/gtest.h>
#include <cmath>
#include <iomanip>
#include <vector>

TEST(DecodePrice, BandEdges) {
  struct row {
    uint16_t code;
    int32_t yen;
  };
  // clang-format off
  const row rows[] = {
      {0, 0},           {999, 999},           {1000, 1000},         {1001, 1010},         {1899, 9990},
      {1900, 10000},    {2799, 99900},        {2800, 100000},       {3699, 999000},       {3700, 1000000},
      {4599, 9990000},  {4600, 10000000},     {5499, 99900000},     {5500, 100000000},    {7547, 2147000000},
      {7548, -2146967296}, {65535, static_cast<int32_t>(static_cast<uint32_t>(65535LL * 1000000 - 5400000000LL))},
  };
  // clang-format on
  for (const row &r : rows) EXPECT_EQ(decode_price(r.code), r.yen) << "code " << r.code;
}

// A record's prices are its four codes' prices, the offsets added in codes and wrapping at 16
// bits: across a band's first code and past the last code as well as within a band.
TEST(DecodePrice, RecordPricesAreTheirCodesPrices) {
  // clang-format off
  const uint8_t offsets[][3] = { // open, high, close
      {0, 0, 0}, {1, 255, 7}, {255, 255, 255}, {3, 200, 0}, {128, 255, 1}, {255, 0, 128},
  };
  // clang-format on
  for (const auto &o : offsets)
    for (int low = 0; low <= 0xFFFF; low++) {
      dpac_record r{o[0], o[1], static_cast<uint16_t>(low), o[2], 0};
      dpac_prices p = record_prices(r);
      auto at = [&](int off) { return decode_price(static_cast<uint16_t>(low + off)); };
      ASSERT_EQ(p.open, at(o[0])) << "low " << low << " +" << int(o[0]);
      ASSERT_EQ(p.high, at(o[1])) << "low " << low << " +" << int(o[1]);
      ASSERT_EQ(p.low, at(0)) << "low " << low;
      ASSERT_EQ(p.close, at(o[2])) << "low " << low << " +" << int(o[2]);
    }
}

// A record is sound exactly where it has no fault, and its prices then come from the table of
// every code's price: no trading, the high the highest code at the table's end and past it,
// the high below the open or the close, in every band.
TEST(DecodePrice, SoundRecordsAreThoseWithoutFault) {
  // clang-format off
  const uint8_t offsets[][3] = { // open, high, close
      {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {5, 5, 5}, {255, 255, 255}, {0, 255, 254}, {7, 6, 0},
      {0, 6, 7}, {200, 255, 1},
  };
  // clang-format on
  for (const auto &o : offsets)
    for (int low = 0; low <= MAX_PRICE_CODE + 300; low++)
      for (int32_t volume : {0, 1000}) {
        dpac_record r{o[0], o[1], static_cast<uint16_t>(low), o[2], volume};
        bool sound = dpac_record_sound(r);
        ASSERT_EQ(sound, dpac_record_fault(r).empty())
            << "low " << low << " +" << int(o[0]) << "," << int(o[1]);
        if (!sound) continue;
        dpac_prices p = record_prices(r);
        const int32_t *price = price_of_code.data() + low;
        ASSERT_EQ(p.open, price[o[0]]);
        ASSERT_EQ(p.high, price[o[1]]);
        ASSERT_EQ(p.low, price[0]);
        ASSERT_EQ(p.close, price[o[2]]);
      }
}

TEST(EncodePrice, EveryExactCodeComesBack) {
  for (int c = 0; c <= 7547; c++) {
    uint16_t back = 0;
    ASSERT_TRUE(encode_price(decode_price(static_cast<uint16_t>(c)), &back)) << c;
    EXPECT_EQ(back, c);
  }
}

TEST(EncodePrice, NearestCodeHalvesUp) {
  struct row {
    double yen;
    bool ok;
    int32_t price; // the price of the code chosen
  };
  // clang-format off
  const row rows[] = {
      {1004, true, 1000},     {1005, true, 1010},       {9994, true, 9990},         {9995, true, 10000},
      {99949, true, 99900},   {99950, true, 100000},    {2146499999, true, 2146000000}, {2146500000, true, 2147000000},
      {2147000000, true, 2147000000}, {2147000001, false, 0}, {-1, false, 0},
      // fractions of a yen (the dpac tool's CSV prices): nearest, halves up, across a band edge
      {0.5, true, 1},         {998.49, true, 998},      {999.5, true, 1000},        {1004.999, true, 1000},
      {9994.99, true, 9990},  {-0.001, false, 0},       {2147000000.5, false, 0},   {NAN, false, 0},
  };
  // clang-format on
  for (const row &r : rows) {
    uint16_t c = 0;
    EXPECT_EQ(encode_price(r.yen, &c), r.ok) << r.yen;
    if (r.ok) {
      EXPECT_EQ(decode_price(c), r.price) << r.yen;
    }
  }
}

namespace {

// The nearest code by a search of every code's price: what encode_price must give.
uint16_t searched_code(double yen) {
  int lo = 0, hi = MAX_PRICE_CODE;
  while (lo < hi) {
    int mid = (lo + hi + 1) / 2;
    if (decode_price(static_cast<uint16_t>(mid)) <= yen)
      lo = mid;
    else
      hi = mid - 1;
  }
  if (lo < MAX_PRICE_CODE &&
      yen - decode_price(static_cast<uint16_t>(lo)) >= decode_price(static_cast<uint16_t>(lo + 1)) - yen)
    lo++;
  return static_cast<uint16_t>(lo);
}

} // namespace

// Around every code's price (the halfway points, the next doubles on either side) and at prices
// of a file's scaled cents, the code is the one of the search.
TEST(EncodePrice, TheSameCodeAsTheSearch) {
  std::vector<double> prices;
  for (int c = 0; c <= MAX_PRICE_CODE; c++) {
    double p = decode_price(static_cast<uint16_t>(c));
    double next = c < MAX_PRICE_CODE ? decode_price(static_cast<uint16_t>(c + 1)) : p;
    double half = (p + next) / 2;
    for (double x : {p, half, std::nextafter(p, 0.0), std::nextafter(p, 1e18), std::nextafter(half, 0.0),
                     std::nextafter(half, 1e18)})
      prices.push_back(x);
  }
  for (int cents = 0; cents < 2000000; cents += 7) prices.push_back(cents / 100.0 * 100);
  for (double scale : {0.01, 0.1, 10.0, 1000.0})
    for (int cents = 1; cents < 200000; cents += 13) prices.push_back(cents / 100.0 * scale);
  for (double yen : prices) {
    if (yen < 0 || yen > MAX_PRICE_YEN) continue;
    uint16_t c = 0;
    ASSERT_TRUE(encode_price(yen, &c)) << yen;
    ASSERT_EQ(c, searched_code(yen)) << std::setprecision(17) << yen;
  }
}
