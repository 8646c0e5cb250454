// The indicator lines kept for the game: the history does not change while a game is played,
// so each line is worked out once and every pass draws it from here.
#include <cstdlib>
#include <cstring>

#include "chart/chart.h"
#include "market/market.h"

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
  kept.values = static_cast<float *>(area_alloc(static_cast<int64_t>(count) * bar_count, sizeof(float)));
  if (kept.values == nullptr) return nullptr;
  kept.serial = bar_serial;
  kept.bars = bar_count;
  kept.count = count;
  std::memcpy(kept.days, days, sizeof(int16_t) * count);
  return kept.values;
}

void release_lines(indicator_lines &kept) {
  std::free(kept.values);
  kept.values = nullptr;
}
