// The start-up: the order of a run and the choice of the stock.
#include "game/game.h"

int32_t stock_code;
