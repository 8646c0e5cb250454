// The game in play as the chart and the trades read it: the stock, the game's window on the
// history, the layer switches and the pending order. A leaf: every other folder may include it,
// it includes nothing of the game. Each global says which file writes it; everyone else only
// reads.
#pragma once

#include <cstdint>

// ---- the stock: written by choose_stock (game/startup.cpp) ---------------------------------
extern int32_t stock_code;

// ---- the game's window state: written by play_game and its passes (game/game_loop.cpp) ----
extern int16_t start_pos, cur_pos; // bars start_pos .. cur_pos-1 are on the chart
extern int16_t show_date, show_price, show_avg, show_rci, show_data, show_name; // odd: on
extern int16_t order_side; // pending order of this pass: 1 buy, 2 sell, 0 none
