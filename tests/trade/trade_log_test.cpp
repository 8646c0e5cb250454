// The trade log: the bytes one game appends to the file of its stock.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "trade_fixture.h"

namespace {

#define NAME_BYTES "\x8C\xA9\x96\x7B\x90\xBB\x8D\x7C" // 見本製鋼
// column header and rule
#define HEADER_BYTES                                                                                                 \
  "\x20\x20\x20\x94\x83\x93\xFA\x95\x74\x20\x20\x20\x8A\x94\x89\xBF\x20\x20\x20\x96\xF1\x92\xE8\x92\x6C\x20\x7C\x20" \
  "\x20\x20\x20\x94\x84\x93\xFA\x95\x74\x20\x20\x20\x8A\x94\x89\xBF\x20\x20\x20\x96\xF1\x92\xE8\x92\x6C\x20\x7C\x20" \
  "\x20\x20\x20\x20\x91\xB9\x89\x76\x20\x93\xFA\x90\x94\x0A"
#define RULE "==========================+===========================+==============\n"
#define TOTAL "\n\x8D\x87\x8C\x76\x91\xB9\x89\x76\x20\x3D\x20" // \n合計損益 =
#define BANKRUPT "\n\x81\x49\x81\x49\x81\x49\x94\x6A\x8E\x59\x81\x49\x81\x49\x81\x49\n"
#define CONGRATULATIONS "\n\x82\xA8\x82\xDF\x82\xC5\x82\xC6\x82\xA4\x81\x49\x81\x49\x81\x49\n"
// 取引記録を書けません。  何かキーを押して下さい。
#define NO_LOG_BYTES                                                                                               \
  "\x8E\xE6\x88\xF8\x8B\x4C\x98\x5E\x82\xF0\x8F\x91\x82\xAF\x82\xDC\x82\xB9\x82\xF1\x81\x42\x20\x20" PRESS_ANY_KEY \
  "\x81\x42"

const std::string HEAD = "\n[5401] " NAME_BYTES "    \n\n" HEADER_BYTES RULE;

std::string read_bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> dir_entries(const std::string &dir) {
  std::vector<std::string> names;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

class trade_log : public trade_fixture {
protected:
  void SetUp() override {
    trade_fixture::SetUp();
    char tmpl[] = "/tmp/tlogXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/";
    snprintf(out_dir, sizeof out_dir, "%s", dir_.c_str());
    stock_code = 5401;
    snprintf(stock_name, sizeof stock_name, "%s", NAME_BYTES);
    // bar 1: bought at 500; bar 2, 27 days later: 540
    set_bars({{950428, 500, 500, 500, 500},
              {950501, 500, 500, 500, 500},
              {950528, 540, 540, 540, 540},
              {950529, 540, 540, 540, 540}});
  }
  void TearDown() override {
    for (const std::string &n : dir_entries(dir_)) unlink((dir_ + n).c_str());
    rmdir(dir_.c_str());
    out_dir[0] = '\0';
    trade_fixture::TearDown();
  }
  std::string log_bytes() { return read_bytes(dir_ + "5401"); }
  // A game through the closing: the trades are done by the caller between the two.
  void end_game() {
    settle_all();
    write_trade_log();
  }
  std::string dir_;
};

TEST_F(trade_log, a_game_without_trades) {
  open_trade_log();
  EXPECT_EQ(std::string(log_name), dir_ + "5401");
  EXPECT_EQ(log_bytes(), HEAD); // the header is in the file from the start
  end_game();
  EXPECT_EQ(log_bytes(), HEAD + TOTAL
                             "          \x5C"
                             "0\n");
  EXPECT_EQ(std::string(log_name), dir_ + "5401"); // still there for showing the file
}

TEST_F(trade_log, a_long_unit_bought_at_500_and_sold_at_540) {
  open_trade_log();
  buy_order();
  cur_pos = 2;
  sell_order();
  cur_pos = 3;
  end_game();
  EXPECT_EQ(log_bytes(), HEAD + MARK_OPEN_BYTES " 950501    500   505922 | " MARK_CLOSE_BYTES
                                                " 950528    540   526800 |    20878   28\n" TOTAL
                                                "     \x5C"
                                                "20,878\n");
}

TEST_F(trade_log, open_long_and_short_at_the_end) {
  open_trade_log();
  buy_order();
  cur_pos = 3;
  end_game();
  std::string long_row = MARK_OPEN_BYTES " 950501    500   505922 | " MARK_VALUED_BYTES
                                         " 950528    540   526800 |    20878   28\n";
  EXPECT_EQ(log_bytes(), HEAD + long_row +
                             TOTAL
                             "     \x5C"
                             "20,878\n");

  // the next game on the same stock, with a short unit open at the end
  memset(trade_tbl, 0, MAXTRADE * sizeof(trade_rec));
  trade_count = 0;
  total_pl = 0;
  valuation = 0;
  cur_pos = 1;
  open_trade_log();
  sell_order();
  cur_pos = 3;
  end_game();
  std::string short_row = MARK_VALUED_BYTES " 950528    540   546396 | " MARK_OPEN_BYTES
                                            " 950501    500   487778 |   -58618   28\n";
  EXPECT_EQ(log_bytes(), HEAD + long_row +
                             TOTAL
                             "     \x5C"
                             "20,878\n" +
                             HEAD + short_row +
                             TOTAL
                             "    \x5C"
                             "-58,618\n");
}

TEST_F(trade_log, a_second_game_is_appended_after_an_empty_line) {
  fixture::write_text(dir_ + "5401", "earlier\n");
  open_trade_log();
  end_game();
  open_trade_log();
  end_game();
  std::string game = HEAD + TOTAL
                     "          \x5C"
                     "0\n";
  EXPECT_EQ(log_bytes(), "earlier\n" + game + game);
}

struct verdict_case {
  int32_t total;
  const char *total_text;
  const char *verdict;
};

// clang-format off
const verdict_case VERDICT_CASES[] = {
    {-500000, "   \x5C" "-500,000", ""},
    {-500001, "   \x5C" "-500,001", BANKRUPT},
    {1000000, "  \x5C" "1,000,000", ""},
    {1000001, "  \x5C" "1,000,001", CONGRATULATIONS},
    {INT32_MIN, "\x5C" "-2,147,483,648", BANKRUPT},
};
// clang-format on

TEST_F(trade_log, verdict_edges_with_the_default_limits) {
  for (const verdict_case &c : VERDICT_CASES) {
    SCOPED_TRACE(c.total);
    unlink((dir_ + "5401").c_str());
    open_trade_log();
    total_pl = c.total;
    end_game(); // flat: the evaluation becomes the total
    EXPECT_EQ(log_bytes(), HEAD + TOTAL + c.total_text + "\n" + c.verdict);
  }
}

TEST_F(trade_log, the_verdict_follows_the_limits_given) {
  max_loss = 0;
  target_profit = 100;
  open_trade_log();
  total_pl = -1;
  end_game();
  EXPECT_EQ(log_bytes(), HEAD + TOTAL
                             "         \x5C"
                             "-1\n" BANKRUPT);
}

TEST_F(trade_log, a_log_that_cannot_be_opened_is_told_once_and_the_game_goes_on) {
  snprintf(out_dir, sizeof out_dir, "%s", "/nonexistent-travekon/");
  keys("a z");
  open_trade_log();
  EXPECT_EQ(message(), NO_LOG_BYTES);
  EXPECT_EQ(log_name[0], '\0');
  clear_row1();
  buy_order();
  cur_pos = 3;
  end_game(); // nothing written, nothing asked
  EXPECT_EQ(message(), "");
  EXPECT_EQ(read_char(), 'z');
  EXPECT_EQ(position, 0);
  write_trade_log(); // a second end is harmless too
}

TEST_F(trade_log, an_out_dir_too_long_for_the_name_gets_no_log) {
  // 31 characters in all still fit
  std::string fits = dir_ + std::string(27 - dir_.size(), 'p');
  snprintf(out_dir, sizeof out_dir, "%s", fits.c_str());
  open_trade_log();
  EXPECT_EQ(std::string(log_name), fits + "5401");
  end_game();
  EXPECT_EQ(read_bytes(fits + "5401"), HEAD + TOTAL
                                           "          \x5C"
                                           "0\n");

  // one more and the name would be cut to some other file: no log at all
  std::string too_long = dir_ + std::string(28 - dir_.size(), 'q');
  snprintf(out_dir, sizeof out_dir, "%s", too_long.c_str());
  keys("a z");
  open_trade_log();
  EXPECT_EQ(message(), NO_LOG_BYTES);
  EXPECT_EQ(log_name[0], '\0');
  end_game();
  EXPECT_EQ(read_char(), 'z');
  EXPECT_EQ(dir_entries(dir_), std::vector<std::string>{std::string(27 - dir_.size(), 'p') + "5401"});
}

} // namespace
