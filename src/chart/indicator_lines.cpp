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
  kept.from = kept.to = 0;
  kept.rows_kept = bar_rows{};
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
  keep_bar_rows(kept.rows_kept, lo, hi, [&](int a, int b) {
    for (int k = 0; k < kept.count; k++)
      for (int i = a; i < b; i++) kept.rows[k * bar_count + i] = to_row(kept.values[k * bar_count + i]);
  });
  return kept.rows;
}

void polyline_on(const int16_t *rows, int from) {
  // The boxes of a kept pass hold only small coordinates, which the 16-bit cut leaves alone.
  int boxes[MAX_PASS_BOXES][4];
  int count = reach_boxes(boxes);
  int x0 = (from - 1 - start_pos) * bar_width, y0 = rows[from - 1];
  if (count == 0) {
    for (int i = from; i < cur_pos; i++) lineto((i - start_pos) * bar_width, rows[i]);
    return;
  }
  // A box that holds every row of the line takes the pieces of its columns: a stretch of bars,
  // found without trying each piece. One that holds only some of them is tried piece by piece.
  int low = y0, high = y0;
  for (int i = from; i < cur_pos; i++) low = std::min<int>(low, rows[i]), high = std::max<int>(high, rows[i]);
  int ranges[MAX_PASS_BOXES][2], n_ranges = 0, partial[MAX_PASS_BOXES], n_partial = 0;
  for (int k = 0; k < count; k++) {
    if (boxes[k][1] > high || boxes[k][3] < low) continue; // no row of the line in it
    if (boxes[k][1] > low || boxes[k][3] < high) {
      partial[n_partial++] = k;
      continue;
    }
    // Piece i spans x of bars i - 1 .. i: it meets columns l .. r when x(i) >= l and x(i - 1) <= r.
    int l = boxes[k][0], r = boxes[k][2];
    int first = start_pos + (l <= 0 ? 0 : (l + bar_width - 1) / bar_width);
    int last = r < 0 ? start_pos - 1 : start_pos + r / bar_width + 1;
    ranges[n_ranges][0] = first, ranges[n_ranges][1] = last;
    n_ranges++;
  }
  bool skipped = false;
  for (int i = from; i < cur_pos; i++) {
    int x = (i - start_pos) * bar_width, y = rows[i];
    bool reaches = false;
    for (int k = 0; k < n_ranges && !reaches; k++) reaches = i >= ranges[k][0] && i <= ranges[k][1];
    for (int k = 0; k < n_partial && !reaches; k++) {
      const int *b = boxes[partial[k]];
      reaches = std::max(x0, x) >= b[0] && std::min(x0, x) <= b[2] && std::max(y0, y) >= b[1] &&
                std::min(y0, y) <= b[3];
    }
    if (reaches) {
      if (skipped) moveto(x0, y0); // where the pieces left out would have left the position
      lineto(x, y);
    }
    skipped = !reaches;
    x0 = x, y0 = y;
  }
  if (skipped) moveto(x0, y0);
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
