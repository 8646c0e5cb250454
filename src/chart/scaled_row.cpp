// The pane row of a value: span - (x - base) x span / range in the extended format of the
// game's machine (64 significant bits, each step rounded to nearest, ties to even) and
// truncated. The steps are carried out here in whole numbers, so the native game and the page
// get the same rows and neither needs a long double (which the page can only emulate, slowly).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "chart/chart.h"

namespace {

using wide = unsigned __int128;

// (-1)^neg x sig x 2^exp; sig has its top bit set, or is 0 for zero.
struct extended {
  enum kind_t : uint8_t { finite, infinite, not_a_number } kind;
  bool neg;
  uint64_t sig;
  int exp;
};

constexpr extended NOT_A_NUMBER{extended::not_a_number, false, 0, 0};

extended infinity(bool neg) { return {extended::infinite, neg, 0, 0}; }

int top_bit(wide v) {
  auto hi = static_cast<uint64_t>(v >> 64);
  return hi != 0 ? 127 - __builtin_clzll(hi) : 63 - __builtin_clzll(static_cast<uint64_t>(v));
}

// The nearest value of 64 bits to mag x 2^exp, plus a part below mag's last bit when sticky.
// sticky comes only with a mag of more than 65 bits, so that it lies below the rounding bit.
extended rounded(bool neg, wide mag, int exp, bool sticky) {
  if (mag == 0) return {extended::finite, false, 0, 0};
  int top = top_bit(mag);
  if (top <= 63) return {extended::finite, neg, static_cast<uint64_t>(mag) << (63 - top), exp - (63 - top)};
  int drop = top - 63;
  wide kept = mag >> drop;
  wide rest = mag & ((wide(1) << drop) - 1);
  wide half = wide(1) << (drop - 1);
  if (rest > half || (rest == half && (sticky || (kept & 1) != 0))) kept++;
  if (kept >> 64 != 0) { // rounded up to the next power of two
    kept >>= 1;
    drop++;
  }
  return {extended::finite, neg, static_cast<uint64_t>(kept), exp + drop};
}

extended of_int(int64_t v) {
  bool neg = v < 0;
  uint64_t mag = neg ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  return rounded(neg, mag, 0, false);
}

extended of_float(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  bool neg = (bits >> 31) != 0;
  uint32_t field = (bits >> 23) & 0xFF, fraction = bits & 0x7FFFFF;
  if (field == 0xFF) return fraction != 0 ? NOT_A_NUMBER : infinity(neg);
  if (field == 0) return rounded(neg, fraction, -149, false); // subnormal or zero
  return rounded(neg, fraction | 0x800000, static_cast<int>(field) - 150, false);
}

extended negated(extended a) {
  a.neg = !a.neg;
  return a;
}

bool zero(const extended &a) { return a.kind == extended::finite && a.sig == 0; }

extended sum(extended a, extended b) {
  if (a.kind == extended::not_a_number || b.kind == extended::not_a_number) return NOT_A_NUMBER;
  if (a.kind == extended::infinite || b.kind == extended::infinite) {
    if (a.kind == extended::infinite && b.kind == extended::infinite && a.neg != b.neg) return NOT_A_NUMBER;
    return a.kind == extended::infinite ? a : b;
  }
  if (zero(a)) return b;
  if (zero(b)) return a;
  if (a.exp < b.exp || (a.exp == b.exp && a.sig < b.sig)) std::swap(a, b); // a the larger
  // 62 bits below both significands: room for the rounding, and none for an overflow
  wide big = wide(a.sig) << 62, small = wide(b.sig) << 62;
  int shift = a.exp - b.exp;
  bool sticky = false;
  if (shift >= 126) {
    small = 0;
    sticky = true;
  } else if (shift > 0) {
    sticky = (small & ((wide(1) << shift) - 1)) != 0;
    small >>= shift;
  }
  if (a.neg == b.neg) return rounded(a.neg, big + small, a.exp - 62, sticky);
  // a part of small below the last bit is borrowed from the next whole unit
  return rounded(a.neg, big - small - (sticky ? 1 : 0), a.exp - 62, sticky);
}

extended product(const extended &a, const extended &b) {
  if (a.kind == extended::not_a_number || b.kind == extended::not_a_number) return NOT_A_NUMBER;
  bool neg = a.neg != b.neg;
  if (a.kind == extended::infinite || b.kind == extended::infinite)
    return zero(a) || zero(b) ? NOT_A_NUMBER : infinity(neg);
  return rounded(neg, wide(a.sig) * b.sig, a.exp + b.exp, false);
}

extended quotient(const extended &a, const extended &b) {
  if (a.kind == extended::not_a_number || b.kind == extended::not_a_number) return NOT_A_NUMBER;
  bool neg = a.neg != b.neg;
  if (a.kind == extended::infinite) return b.kind == extended::infinite ? NOT_A_NUMBER : infinity(neg);
  if (b.kind == extended::infinite) return {extended::finite, false, 0, 0};
  if (zero(b)) return zero(a) ? NOT_A_NUMBER : infinity(neg);
  if (zero(a)) return a;
  wide q = (wide(a.sig) << 64) / b.sig, r = (wide(a.sig) << 64) % b.sig;
  int exp = a.exp - b.exp - 64;
  while (top_bit(q) < 65) { // two bits below the 64 kept, the remainder below them
    q <<= 1;
    r <<= 1;
    if (r >= b.sig) {
      q |= 1;
      r -= b.sig;
    }
    exp--;
  }
  return rounded(neg, q, exp, r != 0);
}

// Truncated toward zero and held to 16 bits, as truncate_row does with a long double.
int16_t row_of(const extended &y) {
  if (y.kind == extended::not_a_number) return 0;
  if (y.kind == extended::infinite) return y.neg ? INT16_MIN : INT16_MAX;
  if (y.sig == 0) return 0;
  uint64_t whole = y.exp >= 0 ? UINT64_MAX : y.exp <= -64 ? 0 : y.sig >> -y.exp;
  if (y.neg) return whole >= 32768 ? INT16_MIN : static_cast<int16_t>(-static_cast<int32_t>(whole));
  return whole >= 32767 ? INT16_MAX : static_cast<int16_t>(whole);
}

// The row of a value that is not a whole number of 32 bits, or of a range not above 0: apart
// from the common case, which then needs neither its registers nor its stack.
[[gnu::noinline]] int16_t row_of_fraction(float x, int32_t base, int64_t range, int span) {
  // A fraction x = m / 2^k gives the true row as n / d in whole numbers (d = range x 2^k): the
  // difference and the product are exact in extended precision when they fit in 63 bits, and
  // the division and the subtraction each err by less than |value| / 2^64. While
  // |product| + |n| + d < 2^62 the extended result lies within 1 / d of n / d, which is the
  // least distance of n / d from any whole number it is not, so it truncates the same (a
  // whole n / d comes out exactly: every step is exact then).
  if (range > 0 && std::isfinite(x)) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    uint32_t field = (bits >> 23) & 0xFF;
    int64_t m = field == 0 ? bits & 0x7FFFFF : (bits & 0x7FFFFF) | 0x800000;
    int k = field == 0 ? 149 : 150 - static_cast<int>(field);
    if (m != 0 && k > 0) { // a whole x of 2^31 or more has k <= 0
      int zeros = std::min(__builtin_ctzll(static_cast<uint64_t>(m)), k);
      m >>= zeros, k -= zeros;
    }
    if ((bits >> 31) != 0) m = -m;
    if (k > 0 && k <= 22 && range < (int64_t(1) << 30) && span > 0 && span <= 256) {
      // The same in 64 bits, where nothing can overflow them (an average's row at the chart's
      // scales): |m - base 2^k| < 2^54, its product < 2^62, span x d < 2^60.
      int64_t d = range << k;
      int64_t product = (m - int64_t(base) * (int64_t(1) << k)) * span;
      int64_t n = span * d - product;
      auto magnitude = [](int64_t v) {
        return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
      };
      if (magnitude(product) + magnitude(n) + static_cast<uint64_t>(d) < (uint64_t(1) << 62)) {
        int64_t row = n / d; // truncated toward zero
        return static_cast<int16_t>(row < INT16_MIN ? INT16_MIN : row > INT16_MAX ? INT16_MAX : row);
      }
    } else if (k > 0 && k <= 40) {
      using signed_wide = __int128;
      constexpr signed_wide LIMIT = signed_wide(1) << 62;
      signed_wide d = signed_wide(range) << k;
      signed_wide product = (signed_wide(m) - (signed_wide(base) << k)) * span;
      signed_wide n = signed_wide(span) * d - product;
      if (d < LIMIT && (product < 0 ? -product : product) + (n < 0 ? -n : n) + d < LIMIT) {
        int64_t row = static_cast<int64_t>(n) / static_cast<int64_t>(d); // truncated toward zero
        return static_cast<int16_t>(row < INT16_MIN ? INT16_MIN : row > INT16_MAX ? INT16_MAX : row);
      }
    }
  }
  extended s = of_int(span);
  extended scaled = product(sum(of_float(x), of_int(-static_cast<int64_t>(base))), s);
  return row_of(sum(s, negated(quotient(scaled, of_int(range)))));
}

} // namespace

int16_t scaled_row(float x, int32_t base, int64_t range, int span) {
  // For a whole x the quotient is exact in whole numbers: the true value lies at least
  // 1 / range from any whole number it is not, far more than extended precision can be off
  // by, so it truncates the same.
  if (range > 0 && x == std::trunc(x) && std::fabs(x) <= 2147483648.0f) {
    int64_t num = span * range - span * (static_cast<int64_t>(x) - base);
    // truncated toward zero; in 32 bits where both fit (the chart's prices), a shorter division
    int64_t row = num >= INT32_MIN && num <= INT32_MAX && range <= INT32_MAX
                      ? static_cast<int32_t>(num) / static_cast<int32_t>(range)
                      : num / range;
    return static_cast<int16_t>(row < INT16_MIN ? INT16_MIN : row > INT16_MAX ? INT16_MAX : row);
  }
  return row_of_fraction(x, base, range, span);
}
