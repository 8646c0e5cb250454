// Price codes: three significant digits of a price, one band per power of ten.
#include "market/market.h"

#include <algorithm>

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
