// The trade table and the buy and sell orders with their fills.
#include "trade/trade.h"

trade_rec *trade_tbl;
int16_t trade_count;
int16_t position;
int32_t total_pl;
