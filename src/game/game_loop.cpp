// One game: the window on the history, the keys, the passes and the end.
#include "game/game.h"

int16_t start_pos, cur_pos;
int16_t step_count;
uint16_t key_code;
int16_t show_date, show_price, show_avg, show_rci, show_data, show_name;
char view_cmd[64];

// The game is not played yet: the run ends after the stock choice.
void play_game() {}
