// The trade log: the bytes one game appends to the file of its stock.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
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
    for (const std::string &n : dir_entries(dir_))
      if (unlink((dir_ + n).c_str()) != 0) rmdir((dir_ + n).c_str());
    rmdir(dir_.c_str());
    out_dir[0] = '\0';
    trade_fixture::TearDown();
  }
  std::string log_bytes() { return fixture::read_bytes(dir_ + "5401"); }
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
  EXPECT_EQ(log_bytes(), ""); // the block is written whole at the end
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
  int32_t loss, target; // the limits
  int32_t total;
  const char *total_text;
  const char *verdict;
};

// clang-format off
const verdict_case VERDICT_CASES[] = {
    {-500000, 1000000, -500000, "   \x5C" "-500,000", ""},
    {-500000, 1000000, -500001, "   \x5C" "-500,001", BANKRUPT},
    {-500000, 1000000, 1000000, "  \x5C" "1,000,000", ""},
    {-500000, 1000000, 1000001, "  \x5C" "1,000,001", CONGRATULATIONS},
    {-500000, 1000000, INT32_MIN, "\x5C" "-2,147,483,648", BANKRUPT},
    {0, 100, -1, "         \x5C" "-1", BANKRUPT},       // the limits given
    {0, 100, 101, "        \x5C" "101", CONGRATULATIONS},
};
// clang-format on

TEST_F(trade_log, the_verdict_at_the_edges_of_the_limits) {
  for (const verdict_case &c : VERDICT_CASES) {
    SCOPED_TRACE(std::to_string(c.total) + " with limits " + std::to_string(c.loss) + ", " +
                 std::to_string(c.target));
    unlink((dir_ + "5401").c_str());
    max_loss = c.loss;
    target_profit = c.target;
    open_trade_log();
    total_pl = c.total;
    end_game(); // flat: the evaluation becomes the total
    EXPECT_EQ(log_bytes(), HEAD + TOTAL + c.total_text + "\n" + c.verdict);
  }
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
  EXPECT_EQ(fixture::read_bytes(fits + "5401"), HEAD + TOTAL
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

// The total line is the sum of the rows shown, also past what 32 bits hold and after a loss that
// follows such a sum; the verdict takes the total held at the bound.
TEST_F(trade_log, the_total_is_the_sum_of_the_rows) {
  const int32_t MANY = 2000000; // yen: a unit of 2,000,000,000
  // bars 1 and 3 at 1 yen, 2 and 4 at MANY
  set_bars({{950428, 1, 1, 1, 1},
            {950501, 1, 1, 1, 1},
            {950502, MANY, MANY, MANY, MANY},
            {950503, 1, 1, 1, 1},
            {950508, MANY, MANY, MANY, MANY},
            {950509, MANY, MANY, MANY, MANY}});
  struct total_case {
    bool loss_after; // a short opened at 1 yen and bought back at MANY
    const char *total_text;
    const char *verdict;
  };
  // each long unit gains 1,969,996,625; the short loses 2,004,801,387
  // clang-format off
  const total_case cases[] = {
      {false, "\x5C" "3,939,993,250", CONGRATULATIONS},
      {true, "\x5C" "1,935,191,863", CONGRATULATIONS},
  };
  // clang-format on
  for (const total_case &c : cases) {
    SCOPED_TRACE(c.total_text);
    unlink((dir_ + "5401").c_str());
    start_trading();
    cur_pos = 1;
    open_trade_log();
    keys("z z z z");
    buy_order();
    buy_order();
    cur_pos = 2;
    sell_order();
    sell_order();
    if (c.loss_after) {
      cur_pos = 3;
      sell_order();
      cur_pos = 4;
      buy_order();
    }
    cur_pos = 5;
    end_game();
    std::string log = log_bytes();
    ASSERT_EQ(log.rfind(HEAD, 0), 0u);
    int64_t sum = 0;
    std::istringstream rows(log.substr(HEAD.size()));
    std::string row;
    while (std::getline(rows, row) && !row.empty()) sum += std::stoll(row.substr(row.rfind('|') + 1));
    EXPECT_EQ(sum, total_pl);
    EXPECT_EQ(log.substr(log.find(TOTAL)), std::string(TOTAL) + c.total_text + "\n" + c.verdict);
  }
}

// Only a regular file, or a name not yet taken, holds a log; a device, a pipe, a directory or a
// symbolic link (to nowhere, or to a file that someone who made the folder chose) gets the
// notice and nothing is written to it.
TEST_F(trade_log, a_log_that_is_no_regular_file_is_not_written) {
  std::string name = dir_ + "5401";
  for (std::string what :
       {"link to /dev/null", "link to /dev/zero", "fifo", "directory", "link to nowhere", "link to a file"}) {
    SCOPED_TRACE(what);
    int reader = -1;
    int made = 0;
    if (what.rfind("link to /dev/", 0) == 0) {
      made = symlink(what.c_str() + 8, name.c_str());
    } else if (what == "fifo") {
      made = mkfifo(name.c_str(), 0600);
      reader = open(name.c_str(), O_RDONLY | O_NONBLOCK); // so that opening it to write never waits
    } else if (what == "directory") {
      made = mkdir(name.c_str(), 0700);
    } else if (what == "link to nowhere") {
      made = symlink((dir_ + "nowhere").c_str(), name.c_str());
    } else {
      fixture::write_text(dir_ + "real", "earlier\n");
      made = symlink((dir_ + "real").c_str(), name.c_str());
    }
    ASSERT_EQ(made, 0);
    clear_row1();
    keys("a");
    open_trade_log();
    end_game();
    EXPECT_EQ(message(), NO_LOG_BYTES);
    EXPECT_EQ(log_name[0], '\0');
    if (reader >= 0) {
      char buf[16];
      EXPECT_LE(read(reader, buf, sizeof buf), 0) << "the pipe got bytes";
      close(reader);
    }
    EXPECT_NE(access((dir_ + "nowhere").c_str(), F_OK), 0) << "a file was made through the link";
    if (what == "link to a file") {
      EXPECT_EQ(fixture::read_bytes(dir_ + "real"), "earlier\n");
    }
    EXPECT_EQ(log_error[0], '\0');
    key_script_reset();
    if (unlink(name.c_str()) != 0) rmdir(name.c_str());
    unlink((dir_ + "real").c_str());
  }
}

// A file that cannot grow (as on a full disk): the game's block is appended whole or not at
// all, the games before it stay, and the fault is kept for the end of the run.
TEST_F(trade_log, a_block_that_does_not_fit_is_taken_back_whole) {
  const std::string before = "earlier\n";
  const std::string whole = HEAD + TOTAL
                            "          \x5C"
                            "0\n";
  // bytes the file may have beyond what it holds: none, part of the header, part of the rows
  const size_t rooms[] = {0, HEAD.size() - 1, HEAD.size() + 3, whole.size() - 1};
  std::string name = dir_ + "5401";
  auto *old_handler = signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
  for (bool existing : {true, false}) {
    for (size_t room : rooms) {
      SCOPED_TRACE(std::to_string(room) + (existing ? " after another game" : " new file"));
      unlink(name.c_str());
      if (existing) fixture::write_text(name, before);
      clear_row1();
      keys("a");
      rlimit old_limit;
      getrlimit(RLIMIT_FSIZE, &old_limit);
      rlimit limit = old_limit;
      limit.rlim_cur = (existing ? before.size() : 0) + room;
      setrlimit(RLIMIT_FSIZE, &limit);
      open_trade_log();
      std::string told = message();
      end_game();
      setrlimit(RLIMIT_FSIZE, &old_limit);
      EXPECT_EQ(told, "") << "nothing is written before the end";
      EXPECT_EQ(log_error, "error : " + name + ": File too large\n");
      EXPECT_EQ(log_name[0], '\0') << "nothing of this game to show";
      if (existing)
        EXPECT_EQ(log_bytes(), before);
      else
        EXPECT_NE(access(name.c_str(), F_OK), 0) << "the file made for the game stays";
      key_script_reset();
    }
  }
  // room enough: the whole block, and no fault
  unlink(name.c_str());
  rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit limit = old_limit;
  limit.rlim_cur = whole.size();
  setrlimit(RLIMIT_FSIZE, &limit);
  open_trade_log();
  end_game();
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(log_bytes(), whole);
  EXPECT_EQ(log_error[0], '\0');
}

} // namespace

// A log as a reader of English sees it: the log's own words in English in the same columns,
// the stock's name and the figures untouched, every other line as it is.
TEST(log_in_english, each_line_of_a_log) {
  struct row {
    std::string line, english;
  };
  // clang-format off
  const row rows[] = {
      {"   買日付   株価   約定値 |    売日付   株価   約定値 |     損益 日数",
       "   bought  price   amount |      sold  price   amount |   profit days"},
      {"建 950501    500   505922 | 落 950528    540   526800 |    20878   28",
       "OP 950501    500   505922 | CL 950528    540   526800 |    20878   28"},
      {"評 950528    540   546396 | 建 950501    500   487778 |   -58618   28",
       "EN 950528    540   546396 | OP 950501    500   487778 |   -58618   28"},
      {"建 1000104 1234567 1234567890 | 評 1191127 1234567 1234567890 | -1234567890 9999", // wider figures
       "OP 1000104 1234567 1234567890 | EN 1191127 1234567 1234567890 | -1234567890 9999"},
      {"合計損益 =      \x5C-3,109", "Total P/L =      \x5C-3,109"},
      {"！！！破産！！！", "!!! BANKRUPT !!!"},
      {"おめでとう！！！", "CONGRATULATIONS!!!"},
      {"建 950501    500   505922 | 落 950528    540   526800 |    20878   28\r", // kept with DOS line ends
       "OP 950501    500   505922 | CL 950528    540   526800 |    20878   28\r"},
      {"合計損益 =      \x5C" "0\r", "Total P/L =      \x5C" "0\r"},
      // the stock's name is data, whatever its characters
      {"[1801] 模擬建設    ", "[1801] 模擬建設    "},
      {"[9999] 建 落 | 評 ", "[9999] 建 落 | 評 "},
      {"建設 | 落", "建設 | 落"},
      {"建 | 落", "OP | 落"},
      {"==========================+===========================+==============",
       "==========================+===========================+=============="},
      {"", ""},
      {"earlier notes: 合計損益 = 5", "earlier notes: 合計損益 = 5"},
  };
  // clang-format on
  for (const row &r : rows) EXPECT_EQ(log_line_in_english(r.line), r.english) << r.line;
  // the header's columns stay where the rows have theirs: a Japanese character takes two
  const std::string ja = rows[0].line, en = rows[0].english;
  EXPECT_EQ(en.size(), ja.size());
  for (size_t at = ja.find('|'); at != std::string::npos; at = ja.find('|', at + 1))
    EXPECT_EQ(en[at], '|') << at;
}
