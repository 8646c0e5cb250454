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
  // next one when that is as near or nearer. The band's arithmetic gives the code, and the
  // prices of the codes beside it, whole numbers, settle what the division may have rounded.
  int b = PRICE_BANDS - 1;
  while (yen < static_cast<double>(price_bands[b].first_yen)) b--;
  const price_band &band = price_bands[b];
  // a code's price by the band's rows, which meet the next band at its first code
  const int64_t band_end = b + 1 < PRICE_BANDS ? price_bands[b + 1].first_code : MAX_PRICE_CODE;
  auto price_of = [&](int64_t c) {
    return c >= band.first_code && c <= band_end
               ? static_cast<double>(band.first_yen + (c - band.first_code) * band.step)
               : static_cast<double>(decode_price(static_cast<uint16_t>(c)));
  };
  int64_t lo = band.first_code + static_cast<int64_t>((yen - static_cast<double>(band.first_yen)) /
                                                      static_cast<double>(band.step));
  if (lo > MAX_PRICE_CODE) lo = MAX_PRICE_CODE;
  while (lo > 0 && price_of(lo) > yen) lo--;
  while (lo < MAX_PRICE_CODE && price_of(lo + 1) <= yen) lo++;
  if (lo < MAX_PRICE_CODE && yen - price_of(lo) >= price_of(lo + 1) - yen) lo++;
  *code = static_cast<uint16_t>(lo);
  return true;
}
