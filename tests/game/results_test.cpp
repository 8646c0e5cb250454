// The results of a game worked out by hand on a small recorded game: two long units, a short
// unit closed by an order and one closed at the end; and its line of the history.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/game.h"
#include "market/market.h"
#include "trade/trade.h"

namespace {

std::string utf8(const char8_t *text) { return reinterpret_cast<const char *>(text); }

trade_rec unit(const char *buy_mark, int32_t buy_date, int32_t buy_price, int32_t buy_amount,
               const char *sell_mark, int32_t sell_date, int32_t sell_price, int32_t sell_amount,
               int16_t days) {
  trade_rec r{};
  memcpy(r.buy_mark, buy_mark, 3);
  r.buy_date = buy_date, r.buy_price = buy_price, r.buy_amount = buy_amount;
  memcpy(r.sell_mark, sell_mark, 3);
  r.sell_date = sell_date, r.sell_price = sell_price, r.sell_amount = sell_amount;
  r.days = days;
  r.profit = sell_amount - buy_amount;
  return r;
}

// The amounts of the table, from the commission schedule by hand (value x 23 / 2000, the 3 %
// on the fee, the levy 0.0126 of a sale):
//   500: fee 5,922, levy 6,300: bought 505,922, sold 487,778
//   540: fee 6,396, levy 6,804: sold 526,800
//   600: fee 7,107, levy 7,560: bought 607,107, sold 585,333
//   450: fee 5,330, levy 5,670: bought 455,330, sold 439,000
struct fixture_game {
  trade_rec trades[4] = {
      unit("建", 900105, 500, 505922, "落", 900201, 540, 526800, 28), // +20,878
      unit("建", 900205, 600, 607107, "落", 900219, 450, 439000, 15), // -168,107
      unit("落", 900301, 450, 455330, "建", 900220, 600, 585333, 10), // short: +130,003
      unit("評", 900307, 500, 505922, "建", 900305, 450, 439000, 3),  // short, at the end: -66,922
  };
  int32_t dates[9] = {900104, 900105, 900201, 900205, 900219, 900220, 900301, 900305, 900307};
  int32_t closes[9] = {495, 505, 540, 600, 450, 600, 450, 450, 500};
  int32_t evals[9] = {0, 10000, 25000, -5000, -150000, -40000, 20000, -60000, -84148};
  game_record record() const {
    game_record g{};
    g.trades = trades;
    g.trade_count = 4;
    g.dates = dates;
    g.closes = closes;
    g.bars = 9;
    g.steps = 8;
    g.evals = evals;
    g.first_open = 500;
    g.total = -84148;
    g.fund = 5000000;
    g.loss_limit = -500000;
    g.target = 1000000;
    g.end = END_ESC;
    return g;
  }
};

TEST(Results, TheFixtureGameByHand) {
  // the amounts above are the game's own
  EXPECT_EQ(trade_amount(500, 1), 505922);
  EXPECT_EQ(trade_amount(540, 2), 526800);
  EXPECT_EQ(trade_amount(600, 1), 607107);
  EXPECT_EQ(trade_amount(600, 2), 585333);
  EXPECT_EQ(trade_amount(450, 1), 455330);
  EXPECT_EQ(trade_amount(450, 2), 439000);

  fixture_game f;
  game_results r = results_of(f.record());
  EXPECT_EQ(r.units_bought, 3) << "two long openings and the short's closing; not the closing at the end";
  EXPECT_EQ(r.units_sold, 4);
  EXPECT_EQ(r.closed, 4);
  EXPECT_EQ(r.wins, 2);
  EXPECT_EQ(r.losses, 2);
  EXPECT_DOUBLE_EQ(r.win_rate, 50.0);
  EXPECT_EQ(r.gross_profit, 150881);
  EXPECT_EQ(r.gross_loss, -235029);
  EXPECT_EQ(r.avg_profit, 75440); // 150,881 / 2, truncated
  EXPECT_EQ(r.avg_loss, -117514); // -235,029 / 2, truncated toward zero
  ASSERT_TRUE(r.has_profit_factor);
  EXPECT_NEAR(r.profit_factor, 150881.0 / 235029.0, 1e-12);
  EXPECT_EQ(r.largest_profit, 130003);
  EXPECT_EQ(r.largest_loss, -168107);
  EXPECT_EQ(r.max_drawdown, 175000);  // from 25,000 down to -150,000
  EXPECT_DOUBLE_EQ(r.avg_days, 14.0); // (28 + 15 + 10 + 3) / 4
  // fees 5,922 + 7,107 + 5,330 + 5,922 bought, 6,396 + 5,330 + 7,107 + 5,330 sold
  EXPECT_EQ(r.commission, 48444);
  EXPECT_EQ(r.levy, 25704); // 6,804 + 5,670 + 7,560 + 5,670
  EXPECT_EQ(r.total, -84148);
  // the total is what the sales brought less what the purchases cost
  EXPECT_EQ(r.total, 2040000 - 2050000 - r.commission - r.levy);
  // nine units at 500 (a tenth would leave no cash), each closed at 500: 9 x -18,144
  EXPECT_EQ(r.buy_hold_units, 9);
  EXPECT_EQ(r.buy_hold, -163296);
  EXPECT_EQ(r.end, END_ESC);

  std::vector<fill_mark> marks = fill_marks(f.record());
  struct mark_row {
    int16_t bar;
    int32_t price;
    bool buy;
  } expected[] = {{1, 500, true}, {2, 540, false}, {3, 600, true}, {4, 450, false},
                  {6, 450, true}, {5, 600, false}, {7, 450, false}};
  ASSERT_EQ(marks.size(), std::size(expected)) << "the closing at the end is no fill";
  for (size_t i = 0; i < marks.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(marks[i].bar, expected[i].bar);
    EXPECT_EQ(marks[i].price, expected[i].price);
    EXPECT_EQ(marks[i].buy, expected[i].buy);
  }
}

TEST(Results, AGameWithoutTradesOrLosses) {
  fixture_game f;
  game_record g = f.record();
  g.trade_count = 0;
  g.total = 0;
  game_results r = results_of(g);
  EXPECT_EQ(r.closed, 0);
  EXPECT_EQ(r.win_rate, 0.0);
  EXPECT_EQ(r.avg_days, 0.0);
  EXPECT_EQ(r.avg_profit, 0);
  EXPECT_FALSE(r.has_profit_factor);
  EXPECT_TRUE(fill_marks(g).empty());
  g.trade_count = 1; // one win alone: no profit factor either
  r = results_of(g);
  EXPECT_EQ(r.wins, 1);
  EXPECT_FALSE(r.has_profit_factor);
  EXPECT_DOUBLE_EQ(r.win_rate, 100.0);
}

TEST(Results, LargestDrawdown) {
  struct case_row {
    std::vector<int32_t> values;
    int64_t drawdown;
  } cases[] = {
      {{0}, 0},
      {{0, 100, 200, 300}, 0},
      {{0, -100, -50}, 100}, // the start counts as the first peak
      {{0, 500, 100, 400, -200}, 700},
      {{0, 500, 100, 900, 700}, 400},
      {{0, INT32_MAX, INT32_MIN}, int64_t(INT32_MAX) - INT32_MIN}, // no overflow
  };
  for (const case_row &c : cases)
    EXPECT_EQ(max_drawdown(c.values.data(), int(c.values.size())), c.drawdown) << c.values.size();
}

TEST(Results, BuyAndHoldBuysWhatTheFundBuysAsTheGameBooksIt) {
  struct case_row {
    int32_t fund, open;
    int16_t units;
  } cases[] =
      {
          {5000000, 500, 9},       {5000000, 1000, 4}, // the cash must stay above 0
          {5000001, 1000, 5},      {999, 1, 0},        {1000, 1, 0}, {1001, 1, 1},
          {5000000, 0, 0},         {5000000, -5, 0},   {0, 500, 0},  {-1000000, 500, 0},
          {INT32_MAX, 1, 100},     // no more than the trade table holds
          {INT32_MAX, 3000000, 0}, // a unit's value beyond 32 bits is refused, as the game refuses it
      };
  for (const case_row &c : cases)
    EXPECT_EQ(buy_hold_units(c.fund, c.open), c.units) << c.fund << " at " << c.open;
  EXPECT_EQ(buy_hold_value(3, 1000, 1000), 3 * (975555 - 1011845)); // each unit its own fees
  EXPECT_EQ(buy_hold_value(0, 1000, 2000), 0);
}

TEST(Results, WordsAndDates) {
  EXPECT_STREQ(end_word(END_ESC), "esc");
  EXPECT_STREQ(end_word(END_FINISHED), "finished");
  EXPECT_STREQ(end_word(END_LOSS_LIMIT), "loss_limit");
  EXPECT_STREQ(end_word(END_TARGET), "target");
  EXPECT_STREQ(end_word(END_SIGNAL), "signal");
  EXPECT_STREQ(period_word(0), "daily");
  EXPECT_STREQ(period_word(1), "weekly");
  EXPECT_STREQ(period_word(2), "monthly");
  EXPECT_EQ(iso_date(960329), "1996-03-29");
  EXPECT_EQ(iso_date(1000929), "2000-09-29");
  EXPECT_EQ(iso_date(1191127), "2019-11-27");
  EXPECT_EQ(iso_date(800101), "1980-01-01");
}

// The fixture game's line: the stock and settings come from the game's globals.
TEST(History, TheLineOfTheFixtureGame) {
  reset_settings();
  chart_period = 1;
  stock_code = 5401;
  snprintf(stock_name, sizeof stock_name, "%-12s", "見本,製鋼"); // the file's blanks pad it
  game_clock = 4242;
  fixture_game f;
  game_record g = f.record();
  history_entry e = history_entry_of(g, results_of(g), "2024-05-01T12:34:56+09:00", "-W #less, \"x\"");
  std::string line = history_line(e);
  EXPECT_EQ(line, "2024-05-01T12:34:56+09:00,4242,5401," + utf8(u8"\"見本,製鋼\"") +
                      ",weekly,6,1990-01-04,1990-03-07,8,4,2,2,-84148,-163296,175000,74148,esc,"
                      "\"-W #less, \"\"x\"\"\"\n");
  // and it reads back as it was written
  history_entry back;
  ASSERT_TRUE(parse_history_line(line.substr(0, line.size() - 1), &back));
  EXPECT_EQ(history_line(back), line);
  EXPECT_EQ(back.name, utf8(u8"見本,製鋼"));
  EXPECT_EQ(back.options, "-W #less, \"x\"");
}

TEST(History, TextThatWouldBreakALineOrTheUtf8) {
  reset_settings();
  stock_code = 5402;
  snprintf(stock_name, sizeof stock_name, "%s", "A\nB");
  game_clock = -5;
  fixture_game f;
  game_record g = f.record();
  std::string line = history_line(history_entry_of(g, results_of(g), "T", "x\ty \xFF\xC3(\xE5\xBB\xBA"));
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  EXPECT_EQ(line.rfind("T,-5,5402,A?B,daily,", 0), 0u) << line;
  EXPECT_NE(line.find(",esc,x?y ?\?(\xE5\xBB\xBA\n"), std::string::npos) << line;
}

TEST(History, CommandWordsAndLocalTime) {
  const char *words[] = {"travekon", "-W", "--clock=7", "#less"};
  EXPECT_EQ(command_words(4, const_cast<char **>(words)), "-W --clock=7 #less");
  EXPECT_EQ(command_words(1, const_cast<char **>(words)), "");
  setenv("TZ", "JST-9", 1);
  tzset();
  EXPECT_EQ(local_time_iso(0), "1970-01-01T09:00:00+09:00");
  setenv("TZ", "UTC0", 1);
  tzset();
  EXPECT_EQ(local_time_iso(1714563296), "2024-05-01T11:34:56+00:00");
  setenv("TZ", "NST+3:30", 1);
  tzset();
  EXPECT_EQ(local_time_iso(0), "1969-12-31T20:30:00-03:30");
  unsetenv("TZ");
  tzset();
}

} // namespace
