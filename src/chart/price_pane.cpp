// The chart's scale and the price pane: banner, layer line, frame, grids, candles.
#include "chart/chart.h"

int32_t price_hi, price_lo, vol_hi;
int16_t price_step;
