// The display series and the daily, weekly and monthly bars.
#include "market/market.h"

int32_t *date, *op, *hp, *lp, *cp, *vol;
float *idx;
int16_t bar_count;
