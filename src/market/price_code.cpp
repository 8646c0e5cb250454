// Price codes: three significant digits of a price, one band per power of ten.
#include "market/market.h"

#include <algorithm>

// One row per band: first code, yen per code step, yen of the band's first code.
struct price_band {
  int32_t first_code;
  int64_t step;
  int64_t first_yen;
};

// clang-format off
static const price_band price_bands[] = {
    {0, 1, 0},
    {1000, 10, 1000},
    {1900, 100, 10000},
    {2800, 1000, 100000},
    {3700, 10000, 1000000},
    {4600, 100000, 10000000},
    {5500, 1000000, 100000000},
};
// clang-format on
constexpr int PRICE_BANDS = sizeof(price_bands) / sizeof(price_bands[0]);

int32_t decode_price(uint16_t code) {
  // The bands above the first are 900 codes each, the top one open-ended.
  int b = code < 1000 ? 0 : std::min((code - 1000) / 900 + 1, PRICE_BANDS - 1);
  int64_t yen = price_bands[b].first_yen + (code - price_bands[b].first_code) * price_bands[b].step;
  // The top band runs past 32 bits and wraps, as the 32-bit arithmetic of the format does.
  return static_cast<int32_t>(static_cast<uint32_t>(yen));
}

bool encode_price(double yen, uint16_t *code) {
  if (!(yen >= 0) || yen > static_cast<double>(MAX_PRICE_YEN)) return false;
  // The codes up to MAX_PRICE_CODE rise with the price: the largest code not above it, then the
  // next one when that is as near or nearer.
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
  *code = static_cast<uint16_t>(lo);
  return true;
}
