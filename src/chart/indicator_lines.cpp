// The indicator lines kept for the game: the history does not change while a game is played,
// so each line is worked out once and every pass draws it from here.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chart/chart.h"
#include "market/market.h"
#include "platform/platform.h"
#include "settings/settings.h"

float *kept_lines(indicator_lines &kept, const int16_t *days, int16_t count) {
  bool same = kept.values != nullptr && count >= 0 && count <= 5 && kept.serial == bar_serial &&
              kept.bars == bar_count && kept.count == count &&
              std::memcmp(kept.days, days, sizeof(int16_t) * count) == 0;
  if (!same) release_lines(kept);
  return kept.values;
}

float *new_lines(indicator_lines &kept, const int16_t *days, int16_t count) {
  release_lines(kept);
  if (count < 0 || count > 5) return nullptr;
  int64_t n = static_cast<int64_t>(count) * bar_count;
  kept.values = static_cast<float *>(area_alloc(n, sizeof(float) + sizeof(int16_t)));
  if (kept.values == nullptr) return nullptr;
  kept.rows = reinterpret_cast<int16_t *>(kept.values + n);
  kept.from = kept.to = kept.rows_from = kept.rows_to = 0;
  kept.serial = bar_serial;
  kept.bars = bar_count;
  kept.count = count;
  std::memcpy(kept.days, days, sizeof(int16_t) * count);
  return kept.values;
}

void release_lines(indicator_lines &kept) {
  std::free(kept.values);
  kept.values = nullptr;
  kept.rows = nullptr;
}

const int16_t *kept_rows(indicator_lines &kept, int32_t lo, int32_t hi, int16_t (*to_row)(float)) {
  if (kept.rows_lo != lo || kept.rows_hi != hi || kept.rows_from == kept.rows_to) {
    kept.rows_lo = lo;
    kept.rows_hi = hi;
    kept.rows_from = kept.rows_to = start_pos;
  }
  extend_stretch(kept.rows_from, kept.rows_to, start_pos, cur_pos, 0, bar_count, [&](int a, int b) {
    for (int k = 0; k < kept.count; k++)
      for (int i = a; i < b; i++) kept.rows[k * bar_count + i] = to_row(kept.values[k * bar_count + i]);
  });
  return kept.rows;
}

void polyline_on(const int16_t *rows, int from) {
  // The boxes of a kept pass hold only small coordinates, which the 16-bit cut leaves alone.
  int boxes[MAX_PASS_BOXES][4];
  int count = reach_boxes(boxes);
  auto reaches = [&](int xa, int ya, int xb, int yb) {
    if (count == 0) return true;
    int l = std::min(xa, xb), r = std::max(xa, xb), t = std::min(ya, yb), b = std::max(ya, yb);
    for (int k = 0; k < count; k++)
      if (r >= boxes[k][0] && l <= boxes[k][2] && b >= boxes[k][1] && t <= boxes[k][3]) return true;
    return false;
  };
  int x0 = (from - 1 - start_pos) * bar_width, y0 = rows[from - 1];
  for (int i = from; i < cur_pos; i++) {
    int x = (i - start_pos) * bar_width, y = rows[i];
    if (reaches(x0, y0, x, y))
      lineto(x, y);
    else
      moveto(x, y); // where the piece would have left the position
    x0 = x, y0 = y;
  }
}

void tenths_label(char *out, size_t size, float v) {
  double d = v;
  if (!std::isfinite(d) || std::fabs(d) >= 1e15) {
    std::snprintf(out, size, "%6.1f", d);
    return;
  }
  // v x 10 is exact in double (24 bits times 10), so rounding it to a whole number in the
  // default mode rounds the exact value half to even, as printf does.
  auto tenths = static_cast<int64_t>(std::fabs(std::nearbyint(d * 10.0)));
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
