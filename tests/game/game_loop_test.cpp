// The game loop played in-process on the headless screen: a history of 247 bars at width 6
// leaves the window placement one choice (start_pos 100, cur_pos 173), whatever the clock.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "e2e/png_read.h"
#include "game/game.h"
#include "market/market.h"
#include "platform/platform.h"
#include "support/fixture.h"
#include "trade/trade.h"

namespace {

constexpr int BARS = 247; // 100 + 880 / 6 + 1: span 1
constexpr int16_t FIRST = 100, NEXT = 173;

int32_t s_date[MAXDATA], s_op[MAXDATA], s_hp[MAXDATA], s_lp[MAXDATA], s_cp[MAXDATA], s_vol[MAXDATA];
float s_idx[MAXDATA];
trade_rec s_trades[MAXTRADE];

const char MARK_OPEN[] = "\x8C\x9A"; // 建
const char MARK_END[] = "\x95\x5D";  // 評

// Text dumps are UTF-8 whatever the program's own texts are.
std::string utf8(const char8_t *text) { return reinterpret_cast<const char *>(text); }

std::vector<std::string> read_lines(const std::string &path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class GameLoop : public ::testing::Test {
protected:
  std::string dir;

  void SetUp() override {
    platform_open(headless_backend(), banner);
    new_game();
  }

  // The settings at their defaults, the log in a directory of its own, the bars of the wave:
  // what every game of these tests starts from.
  void new_game() {
    dir = fixture::make_temp_dir("loop");
    ASSERT_LT(dir.size() + 1, sizeof out_dir);
    key_script_reset();    // keys left over by the game before
    set_shots_folder(dir); // the SHOT= and TEXT= files of these games go there
    set_clock(4242);
    reset_settings();
    snprintf(out_dir, sizeof out_dir, "%s/", dir.c_str());
    trade_tbl = s_trades;
    valuation = 0;

    stock_code = 5401;
    snprintf(stock_name, sizeof stock_name, "%s", "見本製鋼");
    date = s_date, op = s_op, hp = s_hp, lp = s_lp, cp = s_cp, vol = s_vol, idx = s_idx;
    bar_count = BARS;
    std::vector<int32_t> days = fixture::market_days(900101, 910101);
    ASSERT_GE(days.size(), size_t(BARS));
    // A gentle wave, so candles, averages and RCI all have something to draw.
    uint32_t state = 7;
    int32_t price = 600;
    for (int i = 0; i < BARS; i++) {
      state = state * 1103515245u + 12345u;
      price += int32_t((state >> 16) % 21) - 10;
      date[i] = days[size_t(i)];
      op[i] = price, cp[i] = price + 4, hp[i] = price + 9, lp[i] = price - 6;
      vol[i] = 50 + int32_t((state >> 8) % 100);
    }
    bars_changed();
  }

  // From bar from on, every price of every bar is price.
  void flat_prices(int from, int32_t price) {
    for (int i = from; i < BARS; i++) op[i] = hp[i] = lp[i] = cp[i] = price;
    bars_changed();
  }

  std::string path(const std::string &name) const { return dir + "/" + name; }

  void play(const std::string &keys) {
    std::string err;
    ASSERT_TRUE(load_key_script(keys, &err)) << err;
    play_game();
  }

  std::string row1(const std::string &dump) const {
    std::vector<std::string> lines = read_lines(path(dump));
    return lines.empty() ? std::string("(no dump)") : lines[0];
  }

  std::string log_text() const { return fixture::read_bytes(path("5401")); }
};

TEST(WindowPlacement, EveryDrawOnAThousandDailyBarsAtWidthSix) {
  int16_t lo = 32767, hi = -32768, prev = 0;
  for (int r = 0; r <= 32767; r++) {
    int16_t s = window_start(1000, 6, r);
    ASSERT_GE(s, prev) << "r " << r;
    prev = s;
    lo = std::min(lo, s), hi = std::max(hi, s);
    ASSERT_GE(s + 73, 173);
    ASSERT_LE(s + 73, 926);
  }
  EXPECT_EQ(lo, 100);
  EXPECT_EQ(hi, 853);
}

// Every width and every history the start-up lets through keeps the window inside the bars.
TEST(WindowPlacement, StaysInsideEveryHistoryTheStartUpAccepts) {
  for (int16_t width = 1; width <= 440; width++) {
    int16_t w0 = int16_t(440 / width), w1 = int16_t(880 / width);
    for (int count = 100 + w1 + 1; count <= MAXDATA; count += (count < 1200 ? 1 : 37)) {
      for (int r : {0, 1, 16384, 32767}) {
        int16_t s = window_start(int16_t(count), width, r);
        ASSERT_GE(s, 100) << width << " " << count << " " << r;
        ASSERT_LT(s + w0, count) << width << " " << count << " " << r;
      }
    }
  }
}

TEST_F(GameLoop, FirstPassDrawsAndShowsTheStatusLineBeforeAnyKey) {
  play("TEXT=" + path("first.txt") + " SHOT=" + path("first.png") + " ESC");
  EXPECT_EQ(row1("first.txt"), utf8(u8"    資金 = ¥5,000,000  株数 = 0      評価 = ¥0"));
  screen_shot shot;
  ASSERT_TRUE(read_shot(path("first.png"), &shot));
  int lit = 0;
  for (int y = 16; y < 400; y++)
    for (int x = 0; x < 640; x++) lit += shot.at(x, y) != 0;
  EXPECT_GT(lit, 2000) << "chart and volume pane drawn";
  EXPECT_EQ(start_pos, FIRST);
  EXPECT_EQ(cur_pos, NEXT);
  EXPECT_EQ(last_command(), "TYPE " + std::string(out_dir) + "5401");
}

// Key code 0 is no command, but the first pass still has its order step and end test.
TEST_F(GameLoop, FirstPassHasTheOrderStepAndTheEndTest) {
  max_loss = 1; // valuation 0 is already below it
  play("SPACE ESC");
  EXPECT_EQ(cur_pos, NEXT) << "the game ended before reading a key";
  EXPECT_NE(log_text().find("\n！！！破産！！！\n"), std::string::npos);
}

TEST_F(GameLoop, FirstPassShowsTheExRightsNotice) {
  cp[NEXT] = cp[NEXT - 1] - 300; // a deep drop on the bar not yet shown
  bars_changed();
  play("TEXT=" + path("notice.txt") + " x TEXT=" + path("after.txt") + " ESC");
  EXPECT_EQ(row1("notice.txt").rfind(utf8(u8"    権利落ち？"), 0), 0u) << row1("notice.txt");
  EXPECT_EQ(row1("after.txt").rfind(utf8(u8"    資金 = "), 0), 0u) << row1("after.txt");
}

struct key_case {
  const char *key;
  int16_t steps; // bars stepped before the closing ESC
  int open_side; // 0 no trade, 1 a long unit, 2 a short unit
  int16_t *counter;
};

// Each key followed by SPACE ESC: what it did shows in the bars, the trade table and counters.
TEST_F(GameLoop, KeyTableComparesWholeCodes) {
  // clang-format off
  const key_case cases[] = {
      {"RETURN", 2, 0, nullptr}, {"SPACE", 2, 0, nullptr},   {"0x1C0D", 2, 0, nullptr},
      {"K", 1, 1, nullptr},      {"k", 1, 1, nullptr},       {"B", 1, 1, nullptr},
      {"b", 1, 1, nullptr},      {"F10", 1, 1, nullptr},     {"0xFFFF", 1, 1, nullptr},
      {"U", 1, 2, nullptr},      {"u", 1, 2, nullptr},       {"S", 1, 2, nullptr},
      {"s", 1, 2, nullptr},      {"F9", 1, 2, nullptr},      {"0xFFFE", 1, 2, nullptr},
      {"F1", 1, 0, &show_date},  {"F2", 1, 0, &show_price},  {"F3", 1, 0, &show_avg},
      {"F4", 1, 0, &show_rci},   {"F5", 1, 0, &show_data},   {"HELP", 1, 0, &show_name},
      {"ESC", 0, 0, nullptr},
      // a character 0x1B with a key number, other keys and codes: no command
      {"0x011B", 1, 0, nullptr}, {"0x1B1B", 1, 0, nullptr},  {"0x0000", 1, 0, nullptr},
      {"0x246C", 1, 0, nullptr}, {"0x3421", 1, 0, nullptr},  {"0x1C0A", 1, 0, nullptr},
      {"0x0D1C", 1, 0, nullptr}, {"0x6C00", 1, 0, nullptr},  {"0x00FF", 1, 0, nullptr},
      {"x", 1, 0, nullptr},      {"5", 1, 0, nullptr},
  };
  // clang-format on
  for (const key_case &c : cases) {
    SCOPED_TRACE(c.key);
    new_game();
    play(std::string(c.key) + " SPACE ESC");
    EXPECT_EQ(cur_pos, NEXT + c.steps);
    EXPECT_EQ(trade_count, c.open_side ? 1 : 0);
    if (c.open_side == 1) {
      EXPECT_STREQ(trade_tbl[0].buy_mark, MARK_OPEN);
      EXPECT_EQ(int32_t(trade_tbl[0].buy_date), date[NEXT]);
      EXPECT_EQ(int32_t(trade_tbl[0].buy_price), op[NEXT]);
    }
    if (c.open_side == 2) {
      EXPECT_STREQ(trade_tbl[0].sell_mark, MARK_OPEN);
      EXPECT_EQ(int32_t(trade_tbl[0].sell_price), op[NEXT]);
    }
    for (int16_t *counter : {&show_date, &show_price, &show_avg, &show_rci, &show_data, &show_name})
      EXPECT_EQ(*counter, counter == c.counter ? 1 : 0);
  }
}

TEST_F(GameLoop, NineteenStepsWidenTheWindowTheTwentiethMovesIt) {
  play("SPACE*19 ESC");
  EXPECT_EQ(start_pos, FIRST);
  EXPECT_EQ(cur_pos, NEXT + 19);
  EXPECT_EQ(step_count, 19);
  new_game();
  play("SPACE*20 ESC");
  EXPECT_EQ(start_pos, FIRST + 20);
  EXPECT_EQ(cur_pos, NEXT + 20);
  EXPECT_EQ(step_count, 0);
}

// After the move the chart is the same picture as a game that began 20 bars later: everything
// of the old, wider window is gone from the screen.
TEST_F(GameLoop, TheMovedWindowIsRedrawnOnAClearScreen) {
  const std::string moved_png = path("moved.png");
  play("SPACE*20 SHOT=" + moved_png + " ESC");
  std::vector<int32_t *> series = {date, op, hp, lp, cp, vol};
  new_game();
  for (int32_t *s : series) memmove(s, s + 20, sizeof(int32_t) * (BARS - 20));
  bar_count = BARS; // the tail is not reached by this game
  bars_changed();
  play("SHOT=" + path("fresh.png") + " ESC");
  screen_shot moved, fresh;
  ASSERT_TRUE(read_shot(moved_png, &moved));
  ASSERT_TRUE(read_shot(path("fresh.png"), &fresh));
  ASSERT_EQ(moved.pixels.size(), fresh.pixels.size());
  int differ = 0;
  for (size_t i = 0; i < moved.pixels.size(); i++) differ += moved.pixels[i] != fresh.pixels[i];
  EXPECT_EQ(differ, 0);
}

TEST_F(GameLoop, SteppingOntoTheLastBarShowsTheNoticeAndEnds) {
  play("k SPACE*73 SHOT=" + path("before.png") + " SPACE TEXT=" + path("fin.txt") +
       " SHOT=" + path("fin.png") + " x TEXT=" + path("after.txt") + " SPACE ESC");
  EXPECT_EQ(cur_pos, BARS);
  EXPECT_EQ(start_pos, FIRST + 60);
  EXPECT_EQ(row1("fin.txt").rfind(utf8(u8"    [5401] 見本製鋼     !!!FINISHED!!! hit any key"), 0), 0u)
      << row1("fin.txt");
  EXPECT_EQ(row1("after.txt"), "(no dump)") << "the key after the notice ended the game";
  // that step is not drawn: below the text row the picture is the one before the step
  screen_shot before, fin;
  ASSERT_TRUE(read_shot(path("before.png"), &before));
  ASSERT_TRUE(read_shot(path("fin.png"), &fin));
  for (int y = 16; y < 400; y++)
    for (int x = 0; x < 640; x++) ASSERT_EQ(before.at(x, y), fin.at(x, y)) << x << "," << y;
  // the unit bought on the first step is closed at the last bar of the data
  ASSERT_EQ(trade_count, 1);
  EXPECT_STREQ(trade_tbl[0].sell_mark, MARK_END);
  EXPECT_EQ(int32_t(trade_tbl[0].sell_date), date[BARS - 1]);
  EXPECT_EQ(int32_t(trade_tbl[0].sell_price), cp[BARS - 1]);
  EXPECT_EQ(last_command(), "TYPE " + std::string(out_dir) + "5401");
}

TEST_F(GameLoop, ABuyFollowedByEscIsStillBooked) {
  play("k ESC");
  ASSERT_EQ(trade_count, 1);
  EXPECT_STREQ(trade_tbl[0].buy_mark, MARK_OPEN);
  EXPECT_EQ(int32_t(trade_tbl[0].buy_price), op[NEXT]);
  EXPECT_STREQ(trade_tbl[0].sell_mark, MARK_END);
  EXPECT_EQ(int32_t(trade_tbl[0].sell_price), cp[NEXT - 1]);
  EXPECT_EQ(position, 0);
  std::string log = log_text();
  EXPECT_NE(log.find(MARK_OPEN), std::string::npos);
  EXPECT_NE(log.find(MARK_END), std::string::npos);
}

// Flat 500 yen: one long unit is worth trade_amount(500, 2) - 505,922 after a
// step; a short unit opened at 500 gains when the price falls to 450.
TEST_F(GameLoop, EndTestIsStrictOnBothLimits) {
  const int32_t long_value = trade_amount(500, 2) - trade_amount(500, 1);
  const int32_t short_value = trade_amount(500, 2) - trade_amount(450, 1);
  ASSERT_EQ(long_value, -18144);
  struct limit_case {
    const char *name;
    int32_t loss, target;
    const char *keys;
    int16_t end_pos;
    const char *verdict;
    // clang-format off
  } cases[] = {
      {"at the loss limit", long_value, 1000000, "k SPACE SPACE ESC", NEXT + 2, nullptr},
      {"one yen below it", long_value + 1, 1000000, "k SPACE SPACE ESC", NEXT + 1, "！！！破産！！！"},
      {"at the target", -500000, short_value, "s SPACE SPACE SPACE ESC", NEXT + 3, nullptr},
      {"one yen above it", -500000, short_value - 1, "s SPACE SPACE SPACE ESC", NEXT + 2, "おめでとう！！！"},
  };
  // clang-format on
  for (const limit_case &c : cases) {
    SCOPED_TRACE(c.name);
    new_game();
    flat_prices(0, 500);
    if (c.keys[0] == 's') flat_prices(NEXT + 1, 450);
    max_loss = c.loss, target_profit = c.target;
    play(c.keys);
    EXPECT_EQ(cur_pos, c.end_pos);
    std::string log = log_text();
    for (const char *v : {"！！！破産！！！", "おめでとう！！！"})
      EXPECT_EQ(log.find(v) != std::string::npos, c.verdict && strcmp(v, c.verdict) == 0) << v;
  }
}

// The pass of the order still sees the valuation before it; the next step revalues.
TEST_F(GameLoop, ValuationLagsOnePassAfterAnOrder) {
  flat_prices(0, 500);
  max_loss = -1; // any loss ends the game
  play("k TEXT=" + path("order.txt") + " SPACE TEXT=" + path("never.txt") + " ESC");
  EXPECT_EQ(row1("order.txt"), utf8(u8"    資金 = ¥4,500,000  株数 = 1000   評価 = ¥0"));
  EXPECT_EQ(cur_pos, NEXT + 1) << "the step after the order revalued and ended the game";
  EXPECT_EQ(row1("never.txt"), "(no dump)");
}

TEST_F(GameLoop, HelpTwiceKeepsTheNameShown) {
  play("TEXT=" + path("0.txt") + " HELP TEXT=" + path("1.txt") + " HELP TEXT=" + path("2.txt") + " ESC");
  const std::string status = utf8(u8"    資金 = ¥5,000,000  株数 = 0      評価 = ¥0");
  EXPECT_EQ(row1("0.txt"), status);
  // the status line ends in column 46; the name starts in column 60
  EXPECT_EQ(row1("1.txt"), status + std::string(13, ' ') + utf8(u8"[5401] 見本製鋼"));
  EXPECT_EQ(row1("2.txt"), row1("1.txt"));
  EXPECT_EQ(show_name, 2);
}

// The keys' screen (KEYS, the window's h) tells the keys as they stand, and the game goes on
// from the screen it left: the same pictures and the same log as a game without it.
TEST_F(GameLoop, TheKeysScreenTellsTheKeysAsTheyStandAndGivesTheGameBack) {
  for (text_language lang : {LANG_JA, LANG_EN}) {
    SCOPED_TRACE(lang);
    language = lang;
    std::string shown[2], log[2];
    for (int with_keys = 0; with_keys < 2; with_keys++) {
      new_game();
      limit_orders = 1, short_ok = 0; // -P -K
      std::string keys = with_keys ? " KEYS TEXT=" + path("keys.txt") + " F9 " : " ";
      play("F1 F4 HELP" + keys + "SHOT=" + path("after.png") + " k \"9999\" RETURN RETURN SPACE ESC");
      shown[with_keys] = fixture::read_bytes(path("after.png"));
      log[with_keys] = log_text();
    }
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(log[1], log[0]);
    EXPECT_NE(log[0].find(MARK_OPEN), std::string::npos) << "the limit order filled";
    std::string box = fixture::read_bytes(path("keys.txt"));
    const std::vector<std::string> want =
        lang == LANG_EN
            ? std::vector<std::string>{"date grid          ON",
                                       "price grid         OFF",
                                       "RCI lines          ON",
                                       "data line          ON",
                                       "sell one unit held (no short selling)",
                                       "then PRICE[,UNITS]",
                                       "show the stock's code and name (shown)"}
            : std::vector<std::string>{utf8(u8"日付線             ON"), utf8(u8"価格線             OFF"),
                                       utf8(u8"持ち株を１単位売る（空売り禁止）"), utf8(u8"（表示中）")};
    for (const std::string &w : want) EXPECT_NE(box.find(w), std::string::npos) << w << "\n" << box;
  }
  language = LANG_JA;
}

// Whatever the moment and the language, the keys' lines fit the box the screen has room for.
TEST(KeyList, FitsTheBoxInEveryCase) {
  for (text_language lang : {LANG_JA, LANG_EN})
    for (int16_t options = 0; options < 8; options++) {
      language = lang;
      limit_orders = options & 1, short_ok = (options & 2) ? 0 : 1, show_name = options & 4;
      std::vector<std::string> lines = key_list_lines();
      EXPECT_LE(lines.size(), 21u);
      for (const std::string &l : lines) EXPECT_LE(l.size(), 72u) << l; // Shift-JIS: a byte a column
    }
  language = LANG_JA;
  reset_settings();
  show_name = 0;
}

// Every layer key flips its layer: the screen is cleared and redrawn, the text is left alone.
TEST_F(GameLoop, LayerKeyTwiceGivesThePictureBack) {
  for (const char *key : {"F1", "F2", "F3", "F4", "F5"}) {
    SCOPED_TRACE(key);
    new_game();
    std::string k(key);
    play("SHOT=" + path("a.png") + " TEXT=" + path("a.txt") + " " + k + " SHOT=" + path("b.png") +
         " TEXT=" + path("b.txt") + " " + k + " SHOT=" + path("c.png") + " ESC");
    EXPECT_EQ(fixture::read_bytes(path("a.png")), fixture::read_bytes(path("c.png")));
    EXPECT_NE(fixture::read_bytes(path("a.png")), fixture::read_bytes(path("b.png")));
    EXPECT_EQ(fixture::read_bytes(path("a.txt")), fixture::read_bytes(path("b.txt")));
  }
}

// ESC ends at once: no further pass, so an overlong unit does not beep once more.
TEST_F(GameLoop, EscEndsWithoutAnotherPass) {
  max_term = 0; // the unit is overlong from its first day
  int beeps = beep_count();
  play("k SPACE TEXT=" + path("last.txt") + " ESC");
  EXPECT_EQ(beep_count() - beeps, 1);
  EXPECT_EQ(cur_pos, NEXT + 1);
}

TEST_F(GameLoop, ShowsTheLogWithTheViewerOrType) {
  snprintf(viewer_cmd, sizeof viewer_cmd, "%s", "true");
  play("ESC");
  EXPECT_EQ(last_command(), "true " + std::string(out_dir) + "5401");
  EXPECT_STREQ(view_cmd, last_command().c_str());
  new_game();
  play("ESC");
  EXPECT_EQ(std::string(view_cmd), "TYPE " + std::string(out_dir) + "5401");
}

// Without a log (an output directory that does not exist) nothing is shown at the end.
TEST_F(GameLoop, NoLogNoShowLogCommand) {
  snprintf(out_dir, sizeof out_dir, "%s/none/", dir.c_str());
  snprintf(viewer_cmd, sizeof viewer_cmd, "%s", "true");
  snprintf(view_cmd, sizeof view_cmd, "%s", "left over");
  play("x k SPACE ESC");
  EXPECT_EQ(cur_pos, NEXT + 1) << "the notice took one key, the game went on";
  EXPECT_STREQ(view_cmd, "");
  EXPECT_NE(last_command(), "true ");
}

// What the game records for its results, and nothing of it on the screen: the evaluation after
// each step (the last one the total) and how the game ended; its line of the history says so.
TEST_F(GameLoop, TheGameRecordsItsEndAndItsHistoryLineSaysIt) {
  struct end_case {
    const char *name;
    const char *keys;
    int32_t loss, target;
    bool short_fall, signal;
    game_end_kind end;
    const char *word;
  };
  // clang-format off
  const end_case cases[] = {
      {"ESC", "k SPACE*3 ESC", -500000, 1000000, false, false, END_ESC, "esc"},
      {"the last bar", "k SPACE*74 x", -500000, 1000000, false, false, END_FINISHED, "finished"},
      {"the loss limit", "k SPACE SPACE ESC", -1, 1000000, false, false, END_LOSS_LIMIT, "loss_limit"},
      {"the target", "s SPACE SPACE ESC", -500000, 1000, true, false, END_TARGET, "target"},
      {"a signal", "k SPACE ESC", -500000, 1000000, false, true, END_SIGNAL, "signal"},
  };
  // clang-format on
  for (const end_case &c : cases) {
    SCOPED_TRACE(c.name);
    new_game();
    flat_prices(0, 500);
    if (c.short_fall) flat_prices(NEXT + 1, 450);
    max_loss = c.loss, target_profit = c.target;
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    if (c.signal) std::raise(SIGTERM); // before the first key: every read is ESC
    play(c.keys);
    EXPECT_EQ(game_end, c.end);
    EXPECT_EQ(first_pos, NEXT);
    EXPECT_EQ(step_eval[0], 0) << "the first pass";
    EXPECT_EQ(step_eval[cur_pos - first_pos], total_pl) << "the last value is the total";
    EXPECT_EQ(game_clock, 4242);

    char prog[] = "travekon", word[] = "-T1";
    char *argv[] = {prog, word, nullptr};
    // after a signal no screen waits for a key: the log stays the last thing on the screen
    after_game(2, argv, c.signal);
    if (c.signal) {
      EXPECT_EQ(text_row(25), "") << "no results screen";
    }
    quit_reset(); // the signal taken back
    std::vector<std::string> lines = read_lines(dir + "/travekon/history.csv");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], HISTORY_HEADER);
    history_entry e;
    ASSERT_TRUE(parse_history_line(lines[1], &e)) << lines[1];
    EXPECT_EQ(e.end, c.word);
    EXPECT_EQ(e.clock, 4242);
    EXPECT_EQ(e.code, 5401);
    EXPECT_EQ(e.steps, cur_pos - NEXT);
    EXPECT_EQ(e.units, c.signal ? 0 : 1) << "after the signal not even the first key is read";
    EXPECT_EQ(e.options, "-T1");
    EXPECT_EQ(e.first_date, iso_date(date[NEXT - 1]));
    EXPECT_EQ(e.last_date, iso_date(date[cur_pos - 1]));
    // the total is the log's total line
    EXPECT_EQ(e.total, total_pl);
    char total_line[64];
    snprintf(total_line, sizeof total_line, "\n合計損益 = %12s\n", money_text(int32_t(e.total)));
    EXPECT_NE(log_text().find(total_line), std::string::npos) << total_line;
  }
  unsetenv("XDG_DATA_HOME");
}

// The n-th point of the writing at the end kills the game (a test build's hook: no run of the
// game sets one), so every run stops at the same places.
int kill_at;
void kill_at_point(const char *) {
  if (--kill_at == 0) raise(SIGKILL);
}

// A game killed outright at any point of its writing at the end leaves its log and its history
// as they were or with its whole block and its whole line, after the games before it.
TEST_F(GameLoop, AGameKilledAtAnyPointOfItsEndLeavesNoPartOfIt) {
  const std::string earlier = "an earlier game\n",
                    history_before = std::string(HISTORY_HEADER) + "\nan earlier line\n";
  struct left {
    std::string log;
    std::vector<std::string> history;
  };
  std::vector<left> killed;
  left whole;
  for (int n = 1;; n++) {
    new_game();
    flat_prices(0, 500);
    fixture::write_text(dir + "/5401", earlier);
    ASSERT_EQ(mkdir((dir + "/travekon").c_str(), 0700), 0);
    fixture::write_text(dir + "/travekon/history.csv", history_before);
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    pid_t pid = fork();
    if (pid == 0) {
      kill_at = n;
      at_write_point = kill_at_point;
      play("k SPACE*3 ESC");
      char prog[] = "travekon";
      char *argv[] = {prog, nullptr};
      after_game(1, argv, false);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    left l{fixture::read_bytes(dir + "/5401"), read_lines(dir + "/travekon/history.csv")};
    if (WIFEXITED(status)) { // past the last point: the whole end
      EXPECT_EQ(WEXITSTATUS(status), 0);
      whole = l;
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    killed.push_back(l);
  }
  unsetenv("XDG_DATA_HOME");
  EXPECT_GE(killed.size(), 4u) << "the log's and the history's points, before and after each write";
  ASSERT_EQ(whole.log.rfind(earlier, 0), 0u);
  EXPECT_NE(whole.log.find("\n合計損益 = "), std::string::npos);
  ASSERT_EQ(whole.history.size(), 3u);
  for (size_t i = 0; i < killed.size(); i++) {
    SCOPED_TRACE("killed at point " + std::to_string(i + 1));
    EXPECT_TRUE(killed[i].log == earlier || killed[i].log == whole.log) << killed[i].log;
    // the line's time is the wall clock's: a whole line is one that reads
    const std::vector<std::string> &h = killed[i].history;
    history_entry e;
    const std::vector<std::string> before = {HISTORY_HEADER, "an earlier line"};
    EXPECT_TRUE(h == before || (h.size() == 3 && parse_history_line(h[2], &e)));
  }
}

// Flat at 500: after the order's pass (still the value before it) each step values the unit.
TEST_F(GameLoop, TheEvaluationAfterEachStep) {
  flat_prices(0, 500);
  cp[NEXT + 1] = 520;
  play("k SPACE SPACE F1 ESC");
  int32_t one = trade_amount(500, 2) - trade_amount(500, 1);
  int32_t up = trade_amount(520, 2) - trade_amount(500, 1);
  EXPECT_EQ(step_eval[0], 0);
  EXPECT_EQ(step_eval[1], one);
  EXPECT_EQ(step_eval[2], up) << "the total of the unit closed at 520";
  EXPECT_EQ(total_pl, up);
  game_record g = recorded_game();
  EXPECT_EQ(g.steps, 2);
  EXPECT_EQ(g.bars, 4) << "and the bar after the last, where an order of the last pass fills";
  EXPECT_EQ(g.dates[0], date[NEXT - 1]);
  EXPECT_EQ(g.closes[2], 520);
  EXPECT_EQ(g.first_open, op[NEXT]);
  std::vector<fill_mark> marks = fill_marks(g);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].bar, 1);
  EXPECT_TRUE(marks[0].buy);
}

} // namespace
