// The figures of the chart's texts, written as printf writes them without its cost: the
// labels and the data line change at every step.
#include <cmath>
#include <cstdio>

#include "chart/chart.h"

void text_out::number(int64_t v, int width, bool plus) {
  char digits[24];
  int n = 0;
  uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (v < 0)
    digits[n++] = '-';
  else if (plus)
    digits[n++] = '+';
  for (int pad = width - n; pad > 0 && p + 1 < end; pad--) *p++ = ' ';
  for (int i = n - 1; i >= 0 && p + 1 < end; i--) *p++ = digits[i];
  *p = '\0';
}

const char *period_name::of(const char *prefix, int16_t period) {
  if (!made || n != period) {
    text_out name(text, sizeof text);
    name.put(prefix);
    name.number(period, 3);
    name.put(")");
    made = true, n = period;
  }
  return text;
}

void tenths_label(char *out, size_t size, float v) {
  double d = v;
  if (!std::isfinite(d) || std::fabs(d) >= 1e15) {
    std::snprintf(out, size, "%6.1f", d);
    return;
  }
  // v x 10 is exact in double (24 bits times 10), so rounding it to a whole number in the
  // default mode rounds the exact value half to even, as printf does. Adding 2^52 and taking
  // it away again rounds so, as nearbyint would, without the maths library the game would
  // load for it alone at every start.
  double a = std::fabs(d * 10.0);
  if (a < 0x1p52) a = (a + 0x1p52) - 0x1p52;
  auto tenths = static_cast<int64_t>(a);
  char digits[24];
  int n = 0;
  digits[n++] = static_cast<char>('0' + tenths % 10);
  digits[n++] = '.';
  int64_t whole = tenths / 10;
  do {
    digits[n++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole > 0);
  if (std::signbit(d)) digits[n++] = '-'; // -0.0 too, as printf writes it
  size_t at = 0;
  for (int pad = 6 - n; pad > 0 && at + 1 < size; pad--) out[at++] = ' ';
  for (int i = n - 1; i >= 0 && at + 1 < size; i--) out[at++] = digits[i];
  if (size > 0) out[at] = '\0';
}
