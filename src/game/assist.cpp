// --assist: the player's own trades on the screen while playing. What it shows is worked out
// from the trade table and the bars; it never writes a figure of the game, reads no key and
// prints nothing to standard output.
#include "game/game.h"

#include <cstdio>
#include <cstring>

#include "chart/chart.h"
#include "platform/platform.h"
#include "trade/trade.h"

bool assist_on;

namespace {

// clang-format off
// The open units at the right of the layer line: side and count, average price, open profit.
const text_pair OPEN_LONG = {"買建%d @%ld %s", "long %d @%ld %s"};
const text_pair OPEN_SHORT = {"売建%d @%ld %s", "short %d @%ld %s"};
const text_pair AUTOPLAY_WORD = {"自動再生中", "auto-play"};
const text_pair ENDED_AT_LOSS_LIMIT = {"損失限度に達して終了しました。", "The loss limit ended the game."};
const text_pair ENDED_AT_TARGET = {"目標利益に達して終了しました。", "The target ended the game."};
// clang-format on

// Row 19 from column 53 to 79: below the price frame, right of the layer line, above the
// volume frame; nothing of the game is there.
constexpr int OPEN_ROW = 19, OPEN_FIRST_COL = 53, OPEN_LAST_COL = 79;

void open_units_row() {
  const int width = OPEN_LAST_COL - OPEN_FIRST_COL + 1;
  console_printf("\e[%d;%dH%*s", OPEN_ROW, OPEN_FIRST_COL, width, "");
  if (position == 0) return;
  bool long_units = position > 0;
  int64_t sum = 0;
  int count = 0;
  for (int16_t k = oldest_open(long_units); k < trade_count; k++, count++)
    sum += long_units ? trade_tbl[k].buy_price : trade_tbl[k].sell_price;
  if (count == 0) return;
  long average = long((2 * sum + count) / (2 * count)); // to the nearest yen
  char text[96];
  snprintf(text, sizeof text, text_of(long_units ? OPEN_LONG : OPEN_SHORT), count, average,
           money_text(open_profit(cp[cur_pos - 1])));
  int len = int(strlen(text));
  int col = len < width ? OPEN_LAST_COL + 1 - len : OPEN_FIRST_COL;
  console_printf("\e[%d;%dH%.*s", OPEN_ROW, col, width, text);
}

} // namespace

void assist_pass() {
  set_autoplay_word(text_of(AUTOPLAY_WORD));
  int16_t first = int16_t(first_pos - 1);
  for (const fill_mark &f : fill_marks(recorded_game())) {
    int16_t i = int16_t(first + f.bar);
    if (i >= start_pos && i < cur_pos) draw_trade_mark(i, f.buy, nullptr); // its bar is shown
  }
  open_units_row();
}

void assist_log_screen() {
  set_autoplay_word(nullptr);
  if (!assist_on) return;
  if (game_end == END_LOSS_LIMIT || game_end == END_TARGET)
    screen_write((std::string("\n") + text_of(game_end == END_TARGET ? ENDED_AT_TARGET : ENDED_AT_LOSS_LIMIT))
                     .c_str());
}
