// The keys' screen of the game (h or H where the game waits for its next command): its keys
// as they stand at that moment, in the run's language.
#include <cstdio>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/platform.h"

namespace {

// What a row is, for what the moment changes in it.
enum row_kind {
  PLAIN,
  SELL,  // without short selling (-K) it sells only units held; with limit orders (-P) a line follows
  LAYER, // on or off
  NAME,  // shown once HELP has been pressed
};

// A key of the game and what it does; a layer's row has the layer's counter.
struct key_row {
  const char *keys;
  text_pair does;
  row_kind kind;
  const int16_t *layer;
};

// clang-format off
const text_pair TITLE = {"キー一覧", "The keys"};
const key_row KEY_ROWS[] = {
    {"RETURN, SPACE", {"次の足へ", "the next bar"}, PLAIN, nullptr},
    {"k, K, b, B, F10", {"１単位（1000株）買う", "buy one unit (1000 shares)"}, PLAIN, nullptr},
    {"u, U, s, S, F9", {"１単位売る（持ち株がなければ空売り）", "sell one unit (none held: sell short)"}, SELL, nullptr},
    {"F1", {"日付線", "date grid"}, LAYER, &show_date},
    {"F2", {"価格線", "price grid"}, LAYER, &show_price},
    {"F3", {"移動平均線", "moving averages"}, LAYER, &show_avg},
    {"F4", {"ＲＣＩ", "RCI lines"}, LAYER, &show_rci},
    {"F5", {"データ行", "data line"}, LAYER, &show_data},
    {"HELP (F12, End)", {"銘柄コードと銘柄名を表示", "show the stock's code and name"}, NAME, nullptr},
    {"ESC", {"ゲーム終了", "end the game"}, PLAIN, nullptr},
    {"a, A", {"自動進行（ウィンドウ）", "auto-play (window)"}, PLAIN, nullptr},
    {"F11, Alt+Enter", {"全画面（ウィンドウ）", "full screen (window)"}, PLAIN, nullptr},
    {"h, H", {"このキー一覧", "these keys"}, PLAIN, nullptr},
};
const text_pair SELL_HELD = {"持ち株を１単位売る（空売り禁止）", "sell one unit held (no short selling)"};
const text_pair LIMIT_LINE = {"続けて 価格[,単位数] RETURN（ESC で取り消し）", "then PRICE[,UNITS] RETURN (ESC: no order)"};
const text_pair NAME_SHOWN = {"（表示中）", " (shown)"};
const text_pair BACK = {"何かキーを押すとゲームに戻ります。", "Hit any key to go back to the game."};
// clang-format on

// The key, what it does and a layer's state, in columns (a Japanese character takes two).
std::string row_text(const char *keys, const char *does, const char *state = "") {
  char line[128];
  snprintf(line, sizeof line, "%-16s %-18s %s", keys, does, state);
  std::string s = line;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

} // namespace

std::vector<std::string> key_list_lines() {
  std::vector<std::string> lines = {text_of(TITLE), ""};
  for (const key_row &row : KEY_ROWS) {
    std::string does = text_of(row.kind == SELL && short_ok == 0 ? SELL_HELD : row.does);
    if (row.kind == NAME && show_name != 0) does += text_of(NAME_SHOWN);
    const char *state = row.kind != LAYER ? "" : (*row.layer & 1) != 0 ? "ON" : "OFF";
    lines.push_back(row_text(row.keys, does.c_str(), state));
    if (row.kind == SELL && limit_orders == 1) lines.push_back(row_text("", text_of(LIMIT_LINE)));
  }
  lines.push_back("");
  lines.push_back(text_of(BACK));
  return lines;
}
