// The order step of every pass, the evaluation, and the closing at the end of a game.
#include "trade/trade.h"

int32_t valuation;
int16_t order_side;
