// calc_rci over a full history: the ranks slide with about 2 n comparisons per bar, so the
// time grows with bars x period, not with bars x n log n.
#include <benchmark/benchmark.h>

#include "chart/chart.h"
#include "market/market.h"

namespace {

int32_t b_cp[MAXDATA];
float b_idx[MAXDATA];

void rci_full_history(benchmark::State &state) {
  uint32_t s = 1;
  for (int i = 0; i < MAXDATA; i++) {
    s = s * 22695477u + 1;
    b_cp[i] = 1000 + static_cast<int32_t>((s >> 16) % 200);
  }
  cp = b_cp;
  idx = b_idx;
  bar_count = MAXDATA;
  auto n = static_cast<int16_t>(state.range(0));
  for (auto _ : state) {
    calc_rci(n);
    benchmark::DoNotOptimize(b_idx[MAXDATA - 1]);
  }
  state.SetItemsProcessed(state.iterations() * (MAXDATA - n));
}

BENCHMARK(rci_full_history)->Arg(9)->Arg(20)->Arg(75)->Arg(200)->Arg(1000);

} // namespace
