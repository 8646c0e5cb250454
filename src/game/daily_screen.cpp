// What the screens after a daily or shared game show of it: the day, the streak and the first
// try on the results screen's last row, and the share text with its link on a screen of its own.
#include "game/game.h"

#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace {

// clang-format off
const text_pair DAILY_TITLE = {"TRAVEKON 日替わり %s", "TRAVEKON daily %s"};
const text_pair TOTALS = {"合計損益 %s  バイ＆ホールド %s", "total P/L %s  buy and hold %s"};
const text_pair COUNTS = {"%d本  売買 %d回", "%d bars  %d trades"};
const text_pair DAY_ROW = {"%s  連続 %d日", "day %s  days in a row: %d"};
const text_pair TRY = {"  %d回目", "  try %d"};
const text_pair FIRST_TRY = {"  1回目 %s", "  first try %s"};
const text_pair SHARE_HEADING = {"結果を共有", "Share the result"};
const text_pair FIRST_SHARED = {"共有するのはこの日の1回目の成績です。", "The day's first game is the one shared."};
const text_pair REPLAY_HOLDS = {"再生: リンクの成績と一致しました。", "Replay: the link's result holds."};
const text_pair REPLAY_DIFFERS = {"再生: リンクの成績と一致しません。", "Replay: the game does not match the link."};
const text_pair CLOSE = {"何かキーを押すと終了します。", "Hit any key to close."};
// clang-format on

constexpr int LINK_COLUMNS = 76;

std::string format(const text_pair &f, const std::string &a, const std::string &b = "") {
  char buf[160];
  snprintf(buf, sizeof buf, text_of(f), a.c_str(), b.c_str());
  return buf;
}

std::string counts(int bars, int trades) {
  char buf[80];
  snprintf(buf, sizeof buf, text_of(COUNTS), bars, trades);
  return buf;
}

} // namespace

std::vector<std::string> share_text_lines() {
  std::vector<std::string> lines;
  if (shared.daily) {
    lines.push_back(format(DAILY_TITLE, day_text(shared.day)));
  } else {
    lines.push_back("TRAVEKON " + shared.game_words); // a game of its own: the words that play it again
  }
  const game_claim &c = shared.link_claim;
  std::string total = money_text(c.total);
  lines.push_back(format(TOTALS, total, money_text(c.buy_hold)));
  lines.push_back(counts(c.bars, c.trades));
  lines.push_back(shared.link);
  return lines;
}

void draw_daily_row() {
  if (!shared.daily) return;
  char row[200];
  snprintf(row, sizeof row, text_of(DAY_ROW), day_text(shared.day).c_str(), shared.streak);
  std::string text = row;
  if (shared.try_number > 0) {
    snprintf(row, sizeof row, text_of(TRY), shared.try_number);
    text += row;
  }
  if (shared.try_number != 1 && shared.first_known) text += format(FIRST_TRY, money_text(shared.first.total));
  console_printf("\e[25;1H%-79s\e[25;3H%s", "", text.c_str());
}

void draw_replay_row(bool holds) {
  console_printf("\e[25;1H%-79s\e[25;3H%s", "", text_of(holds ? REPLAY_HOLDS : REPLAY_DIFFERS));
}

void draw_share_screen() {
  cleardevice();
  console_printf("\e[2J\e[2;3H%s", text_of(SHARE_HEADING));
  int row = 4;
  for (const std::string &line : share_text_lines()) {
    // the link folded at the screen's width; the terminal gets it on one line
    for (size_t at = 0; at < line.size() || at == 0; at += LINK_COLUMNS)
      console_printf("\e[%d;3H%s", row++, line.substr(at, LINK_COLUMNS).c_str());
  }
  if (shared.daily && shared.try_number != 1 && shared.first_known)
    console_printf("\e[%d;3H%s", row + 1, text_of(FIRST_SHARED));
  console_printf("\e[24;3H%s", text_of(CLOSE));
}
