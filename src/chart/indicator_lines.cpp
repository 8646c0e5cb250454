// The indicator lines kept for the game: the history does not change while a game is played,
// so each line is worked out once and every pass draws it from here.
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
  int x0 = (from - 1 - start_pos) * bar_width, y0 = rows[from - 1];
  for (int i = from; i < cur_pos; i++) {
    int x = (i - start_pos) * bar_width, y = rows[i];
    if (drawing_reaches(x0, y0, x, y))
      lineto(x, y);
    else
      moveto(x, y); // where the piece would have left the position
    x0 = x, y0 = y;
  }
}
