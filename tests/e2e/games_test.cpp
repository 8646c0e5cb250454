// Whole games of the real program, unattended: --headless --clock=N --keys=FILE in a directory of
// the tests' own price data. The trade log, the text dumps, the screenshots and the exit code.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/png_read.h"
#include "game/game.h"
#include "market/market.h"
#include "platform/platform.h"
#include "support/fixture.h"
#include "trade/trade.h"

namespace {

std::string utf8(const char8_t *text) { return reinterpret_cast<const char *>(text); }

std::string first_line(const std::string &path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string shell_word(const std::string &w) { return fixture::shell_quote(w); }

std::string fixture_bin() {
  const char *bin = getenv("TRAVEKON_BIN");
  return bin ? bin : "travekon";
}

// Waits up to 5 seconds for the file to hold text.
bool wait_for(const std::string &path, const std::string &text) {
  for (int i = 0; i < 500; i++) {
    if (fixture::read_bytes(path).find(text) != std::string::npos) return true;
    usleep(10000);
  }
  return false;
}

// The writing end of a FIFO, once the game has opened it to read (up to 5 seconds).
int open_fifo_writer(const std::string &path) {
  for (int i = 0; i < 500; i++) {
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      fcntl(fd, F_SETFL, 0);
      return fd;
    }
    usleep(10000);
  }
  return -1;
}

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

// The bars the program plays, as --print-bars gives them.
struct played_stock {
  int32_t code = 0;
  std::vector<int32_t> date, open, high, low, close, volume;
};

played_stock print_bars(const std::string &dir, const std::string &options) {
  played_stock s;
  fixture::run_result r = fixture::run_game(dir, "--print-bars " + options);
  EXPECT_EQ(r.exit_code, 0);
  std::istringstream in(r.out);
  std::string line;
  std::getline(in, line);
  s.code = std::atoi(line.c_str());
  std::getline(in, line);
  while (std::getline(in, line)) {
    long d, o, h, l, c, v;
    if (sscanf(line.c_str(), "%ld,%ld,%ld,%ld,%ld,%ld", &d, &o, &h, &l, &c, &v) != 6) break;
    s.date.push_back(int32_t(d)), s.open.push_back(int32_t(o)), s.high.push_back(int32_t(h));
    s.low.push_back(int32_t(l)), s.close.push_back(int32_t(c)), s.volume.push_back(int32_t(v));
  }
  return s;
}

// The blocks of a trade log, each checked whole: its head, the table's rows, the total line
// and at most a verdict; -1 when anything is out of place (a head without its total, two heads
// in a row, a cut block).
int whole_blocks(const std::string &log, int32_t code) {
  const std::string head = format("\n[%ld] ", (long)code);
  const std::string rule = "==========================+===========================+==============\n";
  const std::string total = "\n合計損益 = ";
  int blocks = 0;
  for (size_t at = 0; at < log.size(); blocks++) {
    if (log.compare(at, head.size(), head) != 0) return -1;
    size_t r = log.find(rule, at), t = log.find(total, at);
    if (r == std::string::npos || t == std::string::npos || t < r) return -1;
    size_t end = log.find('\n', t + total.size());
    if (end == std::string::npos) return -1;
    end++;
    for (size_t row = r + rule.size(); row < t; row = log.find('\n', row) + 1)
      if (log.find(" | ", row) > log.find('\n', row)) return -1;        // a row of the table
    if (end < log.size() && log.compare(end, head.size(), head) != 0) { // the verdict
      end = log.find('\n', end + 1);
      if (end == std::string::npos) return -1;
      end++;
    }
    if (log.find(head, at + 1) < end) return -1;
    at = end;
  }
  return blocks;
}

// The lines of the history with how each game ended, "signal" or another.
std::vector<std::string> history_ends(const std::string &path) {
  std::vector<std::string> ends;
  std::istringstream in(fixture::read_bytes(path));
  std::string line;
  std::getline(in, line); // the header
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string x; std::getline(fields, x, ',');) f.push_back(x);
    ends.push_back(f.size() > 16 ? f[16] : "?");
  }
  return ends;
}

const char *const STOCK_NAMES[] = {"見本製鋼", "試験鉄鋼", "架空金属", "仮想鋼業", "模擬製鉄", "例示特殊鋼"};

// Six stocks of 400 market days around 1000 yen: every code is long enough for a daily game.
class Games : public ::testing::Test {
protected:
  std::string dir;
  void SetUp() override {
    dir = fixture::make_temp_dir("games");
    std::vector<int32_t> days = fixture::market_days(950102, 961231);
    days.resize(400);
    std::vector<fixture::stock> stocks;
    for (int i = 0; i < 6; i++)
      stocks.push_back(fixture::walk_stock(5401 + i, STOCK_NAMES[i], days.size(), uint32_t(11 + i)));
    fixture::write_dpac(dir + "/d95.dpac", days, stocks);
    fixture::write_rdd_cfg(dir, {"d95.dpac"});
  }
  std::string path(const std::string &name) const { return dir + "/" + name; }
  // The game at clock 99 with its keys from the FIFO keys.fifo, which *writer feeds, and the keys
  // it reads recorded in rec.keys (one a line, as each is read); its output in out.txt. Another
  // tag names the three files after it (keys-b.fifo, rec-b.keys, out-b.txt).
  void start_on_fifo(fixture::game_process *game, int *writer, const std::string &tag = "",
                     long file_limit = 0) {
    std::string fifo = "keys" + tag + ".fifo";
    ASSERT_EQ(mkfifo(path(fifo).c_str(), 0600), 0);
    fixture::start_game(game, dir,
                        {"--headless", "--clock=99", "--keys=" + fifo, "--record=rec" + tag + ".keys"},
                        path("out" + tag + ".txt"), false, file_limit);
    *writer = open_fifo_writer(path(fifo));
    ASSERT_GE(*writer, 0);
  }
};

// One unit of the trade table as the rules book it, for the expected log.
struct unit {
  char buy_mark[3] = {}, sell_mark[3] = {};
  int32_t buy_date = 0, buy_price = 0, sell_date = 0, sell_price = 0;
};

const char MARK_OPEN[] = "\x8C\x9A", MARK_CLOSE[] = "\x97\x8E", MARK_END[] = "\x95\x5D";

// A game of market orders played on paper from the bars: buys, sells, shorts, a short left open.
TEST_F(Games, AWholeGameWritesTheLogTheRulesGive) {
  const int64_t clock = 31337;
  played_stock s = print_bars(dir, "--clock=31337");
  ASSERT_GE(s.date.size(), 300u);
  ASSERT_GE(s.code, 5401);
  ASSERT_LE(s.code, 5406);
  const std::string keys = "SPACE*3 k SPACE*5 u SPACE s SPACE*2 k SPACE u u TEXT=end.txt SHOT=end.png ESC";
  fixture::write_text(path("game.keys"), keys);
  fixture::run_result r = fixture::run_game(dir, "--headless --clock=31337 --keys=game.keys");
  EXPECT_EQ(r.exit_code, 0);

  // the second seeding takes the same clock
  seed_random(uint32_t(clock & 0xFFFF));
  int16_t start = window_start(int16_t(s.date.size()), 6, random_number());
  int cur = start + 73;
  std::vector<unit> units;
  std::deque<size_t> longs, shorts;
  int32_t money = 5000000;
  int32_t shown_cash = 0, shown_shares = 0, total = 0;
  std::istringstream words(keys);
  for (std::string w; words >> w;) {
    if (w.rfind("SPACE", 0) == 0) {
      cur += w.size() > 5 ? std::atoi(w.c_str() + 6) : 1;
    } else if (w == "k" && !shorts.empty()) {
      unit &u = units[shorts.front()];
      shorts.pop_front();
      memcpy(u.buy_mark, MARK_CLOSE, 3), u.buy_date = s.date[cur], u.buy_price = s.open[cur];
      money += u.sell_price * 1000;
    } else if (w == "k") {
      unit u;
      memcpy(u.buy_mark, MARK_OPEN, 3), u.buy_date = s.date[cur], u.buy_price = s.open[cur];
      money -= u.buy_price * 1000;
      longs.push_back(units.size());
      units.push_back(u);
    } else if (w == "u" && !longs.empty()) {
      unit &u = units[longs.front()];
      longs.pop_front();
      memcpy(u.sell_mark, MARK_CLOSE, 3), u.sell_date = s.date[cur], u.sell_price = s.open[cur];
      money += u.buy_price * 1000;
    } else if (w == "u" || w == "s") {
      unit u;
      memcpy(u.sell_mark, MARK_OPEN, 3), u.sell_date = s.date[cur], u.sell_price = s.open[cur];
      money -= u.sell_price * 1000;
      shorts.push_back(units.size());
      units.push_back(u);
    }
    shown_cash = money;
    shown_shares = int32_t(longs.size() - shorts.size()) * 1000;
  }
  ASSERT_EQ(units.size(), 4u);
  // the profit shown at the end is that of the last pass without an order: the two closed units
  std::string rows;
  int32_t shown_value = 0;
  for (size_t i = 0; i < units.size(); i++) {
    unit &u = units[i];
    if (u.sell_date == 0)
      memcpy(u.sell_mark, MARK_END, 3), u.sell_date = s.date[cur - 1], u.sell_price = s.close[cur - 1];
    if (u.buy_date == 0)
      memcpy(u.buy_mark, MARK_END, 3), u.buy_date = s.date[cur - 1], u.buy_price = s.close[cur - 1];
    int32_t bought = trade_amount(u.buy_price, 1), sold = trade_amount(u.sell_price, 2);
    int32_t from = std::memcmp(u.buy_mark, MARK_OPEN, 3) == 0 ? u.buy_date : u.sell_date;
    int32_t to = from == u.buy_date ? u.sell_date : u.buy_date;
    total += sold - bought;
    if (i < 2) shown_value += sold - bought;
    rows += format("%2s %6ld %6ld %8ld | %2s %6ld %6ld %8ld | %8ld %4d\n", u.buy_mark, (long)u.buy_date,
                   (long)u.buy_price, (long)bought, u.sell_mark, (long)u.sell_date, (long)u.sell_price,
                   (long)sold, (long)(sold - bought), int(count_days(from, to)));
  }
  char name[13] = {};
  snprintf(name, sizeof name, "%s", STOCK_NAMES[s.code - 5401]);
  std::string expected = format("\n[%ld] %-12s\n\n", (long)s.code, name);
  expected += "   買日付   株価   約定値 |    売日付   株価   約定値 |     損益 日数\n";
  expected += "==========================+===========================+==============\n";
  expected += rows;
  expected += format("\n合計損益 = %12s\n", money_text(total));
  EXPECT_EQ(fixture::read_bytes(path(std::to_string(s.code))), expected);
  // TYPE shows the log on the terminal at the end
  EXPECT_NE(r.out.find(sjis_to_utf8(expected)), std::string::npos) << r.out;

  // the status line of the last pass: the cash and shares after both shorts, the valuation of
  // the pass before the orders
  std::string status = utf8(u8"    資金 = ") + sjis_to_utf8(format("%-10s  ", money_text(shown_cash)));
  status += utf8(u8"株数 = ") + format("%-5ld  ", (long)shown_shares);
  status += utf8(u8"評価 = ") + sjis_to_utf8(money_text(shown_value));
  EXPECT_EQ(first_line(path("end.txt")), status);
  screen_shot shot;
  ASSERT_TRUE(read_shot(path("end.png"), &shot));
  EXPECT_EQ(shot.width, 640);
  EXPECT_EQ(shot.height, 400);
}

// One side of a unit as the trade log has it: its mark, date and price.
struct log_side {
  std::string mark;
  int32_t date, price;
  bool buy;
};

// Every side of the rows of a trade log block (the table between its rule and its total).
std::vector<log_side> log_sides(const std::string &log) {
  std::vector<log_side> sides;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    long bd, bp, ba, sd, sp, sa;
    if (line.size() < 40 || line.find(" | ") == std::string::npos) continue;
    if (sscanf(line.c_str() + 2, "%ld %ld %ld |", &bd, &bp, &ba) != 3) continue;
    size_t bar = line.find(" | ");
    if (sscanf(line.c_str() + bar + 5, "%ld %ld %ld", &sd, &sp, &sa) != 3) continue;
    sides.push_back({line.substr(0, 2), int32_t(bd), int32_t(bp), true});
    sides.push_back({line.substr(bar + 3, 2), int32_t(sd), int32_t(sp), false});
  }
  return sides;
}

// --assist marks each fill of the log at its bar, a buy under the candle in colour 12, a sale
// over it in colour 9, and nothing else in those colours; after each fill the open units stand
// at the right of row 19 as the log books them (the oldest unit closes first). The game, its
// log and its output are those of the game without the word.
TEST_F(Games, AssistMarksTheLogsFillsAtTheirBarsAndShowsTheOpenUnits) {
  played_stock s = print_bars(dir, "--clock=31337");
  const std::string keys =
      "SPACE*3 k TEXT=a.txt SPACE k TEXT=b.txt SPACE*2 u TEXT=c.txt SPACE u u TEXT=d.txt "
      "SPACE*3 SHOT=end.png ESC";
  fixture::write_text(path("game.keys"), keys);
  fixture::run_result plain = fixture::run_game(dir, "--headless --clock=31337 --keys=game.keys");
  const std::string log_path = path(std::to_string(s.code));
  std::string plain_log = fixture::read_bytes(log_path);
  ASSERT_EQ(std::remove(log_path.c_str()), 0);
  fixture::run_result r = fixture::run_game(dir, "--headless --clock=31337 --assist --keys=game.keys");
  EXPECT_EQ(r.exit_code, 0);
  std::string log = fixture::read_bytes(log_path);
  EXPECT_EQ(log, plain_log);
  EXPECT_EQ(r.out, plain.out);

  // the open units after each fill, from the log's rows in their order
  std::vector<log_side> sides = log_sides(log);
  ASSERT_EQ(sides.size(), 6u) << log; // two units bought and sold, a short left open at the end
  auto row19 = [&](const char *file) {
    std::istringstream in(fixture::read_bytes(path(file)));
    std::string line;
    for (int i = 0; i < 19 && std::getline(in, line);) i++;
    size_t at = line.find_first_not_of(' ');
    return at == std::string::npos ? std::string() : line.substr(at);
  };
  const std::string LONG = utf8(u8"買建"), SHORT = utf8(u8"売建");
  struct open_case {
    const char *file;
    std::string side;
    int count;
    long price;
  };
  long first = sides[0].price, second = sides[2].price; // the two buys
  const open_case cases[] = {
      {"a.txt", LONG, 1, first},
      {"b.txt", LONG, 2, (first + second + 1) / 2},
      {"c.txt", LONG, 1, second},          // the oldest went first
      {"d.txt", SHORT, 1, sides[5].price}, // the last one closed, a short opened
  };
  for (const open_case &c : cases) {
    std::string row = row19(c.file);
    EXPECT_EQ(row.rfind(c.side + std::to_string(c.count) + " @" + std::to_string(c.price) + " ", 0), 0u)
        << c.file << ": " << row;
  }

  // the marks at the bars of the log's fills (the closing at the end is none)
  seed_random(uint32_t(31337 & 0xFFFF));
  int start = window_start(int16_t(s.date.size()), 6, random_number());
  screen_shot shot;
  ASSERT_TRUE(read_shot(path("end.png"), &shot));
  std::map<int, int> expected; // the x of a bar: 12 a buy, 9 a sale
  for (const log_side &side : sides) {
    if (side.mark == MARK_END) continue;
    int bar = int(std::find(s.date.begin(), s.date.end(), side.date) - s.date.begin());
    ASSERT_LT(bar, int(s.date.size()));
    EXPECT_GE(side.price, s.low[size_t(bar)]);
    EXPECT_LE(side.price, s.high[size_t(bar)]);
    expected[40 + (bar - start) * 6] = side.buy ? 12 : 9;
  }
  ASSERT_EQ(expected.size(), 4u); // the last sale and the short on one bar
  for (int x = 40; x < 630; x++) {
    int top = -1, bottom = -1; // the candle's rows in this column
    std::vector<int> buys, sales;
    for (int y = 30; y <= 280; y++) {
      uint8_t c = shot.at(x, y);
      if (c == 4 || c == 3) bottom = y, top = top < 0 ? y : top;
      if (c == 12) buys.push_back(y);
      if (c == 9) sales.push_back(y);
    }
    auto mark = expected.lower_bound(x - 3);
    bool near = mark != expected.end() && mark->first <= x + 3;
    if (!near) {
      EXPECT_TRUE(buys.empty() && sales.empty()) << "a mark at x " << x;
      continue;
    }
    if (x != mark->first) continue;
    SCOPED_TRACE("the bar at x " + std::to_string(x));
    ASSERT_GE(top, 0);
    if (mark->second == 12) {
      EXPECT_TRUE(sales.empty());
      ASSERT_FALSE(buys.empty());
      EXPECT_GT(buys.front(), bottom); // under the bar
    } else {
      EXPECT_TRUE(buys.empty());
      ASSERT_FALSE(sales.empty());
      EXPECT_LT(sales.back(), top); // over the bar
    }
  }
}

// The keys of a game written by --record play the same game again, clock included.
TEST_F(Games, AGameReplayedFromItsRecordIsTheSame) {
  fixture::write_text(path("a.keys"), "SPACE*25 k F3 SPACE*4 u HELP F4 SPACE*3 s F5 SPACE SHOT=one.png ESC");
  fixture::run_result first =
      fixture::run_game(dir, "--headless --clock=777 --keys=a.keys --record=rec.keys");
  ASSERT_EQ(first.exit_code, 0);
  std::string record = fixture::read_bytes(path("rec.keys"));
  ASSERT_EQ(record.rfind("CLOCK=777", 0), 0u) << record;
  played_stock s = print_bars(dir, "--clock=777");
  std::string log_path = path(std::to_string(s.code));
  std::string log = fixture::read_bytes(log_path);
  ASSERT_NE(log.find("\n合計損益 = "), std::string::npos);
  ASSERT_EQ(std::rename(log_path.c_str(), path("first.log").c_str()), 0);

  // the screenshot is taken when the last recorded key is asked for, as in the first game
  while (!record.empty() && isspace((unsigned char)record.back())) record.pop_back();
  size_t last = record.find_last_of(" \t\n");
  ASSERT_NE(last, std::string::npos);
  record.insert(last + 1, "SHOT=two.png ");
  fixture::write_text(path("again.keys"), record);
  fixture::run_result again = fixture::run_game(dir, "--headless --keys=again.keys");
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(fixture::read_bytes(log_path), log);
  std::string one = fixture::read_bytes(path("one.png")), two = fixture::read_bytes(path("two.png"));
  EXPECT_FALSE(one.empty());
  EXPECT_EQ(one, two);
}

// --keys=- takes the script from standard input: the same game as the script in a file.
TEST_F(Games, AKeyScriptOnStandardInputPlaysAsTheFileDoes) {
  const std::string keys = "SPACE*12 k SPACE*5 u SPACE*3 ESC";
  fixture::write_text(path("a.keys"), keys);
  played_stock s = print_bars(dir, "--clock=4321");
  std::string log_path = path(std::to_string(s.code));
  fixture::run_result from_file = fixture::run_game(dir, "--headless --clock=4321 --keys=a.keys");
  ASSERT_EQ(from_file.exit_code, 0);
  std::string log = fixture::read_bytes(log_path);
  ASSERT_NE(log.find("\n合計損益 = "), std::string::npos);
  ASSERT_EQ(unlink(log_path.c_str()), 0);
  fixture::run_result from_stdin = fixture::run_game(dir, "--headless --clock=4321 --keys=-", keys);
  EXPECT_EQ(from_stdin.exit_code, 0);
  EXPECT_EQ(from_stdin.out, from_file.out);
  EXPECT_EQ(fixture::read_bytes(log_path), log);
}

// A SHOT= or TEXT= file that cannot be written is said on standard error; the game goes on. A
// name that is a symbolic link is not followed.
TEST_F(Games, AShotOrDumpThatCannotBeWrittenIsSaidAndTheGameGoesOn) {
  fixture::write_text(path("victim.txt"), "the player's\n");
  ASSERT_EQ(symlink("victim.txt", path("link.txt").c_str()), 0);
  ASSERT_EQ(symlink("made.png", path("link.png").c_str()), 0);
  fixture::write_text(
      path("a.keys"),
      "SHOT=none/a.png TEXT=none/a.txt TEXT=link.txt SHOT=link.png SPACE k SPACE SHOT=b.png ESC");
  fixture::run_result r = fixture::run_game(dir, "--headless --clock=55 --keys=a.keys 2> err.txt");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(fixture::read_bytes(path("err.txt")),
            "error : can't write none/a.png\nerror : can't write none/a.txt\n"
            "error : can't write link.txt\nerror : can't write link.png\n");
  EXPECT_EQ(fixture::read_bytes(path("victim.txt")), "the player's\n");
  EXPECT_NE(access(path("made.png").c_str(), F_OK), 0);
  EXPECT_FALSE(fixture::read_bytes(path("b.png")).empty()) << "the keys after them were played";
  played_stock s = print_bars(dir, "--clock=55");
  EXPECT_NE(fixture::read_bytes(path(std::to_string(s.code))).find(MARK_OPEN), std::string::npos);
}

// A key script names only pictures and texts below the current folder (or below --shots): any
// other name is refused before the game, wherever it stands in a file, with the reason; in a
// script through a pipe, where it comes.
TEST_F(Games, AScriptThatWouldWriteElsewhereIsRefusedBeforeTheGame) {
  const std::string here = "not below the current folder (a relative name without ..)";
  struct refusal_case {
    std::string token, why;
  };
  const refusal_case cases[] = {{"SHOT=/elsewhere/x.png", here},
                                {"TEXT=../x.txt", here},
                                {"TEXT=notes", "a text dump's name ends in .txt"},
                                {"SHOT=" + path("x.png"), here},
                                {"SHOT=" + path("x.png"), here + " nor below --shots=" + path("pics")}};
  ASSERT_EQ(mkdir(path("pics").c_str(), 0700), 0);
  for (const refusal_case &c : cases) {
    SCOPED_TRACE(c.token);
    std::string words = "--headless --clock=55 --keys=a.keys";
    if (c.why.find("--shots") != std::string::npos) words += " --shots=" + path("pics");
    fixture::write_text(path("a.keys"), std::string("SPACE k SPACE ") + c.token + " ESC");
    fixture::run_result r = fixture::run_game(dir, words);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, std::string("error : ") + c.token + ": " + c.why + "\n");
    fixture::run_result piped =
        fixture::run_game(dir, "--headless --clock=55 --keys=-", c.token + std::string("\n"));
    EXPECT_EQ(piped.exit_code, 1);
    std::string without_shots = c.why.rfind(here, 0) == 0 ? here : c.why;
    EXPECT_EQ(piped.out, "error : " + c.token + ": " + without_shots + "\n");
  }
  std::vector<std::string> left;
  for (const char *name : {"5401", "5402", "5403", "5404", "5405", "5406", "x.png", "notes"})
    if (access(path(name).c_str(), F_OK) == 0) left.push_back(name);
  EXPECT_EQ(left, std::vector<std::string>{}) << "a game was played or a file written";
  // with --shots, a name below its folder is written
  fixture::write_text(path("a.keys"), "SHOT=" + path("pics/x.png") + " ESC");
  EXPECT_EQ(fixture::run_game(dir, "--headless --clock=55 --keys=a.keys --shots=" + path("pics")).exit_code,
            0);
  EXPECT_FALSE(fixture::read_bytes(path("pics/x.png")).empty());
  EXPECT_EQ(fixture::run_game(dir, "--headless --shots=" + path("none")).out,
            "error : --shots=" + path("none") + ": not a folder\n");
}

// The viewer gets the log's name as one word, whatever characters the output directory has.
TEST_F(Games, TheViewerGetsTheLogNameAsOneArgument) {
  played_stock s = print_bars(dir, "--clock=99");
  for (const char *out : {"my logs", "a;touch pwned;"}) {
    SCOPED_TRACE(out);
    ASSERT_EQ(fixture::run_in(dir, "mkdir", fixture::shell_quote(out)).exit_code, 0);
    fixture::write_text(path("k.keys"), "SPACE k SPACE ESC");
    std::string args =
        "--headless --clock=99 --keys=k.keys '#ls' " + fixture::shell_quote(std::string("$") + out + "/");
    fixture::run_result r = fixture::run_game(dir, args);
    EXPECT_EQ(r.exit_code, 0);
    std::string name = std::string(out) + "/" + std::to_string(s.code);
    EXPECT_NE(r.out.find(name + "\n"), std::string::npos) << r.out;
    EXPECT_NE(fixture::read_bytes(path(name)).find("\n合計損益 = "), std::string::npos);
  }
  EXPECT_NE(access(path("pwned").c_str(), F_OK), 0) << "the name reached the shell as text";
}

// Games on the same stock collect in one log, an empty line between them.
TEST_F(Games, ASecondGameAppendsToTheLog) {
  fixture::write_text(path("k.keys"), "SPACE*2 ESC");
  for (int i = 0; i < 2; i++)
    EXPECT_EQ(fixture::run_game(dir, "--headless --clock=5 --keys=k.keys").exit_code, 0);
  played_stock s = print_bars(dir, "--clock=5");
  std::string log = fixture::read_bytes(path(std::to_string(s.code)));
  std::string block = format("\n[%ld] ", (long)s.code);
  size_t second = log.find(block, 1);
  ASSERT_NE(second, std::string::npos) << log;
  EXPECT_EQ(log.substr(0, second), log.substr(second));
  EXPECT_EQ(log.substr(second - 1, 2), "\n\n");
}

// The game ignores SIGPIPE and SIGXFSZ; the viewer it starts gets them back as any program has
// them, so that a viewer writing into a closed pipe ends.
TEST_F(Games, TheViewerHasTheSignalsTheGameIgnores) {
  fixture::write_text(path("k.keys"), "SPACE ESC");
  fixture::run_result r =
      fixture::run_game(dir, "--headless --clock=99 --keys=k.keys '#grep SigIgn /proc/self/status'");
  EXPECT_EQ(r.exit_code, 0);
  size_t at = r.out.find("SigIgn:");
  ASSERT_NE(at, std::string::npos) << r.out;
  unsigned long long ignored = std::stoull(r.out.substr(at + 7), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << r.out.substr(at);
  EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u) << r.out.substr(at);
}

// The viewer reads a log name that begins with "-" as a file, not as its options.
TEST_F(Games, TheViewerReadsANameLikeAnOptionAsAFile) {
  played_stock s = print_bars(dir, "--clock=99");
  ASSERT_EQ(mkdir(path("-n").c_str(), 0700), 0);
  fixture::write_text(path("k.keys"), "SPACE k SPACE ESC");
  fixture::run_result r = fixture::run_game(dir, "--headless --clock=99 --keys=k.keys '#cat' '$-n/'");
  EXPECT_EQ(r.exit_code, 0);
  std::string log = fixture::read_bytes(path("-n/" + std::to_string(s.code)));
  ASSERT_NE(log.find("\n合計損益 = "), std::string::npos);
  EXPECT_NE(r.out.find(log), std::string::npos) << r.out; // cat shows the file's own bytes
}

// The log's name taken by a device: the notice at the start, no log, and an end at once (TYPE of
// /dev/zero would never end).
TEST_F(Games, ALogNameThatIsADeviceGetsTheNoticeAndTheGameEnds) {
  for (int code = 5401; code <= 5406; code++)
    ASSERT_EQ(symlink("/dev/zero", path(std::to_string(code)).c_str()), 0);
  fixture::write_text(path("k.keys"), "TEXT=notice.txt SPACE k SPACE ESC");
  fixture::game_process game;
  fixture::start_game(&game, dir, {"--headless", "--clock=99", "--keys=k.keys"}, "/dev/null");
  EXPECT_EQ(game.wait_exit(10), 0);
  EXPECT_EQ(first_line(path("notice.txt")), utf8(u8"    取引記録を書けません。  何かキーを押して下さい。"));
}

// The block of a game is appended whole or not at all on a file that cannot grow (ulimit -f 1:
// 512 bytes, as on a full disk); the games before it stay, and the fault is said after the game
// with exit code 1, whether the header does not fit or only the rest does not.
TEST_F(Games, ALogThatCannotGrowKeepsItsGamesAndSaysSo) {
  played_stock s = print_bars(dir, "--clock=99");
  std::string name = std::to_string(s.code);
  fixture::write_text(path("k.keys"), "SPACE*2 k SPACE*2 ESC");
  ASSERT_EQ(fixture::run_game(dir, "--headless --clock=99 --keys=k.keys").exit_code, 0);
  std::string block = fixture::read_bytes(path(name));
  size_t header = block.find("建");
  ASSERT_NE(header, std::string::npos) << block;
  ASSERT_LT(block.size(), 512u);
  std::string game = shell_word(fixture_bin()) + " --headless --clock=99 --keys=k.keys";
  for (size_t before : {512 - header + 1, 512 - block.size() + 1}) {
    SCOPED_TRACE(before);
    std::string earlier(before - 1, 'x');
    earlier += "\n";
    fixture::write_text(path(name), earlier);
    fixture::run_result r = fixture::run_in(dir, "/bin/sh", "-c " + shell_word("ulimit -f 1; exec " + game));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(fixture::read_bytes(path(name)), earlier);
    std::string error = "error : " + name + ": File too large\n";
    ASSERT_GE(r.out.size(), error.size());
    EXPECT_EQ(r.out.substr(r.out.size() - error.size()), error) << r.out;
  }
}

// The key script through a FIFO: keys written while the game runs reach it, and SIGTERM while it
// waits for the next one ends it through its normal end, the writer still there.
TEST_F(Games, SigtermWhileTheGameWaitsOnAPipeEndsItWithItsLog) {
  played_stock s = print_bars(dir, "--clock=99");
  fixture::game_process game;
  int writer = -1;
  ASSERT_NO_FATAL_FAILURE(start_on_fifo(&game, &writer));
  ASSERT_EQ(write(writer, "SPACE\nk\n", 8), 8);
  ASSERT_TRUE(wait_for(path("rec.keys"), "SPACE\nk\n")) << "the keys did not come while the pipe was open";
  ASSERT_EQ(write(writer, "SPACE\n", 6), 6);
  ASSERT_TRUE(wait_for(path("rec.keys"), "k\nSPACE\n"));
  kill(game.pid, SIGTERM);
  EXPECT_EQ(game.wait_exit(5), 0);
  close(writer);
  std::string log = fixture::read_bytes(path(std::to_string(s.code)));
  EXPECT_NE(log.find("建"), std::string::npos) << log;
  EXPECT_NE(log.find("評"), std::string::npos) << log;
  EXPECT_NE(log.find("\n合計損益 = "), std::string::npos) << log;
}

// Every signal whose default would end the program ends the game as SIGTERM does, sent while
// the game waits for its next key on the pipe: the log gets its whole block, the history its
// line with the end "signal", and the exit code is 0. The faults count so when another process
// sends them.
TEST_F(Games, EverySignalThatWouldEndTheProgramEndsTheGameWithItsLog) {
  setenv("XDG_DATA_HOME", path("data").c_str(), 1);
  played_stock s = print_bars(dir, "--clock=99");
  const int signals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGUSR1,   SIGUSR2,  SIGALRM,      SIGVTALRM,
                         SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT, SIGRTMIN, SIGRTMIN + 1, SIGRTMAX,
                         SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP,   SIGABRT,  SIGSYS};
  size_t games = 0;
  for (int sig : signals) {
    SCOPED_TRACE(strsignal(sig));
    for (const char *made : {"keys.fifo", "rec.keys"}) unlink(path(made).c_str());
    unlink(path(std::to_string(s.code)).c_str());
    fixture::game_process game;
    int writer = -1;
    ASSERT_NO_FATAL_FAILURE(start_on_fifo(&game, &writer));
    ASSERT_EQ(write(writer, "SPACE k SPACE\n", 14), 14);
    ASSERT_TRUE(wait_for(path("rec.keys"), "SPACE\nk\nSPACE\n"));
    kill(game.pid, sig);
    EXPECT_EQ(game.wait_exit(10), 0);
    close(writer);
    std::string log = fixture::read_bytes(path(std::to_string(s.code)));
    EXPECT_EQ(whole_blocks(log, s.code), 1) << log;
    EXPECT_NE(log.find("建"), std::string::npos) << log;
    std::vector<std::string> ends = history_ends(path("data/travekon/history.csv"));
    ASSERT_EQ(ends.size(), ++games);
    EXPECT_EQ(ends.back(), "signal");
  }
}

// A standard output nobody reads (a pager that has quit, head) ends the printing, not the game:
// the log and the history are written, and the exit code is the game's.
TEST_F(Games, AClosedStandardOutputStillLeavesTheLogAndTheHistory) {
  setenv("XDG_DATA_HOME", path("data").c_str(), 1);
  played_stock s = print_bars(dir, "--clock=99");
  fixture::write_text(path("k.keys"), "SPACE k SPACE*2 ESC");
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  close(out[0]); // every write to it fails
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    dup2(out[1], 1);
    std::string bin = fixture::game_bin();
    execl(bin.c_str(), bin.c_str(), "--headless", "--clock=99", "--keys=k.keys",
          static_cast<char *>(nullptr));
    _exit(127);
  }
  close(out[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(whole_blocks(fixture::read_bytes(path(std::to_string(s.code))), s.code), 1);
  EXPECT_EQ(history_ends(path("data/travekon/history.csv")), std::vector<std::string>{"esc"});
}

// Two games on one stock at once, the first to start ending last: both blocks whole, one after
// the other. A game that cannot grow the file (as on a full disk) takes back only its own
// bytes, and a game killed outright leaves nothing: the other game's block stays as it was.
TEST_F(Games, TwoGamesOnOneStockAtOnceLeaveWholeBlocks) {
  played_stock s = print_bars(dir, "--clock=99");
  const std::string log_path = path(std::to_string(s.code));
  const char first_keys[] = "SPACE k SPACE SPACE\n", second_keys[] = "SPACE SPACE SPACE u SPACE\n";
  // the second game's block alone
  fixture::write_text(path("second.keys"), std::string(second_keys) + "ESC\n");
  ASSERT_EQ(fixture::run_game(dir, "--headless --clock=99 --keys=second.keys").exit_code, 0);
  const std::string second_block = fixture::read_bytes(log_path);
  ASSERT_EQ(whole_blocks(second_block, s.code), 1);
  struct side_case {
    const char *what;
    long room; // bytes the first game may add to the file: 0 without a limit
    bool kill; // the first game is killed while it waits for a key
    int exit_code;
  };
  const side_case cases[] = {{"both end", 0, false, 0},
                             {"the first cannot grow the file", 40, false, 1},
                             {"the first is killed", 0, true, 137}};
  for (const side_case &c : cases) {
    SCOPED_TRACE(c.what);
    for (const char *made : {"keys-a.fifo", "keys-b.fifo", "rec-a.keys", "rec-b.keys"})
      unlink(path(made).c_str());
    unlink(log_path.c_str());
    fixture::game_process first, second;
    int first_writer = -1, second_writer = -1;
    long limit = c.room > 0 ? long(second_block.size()) + c.room : 0;
    ASSERT_NO_FATAL_FAILURE(start_on_fifo(&first, &first_writer, "-a", limit));
    ASSERT_NO_FATAL_FAILURE(start_on_fifo(&second, &second_writer, "-b"));
    ASSERT_EQ(write(first_writer, first_keys, strlen(first_keys)), ssize_t(strlen(first_keys)));
    ASSERT_EQ(write(second_writer, second_keys, strlen(second_keys)), ssize_t(strlen(second_keys)));
    ASSERT_TRUE(wait_for(path("rec-a.keys"), "k\nSPACE\nSPACE\n"));
    ASSERT_TRUE(wait_for(path("rec-b.keys"), "u\nSPACE\n"));
    ASSERT_EQ(write(second_writer, "ESC ESC ESC\n", 12), 12); // the game, the log, the results
    EXPECT_EQ(second.wait_exit(10), 0);
    EXPECT_EQ(fixture::read_bytes(log_path), second_block);
    if (c.kill)
      kill(first.pid, SIGKILL);
    else
      ASSERT_EQ(write(first_writer, "ESC ESC ESC\n", 12), 12);
    EXPECT_EQ(first.wait_exit(10), c.exit_code);
    close(first_writer);
    close(second_writer);
    std::string log = fixture::read_bytes(log_path);
    if (c.room > 0 || c.kill) {
      EXPECT_EQ(log, second_block);
    } else {
      EXPECT_EQ(whole_blocks(log, s.code), 2) << log;
      EXPECT_EQ(log.substr(0, second_block.size()), second_block);
      EXPECT_NE(log.find("建", second_block.size()), std::string::npos) << "the first game's buy";
    }
  }
}

// The largest size (in KB) the game reached, run in dir with these words.
long peak_kb(const std::string &dir, const std::vector<std::string> &words) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    if (null < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(null, 0), dup2(null, 1), dup2(null, 2);
    // what the address sanitizer keeps of freed memory is its own, not the game's
    std::string asan =
        std::string(getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "") + ":quarantine_size_mb=1";
    setenv("ASAN_OPTIONS", asan.c_str(), 1);
    std::string bin = fixture::game_bin();
    std::vector<char *> argv = {bin.data()};
    std::vector<std::string> w = words;
    for (std::string &x : w) argv.push_back(x.data());
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage use{};
  if (wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return use.ru_maxrss;
}

// A key script file of any length plays in little memory: it is checked in one pass and then
// read as the game asks. Two million keys after a comment of 40 MB reach a peak within a few MB
// of the same game from a short script.
TEST_F(Games, AKeyScriptOfAnyLengthPlaysInLittleMemory) {
  fixture::write_text(path("short.keys"), "SPACE*2000000 ESC\n");
  std::string big = "# " + std::string(40 << 20, 'x') + "\n";
  big.reserve(big.size() + 13000000);
  for (int i = 0; i < 2000000; i++) big += "SPACE\n";
  fixture::write_text(path("long.keys"), big + "ESC\n");
  big.clear();
  big.shrink_to_fit();
  long small = peak_kb(dir, {"--headless", "--clock=99", "--keys=short.keys"});
  std::string log = fixture::read_bytes(path(std::to_string(print_bars(dir, "--clock=99").code)));
  long large = peak_kb(dir, {"--headless", "--clock=99", "--keys=long.keys"});
  ASSERT_GT(small, 0);
  ASSERT_GT(large, 0);
  EXPECT_LT(large, small + 16 * 1024) << "KB: " << large << " against " << small;
  std::string both = fixture::read_bytes(path(std::to_string(print_bars(dir, "--clock=99").code)));
  EXPECT_EQ(both, log + log) << "the two scripts did not play the same game";
}

// A bad token that comes while the game runs ends the game as the script's end would, with its
// log; then "error : " and the token, exit code 1.
TEST_F(Games, ABadTokenInAPipeEndsTheGameAndIsSaidAfterIt) {
  played_stock s = print_bars(dir, "--clock=99");
  fixture::game_process game;
  int writer = -1;
  ASSERT_NO_FATAL_FAILURE(start_on_fifo(&game, &writer));
  ASSERT_EQ(write(writer, "SPACE k\n", 8), 8);
  ASSERT_TRUE(wait_for(path("rec.keys"), "SPACE\nk\n"));
  ASSERT_EQ(write(writer, "SPACE BOGUS k\n", 14), 14);
  EXPECT_EQ(game.wait_exit(5), 1);
  close(writer);
  EXPECT_NE(fixture::read_bytes(path("rec.keys")).find("k\nSPACE\nESC\n"), std::string::npos);
  std::string out = fixture::read_bytes(path("out.txt"));
  EXPECT_EQ(out.substr(out.size() - 14), "error : BOGUS\n") << out;
  std::string log = fixture::read_bytes(path(std::to_string(s.code)));
  EXPECT_NE(log.find("\n合計損益 = "), std::string::npos) << log;
}

// A signal in the first moments of a run (here sent before the program has even started, and
// held back until it lets it in) ends the game at its first key, with its log.
TEST_F(Games, ASignalAtTheStartEndsTheGameWithItsLog) {
  played_stock s = print_bars(dir, "--clock=99");
  fixture::write_text(path("k.keys"), "SPACE*3 k SPACE*3 k ESC");
  fixture::game_process game;
  fixture::start_game(&game, dir, {"--headless", "--clock=99", "--keys=k.keys"}, path("out.txt"), true);
  kill(game.pid, SIGTERM);
  EXPECT_EQ(game.wait_exit(10), 0);
  std::string log = fixture::read_bytes(path(std::to_string(s.code)));
  EXPECT_NE(log.find("\n合計損益 = "), std::string::npos) << log;
  EXPECT_EQ(log.find("建"), std::string::npos) << "the game went on after the signal\n" << log;
}

} // namespace
