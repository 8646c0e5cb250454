// The trade log: one block per game appended to the file of the stock.
#include "trade/trade.h"

char log_name[32];
