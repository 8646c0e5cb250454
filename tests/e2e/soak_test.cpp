// Soak: many whole games of the real program on the sample data, with random keys and random
// options, the way many players would play. Every game must end cleanly (exit code 0, or a
// refused option with its "error : " line and 1), write one well-formed block to its trade log
// with every unit closed, a total that adds up and a verdict that fits the limits, and leave
// nothing on standard error (so no sanitizer report either).
//
// The seeds are fixed, so a run is the same every time. TRAVEKON_SOAK_GAMES=N plays N games
// (seeds 1..N) instead of the short default; TRAVEKON_SOAK_KEEP=DIR plays them in DIR/gSEED and
// leaves them there (keys, options, log, text dumps and screenshots) to be looked at.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "market/market.h"
#include "platform/platform.h"
#include "support/fixture.h"
#include "trade/trade.h"

namespace {

const int DEFAULT_GAMES = 40; // in SHARDS tests that run side by side
const int SHARDS = 4;

// The long soak of TRAVEKON_SOAK_GAMES also steps daily games to their last bar.
bool long_soak() { return std::getenv("TRAVEKON_SOAK_GAMES") != nullptr; }

bool exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The random choices of one game. std::mt19937 gives the same numbers everywhere; the
// distributions of the standard library do not, so choices are taken by modulo.
struct dice {
  std::mt19937 gen;
  explicit dice(uint32_t seed) : gen(seed) {}
  int below(int n) { return int(gen() % uint32_t(n)); }
  bool chance(int percent) { return below(100) < percent; }
  template <class T, size_t N>
  const T &pick(const T (&table)[N]) {
    return table[below(int(N))];
  }
};

// What the options of a game make of the limits, as the game reads them (first word counts).
struct game_setup {
  std::vector<std::string> words;
  int16_t width = 6;
  int16_t period = 0;
  bool limit_orders = false;
  int32_t max_loss = -500000, target = 1000000;
  std::string out_dir;
  bool viewer = false;
  std::string keys;
  bool long_run = false; // the keys end with enough steps for the last bar
};

int16_t low16(long v) { return int16_t(uint16_t(uint32_t(v))); }

// The settings the game makes of its words: the first occurrence of an option counts.
void read_setup(game_setup *g) {
  bool seen_g = false, seen_l = false, seen_t = false, seen_period = false;
  for (const std::string &w : g->words) {
    char letter = char(std::toupper((unsigned char)w[1]));
    long v = std::strtol(w.c_str() + 2, nullptr, 10);
    if (w[0] == '$') g->out_dir = w.substr(1);
    if (w[0] == '#') g->viewer = true;
    if (w[0] != '-' && w[0] != '/') continue;
    if (letter == 'P') g->limit_orders = true;
    if (letter == 'G' && !seen_g) g->width = low16(v), seen_g = true;
    if ((letter == 'W' || letter == 'M') && !seen_period)
      g->period = letter == 'W' ? 1 : 2, seen_period = true;
    if (letter == 'L' && !seen_l) g->max_loss = int32_t(int16_t(-low16(v))) * 10000, seen_l = true;
    if (letter == 'T' && !seen_t) g->target = int32_t(low16(v)) * 10000, seen_t = true;
  }
}

// Options in random order, some given twice.
void make_options(dice &d, game_setup *g) {
  std::vector<std::string> w;
  int rounds = 1 + d.below(3);
  for (int round = 0; round < rounds; round++) {
    if (d.chance(round == 0 ? 70 : 20)) {
      static const int WIDTHS[] = {1, 2, 3, 4, 5, 6, 6, 6, 7, 8, 9, 10, 12, 15, 20};
      int v = d.chance(4) ? (d.chance(50) ? 0 : -5) : d.pick(WIDTHS);
      w.push_back("-G" + std::to_string(v));
    }
    if (d.chance(round == 0 ? 45 : 15)) {
      bool weekly = d.chance(50);
      w.push_back(weekly ? (d.chance(50) ? "-W" : "/w") : (d.chance(50) ? "-M" : "-m"));
    }
    if (d.chance(round == 0 ? 40 : 10)) w.push_back("-P");
    if (d.chance(round == 0 ? 20 : 5)) w.push_back(d.chance(50) ? "-K" : "-kxyz");
    if (d.chance(round == 0 ? 40 : 10)) {
      static const int LOSSES[] = {0, 1, 5, 20, 50, 300, 32767, -5};
      w.push_back("-L" + std::to_string(d.pick(LOSSES)));
    }
    if (d.chance(round == 0 ? 40 : 10)) {
      static const int TARGETS[] = {0, 1, 3, 10, 100, 1000, 32767, -2};
      w.push_back("-T" + std::to_string(d.pick(TARGETS)));
    }
    if (d.chance(round == 0 ? 40 : 10)) {
      static const int FUNDS[] = {1, 10, 50, 100, 500, 3000, 32767, 40000, -100};
      w.push_back("-S" + std::to_string(d.pick(FUNDS)));
    }
    if (d.chance(round == 0 ? 30 : 10)) {
      static const int TERMS[] = {0, 1, 5, 30, 120, 32767, -1};
      w.push_back("-D" + std::to_string(d.pick(TERMS)));
    }
    for (const char *letter : {"-A", "-R"}) {
      if (!d.chance(round == 0 ? 45 : 10)) continue;
      static const char *const VALUES[] = {"1",  "2",   "3", "5",  "9", "20", "25",
                                           "75", "200", "0", "-5", "x", ""};
      // periods longer than the history are rare: an RCI of 1000 bars is slow to draw
      static const char *const LONG_VALUES[] = {"1000", "5000", "32767"};
      std::string list = letter;
      int n = d.below(7);
      for (int i = 0; i < n; i++)
        list += (i ? "," : "") + std::string(d.chance(4) ? d.pick(LONG_VALUES) : d.pick(VALUES));
      w.push_back(list);
    }
    if (d.chance(round == 0 ? 15 : 5)) w.push_back("-N" + std::to_string(d.below(200) - 50));
  }
  if (d.chance(15)) w.push_back("$out/");
  if (d.chance(10)) w.push_back("#cat");
  for (size_t i = w.size(); i > 1; i--) std::swap(w[i - 1], w[size_t(d.below(int(i)))]);
  g->words = w;
  read_setup(g);
}

// A line typed at the limit prompt: price, separators, count, and some nonsense.
std::string limit_text(dice &d) {
  static const char *const PIECES[] = {"0",
                                       "5",
                                       "12",
                                       "99",
                                       "350",
                                       "480",
                                       "520",
                                       "1000",
                                       "1500",
                                       "3",
                                       "10",
                                       "999",
                                       " ",
                                       ",",
                                       ".",
                                       "/",
                                       "-",
                                       "  ",
                                       "abc",
                                       "x",
                                       "99999999999",
                                       "2147483648",
                                       "\xE5\x86\x86" /* UTF-8 of a yen kanji */,
                                       "\xEF\xBC\x91\xEF\xBC\x92" /* full-width 12 */};
  std::string t;
  int n = d.below(6);
  if (d.chance(5)) n = 20; // longer than the line holds
  for (int i = 0; i < n; i++) t += d.pick(PIECES);
  return t;
}

// A long run has no ESC before its steps to the last bar and limits it cannot reach, so it
// can only end on the last bar.
void make_keys(dice &d, game_setup *g) {
  g->long_run = d.chance(18);
  if (g->long_run) {
    g->words.insert(g->words.begin(), {"-L32767", "-T32767"});
    // mostly weekly or monthly: a daily history of 5000 bars takes long to step through
    bool daily = d.chance(15) && long_soak();
    if (!daily) g->words.insert(g->words.begin(), d.chance(50) ? "-W" : "-M");
    read_setup(g);
  }
  std::string k;
  int tokens = 3 + d.below(70);
  int shots = 0, texts = 0;
  for (int i = 0; i < tokens; i++) {
    int roll = d.below(100);
    if (roll < 38) {
      k += d.chance(50) ? "SPACE" : "RETURN";
      if (d.chance(70)) k += "*" + std::to_string(1 + d.below(d.chance(20) ? 120 : 25));
    } else if (roll < 56) {
      static const char *const ORDERS[] = {"k", "K", "b",  "B",   "u",      "U",
                                           "s", "S", "F9", "F10", "0xFFFE", "0xFFFF"};
      k += d.pick(ORDERS);
      if (g->limit_orders && d.chance(85)) {
        k += " \"" + limit_text(d) + "\"";
        k += d.chance(85) || g->long_run ? " RETURN" : " ESC";
      }
    } else if (roll < 68) {
      static const char *const LAYERS[] = {"F1", "F2", "F3", "F4", "F5"};
      k += d.pick(LAYERS);
    } else if (roll < 72) {
      k += "HELP";
    } else if (roll < 82) {
      char code[8];
      uint16_t c;
      do c = uint16_t(d.gen() & 0xFFFF);
      while (c == 0x001B);
      snprintf(code, sizeof code, "0x%04X", unsigned(c));
      k += code;
    } else if (roll < 90) {
      char c;
      do c = char(0x21 + d.below(0x7E - 0x21 + 1));
      while (c == '#' || c == '"');
      k += c;
    } else if (roll < 94) {
      static const char *const OTHERS[] = {"BS", "TAB", "F6", "F7", "F8"};
      k += d.pick(OTHERS);
    } else if (roll < 97) {
      k += "TEXT=t" + std::to_string(texts++) + ".txt";
    } else {
      k += "SHOT=s" + std::to_string(shots++) + ".png";
    }
    k += i % 12 == 11 ? "\n" : " ";
  }
  // RETURN also ends a limit line still being typed; the buy leaves a unit to value at the end
  if (g->long_run) k += " 0xFFFF RETURN*6000";
  k += " TEXT=end.txt SHOT=end.png";
  if (d.chance(30) && !g->long_run) k += " ESC";
  k += "\n";
  g->keys = k;
}

// One row of the log, as read back.
struct log_row {
  std::string buy_mark, sell_mark;
  long buy_date, buy_price, buy_amount, sell_date, sell_price, sell_amount, profit;
  int days;
};

const std::string MARK_OPEN = "\x8C\x9A", MARK_CLOSE = "\x97\x8E", MARK_END = "\x95\x5D";

bool parse_side(const std::string &part, std::string *mark, long *day, long *price, long *amount) {
  if (part.size() < 3) return false;
  *mark = part.substr(0, 2);
  char tail;
  return sscanf(part.c_str() + 2, " %ld %ld %ld %c", day, price, amount, &tail) == 3;
}

bool parse_row(const std::string &line, log_row *r) {
  size_t a = line.find(" | "), b = line.rfind(" | ");
  if (a == std::string::npos || a == b) return false;
  char tail;
  return parse_side(line.substr(0, a), &r->buy_mark, &r->buy_date, &r->buy_price, &r->buy_amount) &&
         parse_side(line.substr(a + 3, b - a - 3), &r->sell_mark, &r->sell_date, &r->sell_price,
                    &r->sell_amount) &&
         sscanf(line.c_str() + b + 3, " %ld %d %c", &r->profit, &r->days, &tail) == 2;
}

struct tally {
  int played = 0, refused = 0, finished = 0, bankrupt = 0, congratulated = 0, with_units = 0, valued = 0;
  long last_valued = 0; // the date of the units valued at the end of the last game, or 0
};

// The whole log of one game: one block, read line by line.
void check_log(const game_setup &g, const std::string &log, tally *t) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  t->last_valued = 0;
  ASSERT_GE(lines.size(), 7u) << log;
  EXPECT_EQ(lines[0], "");
  long code = 0;
  ASSERT_EQ(sscanf(lines[1].c_str(), "[%ld] ", &code), 1) << lines[1];
  EXPECT_TRUE(code >= 5401 && code <= 5406) << code;
  EXPECT_EQ(lines[1].size(), std::string("[5401] ").size() + 12) << "the name fills 12 columns";
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "   買日付   株価   約定値 |    売日付   株価   約定値 |     損益 日数");
  EXPECT_EQ(lines[4], "==========================+===========================+==============");

  size_t i = 5;
  std::vector<log_row> rows;
  for (; i < lines.size() && !lines[i].empty(); i++) {
    log_row r;
    ASSERT_TRUE(parse_row(lines[i], &r)) << "row: " << lines[i];
    rows.push_back(r);
  }
  ASSERT_LE(rows.size(), size_t(MAXTRADE));
  int64_t sum = 0;
  bool valued_seen = false;
  long last_open = 0, end_date = 0, end_price = 0;
  for (size_t k = 0; k < rows.size(); k++) {
    const log_row &r = rows[k];
    SCOPED_TRACE(lines[5 + k]);
    bool long_unit = r.buy_mark == MARK_OPEN;
    bool short_unit = r.sell_mark == MARK_OPEN;
    ASSERT_TRUE(long_unit != short_unit) << "one side opens the unit";
    const std::string &closing = long_unit ? r.sell_mark : r.buy_mark;
    ASSERT_TRUE(closing == MARK_CLOSE || closing == MARK_END) << "every unit is closed";
    long opened = long_unit ? r.buy_date : r.sell_date, closed = long_unit ? r.sell_date : r.buy_date;
    // a unit opened on the next bar just before the end is valued at the last bar on the
    // chart, a day earlier (as the game always did): only such a unit may close before it opens
    if (closing == MARK_CLOSE) {
      EXPECT_LE(opened, closed);
    }
    EXPECT_GE(opened, last_open) << "units are booked in the order of time";
    last_open = opened;
    EXPECT_GT(r.buy_price, 0);
    EXPECT_GT(r.sell_price, 0);
    EXPECT_EQ(r.buy_amount, trade_amount(int32_t(r.buy_price), 1));
    EXPECT_EQ(r.sell_amount, trade_amount(int32_t(r.sell_price), 2));
    EXPECT_EQ(r.profit, clamp32(int64_t(r.sell_amount) - r.buy_amount));
    EXPECT_EQ(r.days, count_days(int32_t(opened), int32_t(closed)));
    // the units still open at the end are the last ones, closed together at the last close
    if (closing == MARK_END) {
      if (!valued_seen) end_date = closed, end_price = long_unit ? r.sell_price : r.buy_price;
      valued_seen = true;
      EXPECT_EQ(closed, end_date);
      EXPECT_EQ(long_unit ? r.sell_price : r.buy_price, end_price);
      EXPECT_EQ(long_unit, rows.back().buy_mark == MARK_OPEN) << "the open units all face one way";
    } else {
      EXPECT_FALSE(valued_seen) << "a unit closed by an order after one left open";
    }
    sum += r.profit;
  }
  // every order filled on a bar up to the next one after the end, which all share
  long next_bar = 0;
  for (const log_row &r : rows) next_bar = std::max({next_bar, r.buy_date, r.sell_date});
  for (const log_row &r : rows) {
    if (!valued_seen) break;
    EXPECT_TRUE(r.buy_date <= end_date || r.buy_date == next_bar) << r.buy_date;
    EXPECT_TRUE(r.sell_date <= end_date || r.sell_date == next_bar) << r.sell_date;
  }
  // the total line is the sum of the rows; the verdict takes it held at 32 bits
  int32_t total = clamp32(sum);
  ASSERT_LT(i + 1, lines.size()) << log;
  EXPECT_EQ(lines[i], "");
  char total_line[64];
  snprintf(total_line, sizeof total_line, "合計損益 = %12s", money_text(sum));
  EXPECT_EQ(lines[i + 1], total_line);
  i += 2;
  std::vector<std::string> verdict(lines.begin() + long(i), lines.end());
  std::vector<std::string> expected;
  if (total < g.max_loss)
    expected = {"", "！！！破産！！！"}, t->bankrupt++;
  else if (total > g.target)
    expected = {"", "おめでとう！！！"}, t->congratulated++;
  EXPECT_EQ(verdict, expected) << "total " << total << ", limits " << g.max_loss << " " << g.target;
  if (!rows.empty()) t->with_units++;
  if (valued_seen) t->valued++;
  t->last_valued = valued_seen ? end_date : 0;
}

class Soak : public ::testing::TestWithParam<int> {
protected:
  static std::string base, rdd;
  static bool keep;
  static void SetUpTestSuite() {
    const char *k = std::getenv("TRAVEKON_SOAK_KEEP");
    keep = k && *k;
    base = keep ? std::string(k) : fixture::make_temp_dir("soak");
    mkdir(base.c_str(), 0777);
    fixture::run_result r = fixture::run_dpac(base, "sample sample");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // every game reads the one sample through paths of its own RDD.CFG
    std::istringstream list(fixture::read_bytes(base + "/sample/RDD.CFG"));
    for (std::string w; list >> w;) rdd += "../sample/" + w + "\n";
  }
};
std::string Soak::base, Soak::rdd;
bool Soak::keep;

TEST_P(Soak, RandomGamesEndCleanlyWithAWellFormedLog) {
  int games = DEFAULT_GAMES;
  if (const char *n = std::getenv("TRAVEKON_SOAK_GAMES")) games = std::max(1, std::atoi(n));
  tally t;
  for (int seed = 1 + GetParam(); seed <= games; seed += SHARDS) {
    dice d(uint32_t(seed) * 2654435761u);
    game_setup g;
    make_options(d, &g);
    make_keys(d, &g);
    long clock = long(d.gen() % 100000u);
    std::string dir = base + "/g" + std::to_string(seed);
    std::filesystem::remove_all(dir);
    mkdir(dir.c_str(), 0777);
    if (!g.out_dir.empty()) mkdir((dir + "/" + g.out_dir).c_str(), 0777);
    fixture::write_text(dir + "/RDD.CFG", rdd);
    fixture::write_text(dir + "/game.keys", g.keys);
    std::string opts;
    for (const std::string &w : g.words) opts += " " + fixture::shell_quote(w);
    std::string args = "--headless --clock=" + std::to_string(clock) + " --keys=game.keys" + opts;
    fixture::write_text(dir + "/args", args + "\n");
    SCOPED_TRACE("seed " + std::to_string(seed) + ": travekon " + args + "\nkeys: " + g.keys);

    fixture::run_result r = fixture::run_game(dir, args + " 2>stderr.txt");
    std::string err = fixture::read_bytes(dir + "/stderr.txt");
    EXPECT_EQ(err, "") << "standard error";
    t.played++;

    // a width of 0 or less, or monthly bars too few for the chart window, are refused
    int need = g.width > 0 ? 100 + 880 / g.width + 1 : 0;
    bool refuse = g.width <= 0 || (g.period == 2 && need > 249);
    std::string log_dir = dir + "/" + g.out_dir;
    std::vector<std::string> logs;
    for (int code = 5401; code <= 5406; code++)
      if (exists(log_dir + std::to_string(code))) logs.push_back(log_dir + std::to_string(code));
    if (refuse) {
      t.refused++;
      EXPECT_EQ(r.exit_code, 1) << r.out;
      EXPECT_NE(r.out.find("error : "), std::string::npos) << r.out;
      EXPECT_TRUE(logs.empty());
      continue;
    }
    EXPECT_EQ(r.exit_code, 0) << r.out;
    ASSERT_EQ(logs.size(), 1u) << "one trade log";
    std::string log = fixture::read_bytes(logs[0]);
    {
      SCOPED_TRACE("log " + logs[0]);
      check_log(g, log, &t);
    }
    // the log is shown at the end, by TYPE on the terminal or by the viewer
    std::string shown = g.viewer ? log : sjis_to_utf8(log);
    EXPECT_NE(r.out.find(shown), std::string::npos) << "the log is shown at the end";
    // a long run ends on the last bar: units still open are valued at its close
    if (g.long_run && t.last_valued != 0) {
      std::string bars = fixture::run_game(dir, "--print-bars --clock=" + std::to_string(clock) + opts).out;
      size_t last = bars.rfind('\n', bars.size() - 2);
      ASSERT_NE(last, std::string::npos);
      EXPECT_EQ(t.last_valued, std::atol(bars.c_str() + last + 1)) << "the date of the last bar";
      t.finished++;
    }
    if (HasFatalFailure() || (!keep && HasFailure())) return;
  }
  std::printf(
      "soak: %d games, %d refused, %d with units, %d with units open at the end, %d to the last bar, "
      "%d bankrupt, %d congratulated\n",
      t.played, t.refused, t.with_units, t.valued, t.finished, t.bankrupt, t.congratulated);
  // the soak only means something if its games reach the ends a player reaches
  EXPECT_GT(t.with_units, t.played / 4);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Soak, ::testing::Range(0, SHARDS));

} // namespace
