// The game in play: the stock and the window state, zero until the game writes them.
#include "game_state/game_state.h"

int32_t stock_code;

int16_t start_pos, cur_pos;
int16_t show_date, show_price, show_avg, show_rci, show_data, show_name;
int16_t order_side;
