// Price codes: three significant digits of a price, one band per power of ten.
#include "market/market.h"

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
  int b = PRICE_BANDS - 1;
  while (code < price_bands[b].first_code) b--;
  int64_t yen = price_bands[b].first_yen + (code - price_bands[b].first_code) * price_bands[b].step;
  // The top band runs past 32 bits and wraps, as the 32-bit arithmetic of the format does.
  return static_cast<int32_t>(static_cast<uint32_t>(yen));
}

bool encode_price(int64_t yen, uint16_t *code) {
  if (yen < 0 || yen > MAX_PRICE_YEN) return false;
  int b = PRICE_BANDS - 1;
  while (yen < price_bands[b].first_yen) b--;
  // Nearest code, halves up; the last code of a band and the first of the next meet exactly.
  int64_t steps = (yen - price_bands[b].first_yen + price_bands[b].step / 2) / price_bands[b].step;
  *code = static_cast<uint16_t>(price_bands[b].first_code + steps);
  return true;
}
