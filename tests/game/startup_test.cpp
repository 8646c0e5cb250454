// The start-up through the real binary: the screens as a terminal shows them (UTF-8), the
// program's own words, the stock choice for a given clock, and --print-bars.
#include "platform/platform.h"
#include "support/fixture.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

const std::string SETTINGS_HEAD = "\x1b[2JTRAVEKON.EXE Ver.1.2\n\n";
const std::string WAIT = "しばらくお待ち下さい。\n";
const std::string NO_LIST = "error : can't open RDD.CFG\n";

std::string settings_screen(const std::string &viewer, const std::string &out, const std::string &numbers) {
  return SETTINGS_HEAD + "RDD          : RDD.CFG\nVIWER        : " + viewer + "\nOUTPUT       : " + out +
         "\n\n" + numbers + "\n" + WAIT;
}

const std::string DEFAULT_NUMBERS =
    "loss data    : 50\nmax loss     : -500000\ntarget       : 1000000\n"
    "init fund    : 5000000\nmax term     : 120\n";

const std::string USAGE =
    "\x1b[2JTRAVEKON.EXE Ver.1.2\n\n"
    "usage : TR -[Gn,W,Am,Rm,Nn,Ln,Tn,Sn,Dn,K,P] #editor|viewer $output_directory\n"
    "      ( m = n1,n2,... )\n\n"
    "  -Gn > ローソク足幅\n"
    "  -W  > 週足表示\n"
    "  -Am > 株価移動平均日数\n"
    "  -Rm > ＲＣＩ日数\n"
    "  -Nn > 最大欠損データ数\n"
    "  -Ln > 最大損失額（万円）\n"
    "  -Tn > 目標利益（万円）\n"
    "  -Sn > 最大投資資金（万円）\n"
    "  -Dn > 投資期間（日）\n"
    "  -K  > 空売禁止\n"
    "  -P  > 指値注文許可\n\n"
    " #ed  > set viewer or editor\n"
    " $out > set output directory\n";

const std::string USAGE_EN =
    "\x1b[2JTRAVEKON.EXE Ver.1.2\n\n"
    "usage : TR -[Gn,W,Am,Rm,Nn,Ln,Tn,Sn,Dn,K,P] #editor|viewer $output_directory\n"
    "      ( m = n1,n2,... )\n\n"
    "  -Gn > candle width\n"
    "  -W  > weekly bars\n"
    "  -Am > moving average days\n"
    "  -Rm > RCI days\n"
    "  -Nn > max loss data\n"
    "  -Ln > max loss (10,000 yen)\n"
    "  -Tn > target profit (10,000 yen)\n"
    "  -Sn > max investment fund (10,000 yen)\n"
    "  -Dn > holding period (days)\n"
    "  -K  > no short selling\n"
    "  -P  > limit orders allowed\n\n"
    " #ed  > set viewer or editor\n"
    " $out > set output directory\n";

const std::string SETTINGS_EN = SETTINGS_HEAD +
                                "RDD          : RDD.CFG\nVIEWER       : \nOUTPUT       : \n\n" +
                                DEFAULT_NUMBERS + "\nPlease wait.\n";

// TRAVEKON_LANG for one run of the game; unset again after it.
struct language_env {
  explicit language_env(const char *value) {
    if (value) setenv("TRAVEKON_LANG", value, 1);
  }
  ~language_env() { unsetenv("TRAVEKON_LANG"); }
};

class Startup : public ::testing::Test {
protected:
  std::string dir;
  void SetUp() override { dir = fixture::make_temp_dir("startup"); }
  void TearDown() override { system(("rm -rf " + fixture::shell_quote(dir)).c_str()); }
  fixture::run_result game(const std::string &args, const std::string &input = "") {
    return fixture::run_game(dir, args, input);
  }
  // Stocks 5401..5406 over count market days, each with its own walk; short_code gets 150 only.
  void six_stocks(size_t count, int32_t short_code = 0) {
    std::vector<int32_t> days = fixture::market_days(950102, 991230);
    days.resize(count);
    std::vector<fixture::stock> stocks;
    for (int32_t c = 5401; c <= 5406; c++) {
      fixture::stock s = fixture::walk_stock(c, "S" + std::to_string(c), c == short_code ? 150 : count,
                                             static_cast<uint32_t>(c), 300 + 100 * (c - 5401));
      stocks.push_back(s);
    }
    fixture::write_dpac(dir + "/a.dpac", days, stocks);
    fixture::write_rdd_cfg(dir, {"a.dpac"});
  }
};

// The codes the game's generator draws after seeding with the clock's low 16 bits.
std::vector<int32_t> draws(int64_t clock, int n) {
  seed_random(static_cast<uint32_t>(clock & 0xFFFF));
  std::vector<int32_t> out;
  for (int i = 0; i < n; i++) out.push_back(5401 + random_number() * 6 / 32768);
  return out;
}

} // namespace

TEST_F(Startup, SettingsScreenWithNoArguments) {
  fixture::run_result r = game("--headless");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, settings_screen("", "", DEFAULT_NUMBERS) + NO_LIST);
}

TEST_F(Startup, SettingsScreenShowsTheOptions) {
  struct row {
    const char *args;
    const char *viewer, *out, *numbers;
  };
  // clang-format off
  const row rows[] = {
      {"-L30 -S300 -T50", "", "",
       "loss data    : 50\nmax loss     : -300000\ntarget       : 500000\ninit fund    : 3000000\nmax term     : 120\n"},
      {"-n7 /d30 '#less' '$logs/' -S40000", "less", "logs/",
       "loss data    : 7\nmax loss     : -500000\ntarget       : 1000000\ninit fund    : -255360000\nmax term     : 30\n"},
      {"-? /? -x", "", "", DEFAULT_NUMBERS.c_str()},
  };
  // clang-format on
  for (const row &r : rows) {
    fixture::run_result res = game(std::string("--headless ") + r.args);
    EXPECT_EQ(res.exit_code, 1) << r.args;
    EXPECT_EQ(res.out, settings_screen(r.viewer, r.out, r.numbers) + NO_LIST) << r.args;
  }
}

TEST_F(Startup, UsageText) {
  for (const char *args : {"'?'", "-G4 '?x' -W", "'#vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv' '?'",
                           "'?' '$dddddddddddddddddddddddddddddddddddddddd'"}) {
    fixture::run_result r = game(args);
    EXPECT_EQ(r.exit_code, 0) << args;
    EXPECT_EQ(r.out, USAGE) << args;
  }
}

// --lang= or TRAVEKON_LANG chooses the language of the texts, the word over the variable; a
// language the game has not is refused, saying which it has.
TEST_F(Startup, TheLanguageOfTheTexts) {
  struct row {
    const char *env, *args;
    int exit_code;
    std::string out;
  };
  const std::string ja = settings_screen("", "", DEFAULT_NUMBERS) + NO_LIST, en = SETTINGS_EN + NO_LIST;
  // clang-format off
  const row rows[] = {
      {nullptr, "--headless", 1, ja},
      {"", "--headless", 1, ja}, // an empty variable is none
      {nullptr, "--headless --lang=ja", 1, ja},
      {nullptr, "--headless --lang=en", 1, en},
      {"en", "--headless", 1, en},
      {"ja", "--headless --lang=en", 1, en},
      {"en", "--headless --lang=ja", 1, ja},
      {"fr", "--headless --lang=ja", 1, ja}, // the word wins: the variable is not looked at
      {nullptr, "--lang=en '?'", 0, USAGE_EN},
      {"en", "-G4 '?'", 0, USAGE_EN},
      {nullptr, "--headless --lang=fr", 1, "error : --lang= takes ja or en (--lang=fr)\n"},
      {nullptr, "--headless --lang=EN", 1, "error : --lang= takes ja or en (--lang=EN)\n"},
      {nullptr, "--headless --lang=", 1, "error : unknown or incomplete word --lang=\n"},
      {"fr", "--headless", 1, "error : TRAVEKON_LANG takes ja or en (TRAVEKON_LANG=fr)\n"},
      {"en_US.UTF-8", "--help", 1, "error : TRAVEKON_LANG takes ja or en (TRAVEKON_LANG=en_US.UTF-8)\n"},
  };
  // clang-format on
  for (const row &r : rows) {
    SCOPED_TRACE(std::string(r.env ? r.env : "(unset)") + " " + r.args);
    language_env env(r.env);
    fixture::run_result res = game(r.args);
    EXPECT_EQ(res.exit_code, r.exit_code);
    EXPECT_EQ(res.out, r.out);
  }
}

// --help in English is English on every line (a manual page is made of it); it names --lang.
TEST_F(Startup, HelpInEnglish) {
  for (const char *env : {static_cast<const char *>(nullptr), "en"}) {
    language_env lang(env);
    fixture::run_result r = game(env ? "--help" : "--help --lang=en");
    EXPECT_EQ(r.exit_code, 0);
    ASSERT_EQ(r.out.substr(0, USAGE_EN.size()), USAGE_EN);
    EXPECT_NE(r.out.find("  --lang=LANG"), std::string::npos);
    for (unsigned char c : r.out) ASSERT_LT(c, 0x80) << r.out;
  }
}

TEST_F(Startup, HelpAndVersion) {
  fixture::run_result r = game("--help");
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_EQ(r.out.substr(0, USAGE.size()), USAGE);
  for (const char *word : {"--headless", "--keys=FILE", "--record=FILE", "--clock=N", "--print-bars",
                           "--version", "RETURN or SPACE", "ESC", "0x1C0D", "0x3F00"})
    EXPECT_NE(r.out.find(word, USAGE.size()), std::string::npos) << word;
  // the game's banner as it was, then this program's own version, major.minor.patch
  EXPECT_TRUE(std::regex_match(TRAVEKON_VERSION, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) << TRAVEKON_VERSION;
  const std::string version = std::string("TRAVEKON.EXE Ver.1.2\ntravekon ") + TRAVEKON_VERSION + "\n";
  r = game("--version -G0");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, version);
  // of the two, the first on the line counts
  r = game("--version --help");
  EXPECT_EQ(r.out, version);
  r = game("--help --version");
  EXPECT_EQ(r.out.substr(0, USAGE.size()), USAGE);
  EXPECT_NE(r.out.find("--print-bars", USAGE.size()), std::string::npos);
}

// Blanks and line breaks as single blanks, and the README's code marks dropped.
std::string plain_words(const std::string &s) {
  std::string out;
  for (char c : s) {
    if (c == '`') continue;
    if (c == ' ' || c == '\n') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The README's section that starts at the heading, up to the next heading of its level.
std::string readme_section(const std::string &readme, const std::string &heading) {
  size_t at = readme.find("\n" + heading + "\n");
  if (at == std::string::npos) return "";
  size_t end = readme.find("\n## ", at + 1);
  return readme.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Every "--" word is told in the same words by --help and by the README's table of words, and
// --help's key map gives every key code of the README's window keys.
TEST_F(Startup, HelpAndReadmeTellTheSameWords) {
  const char *source = getenv("SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::string readme = fixture::read_bytes(std::string(source) + "/README.md");
  std::map<std::string, std::string> in_readme, in_help;
  std::istringstream rows(readme_section(readme, "## Command line"));
  std::string line;
  while (std::getline(rows, line)) {
    // | `--word` | effect |
    size_t word_end = line.find("` | ");
    if (line.rfind("| `--", 0) != 0 || word_end == std::string::npos || line.size() < 2 ||
        line.compare(line.size() - 2, 2, " |") != 0)
      continue;
    in_readme[line.substr(3, word_end - 3)] =
        plain_words(line.substr(word_end + 4, line.size() - word_end - 6));
  }
  fixture::run_result r = game("--help");
  ASSERT_EQ(r.exit_code, 0);
  std::istringstream help(r.out.substr(USAGE.size()));
  std::string word;
  while (std::getline(help, line)) {
    if (line.rfind("  --", 0) == 0) {
      size_t end = line.find(' ', 2);
      word = line.substr(2, end - 2);
      in_help[word] = plain_words(end == std::string::npos ? "" : line.substr(end));
    } else if (!word.empty() && line.rfind("                ", 0) == 0) {
      in_help[word] = plain_words(in_help[word] + " " + line);
    } else {
      word.clear();
    }
  }
  EXPECT_FALSE(in_readme.empty());
  EXPECT_EQ(in_help, in_readme);

  std::string keys = readme_section(readme, "## Keys of the window");
  ASSERT_FALSE(keys.empty());
  int codes = 0;
  for (size_t at = keys.find("0x"); at != std::string::npos; at = keys.find("0x", at + 2), codes++)
    EXPECT_NE(r.out.find(keys.substr(at, 6), USAGE.size()), std::string::npos) << keys.substr(at, 6);
  EXPECT_GE(codes, 8);
}

// The README's table of options gives each option with its line of the usage text, in
// Japanese and in English.
TEST_F(Startup, ReadmeOptionsCarryTheUsageTexts) {
  const char *source = getenv("SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::string options =
      readme_section(fixture::read_bytes(std::string(source) + "/README.md"), "## Command line");
  std::istringstream usage(USAGE), usage_en(USAGE_EN);
  std::string line, line_en;
  int seen = 0;
  while (std::getline(usage, line) && std::getline(usage_en, line_en)) {
    size_t mark = line.find(" > ");
    if (mark == std::string::npos) continue;
    std::string option = plain_words(line.substr(0, mark)), text = line.substr(mark + 3);
    std::string english = line_en.substr(mark + 3);
    EXPECT_NE(options.find("| `" + option + "` | " + text + " | " + english + " |"), std::string::npos)
        << line;
    seen++;
  }
  EXPECT_EQ(seen, 13);
}

TEST_F(Startup, ProgramWordsAreCheckedBeforeTheGame) {
  fixture::write_text(dir + "/bad.keys", "SPACE BOGUS RETURN\n");
  struct row {
    const char *args;
    const char *out;
  };
  // clang-format off
  const row rows[] = {
      {"--headless --keys=bad.keys", "error : BOGUS\n"},
      {"--headless --keys=none.keys", "error : can't open none.keys\n"},
      {"--headless --record=nodir/x.keys", "error : can't open nodir/x.keys\n"},
      {"--headless --clock=abc", "error : unknown or incomplete word --clock=abc\n"},
      {"--headless --keys=", "error : unknown or incomplete word --keys=\n"},
      {"--headles", "error : unknown or incomplete word --headles\n"},
      {"--headless --scale=0", "error : unknown or incomplete word --scale=0\n"},
      {"--headless --scale=17", "error : unknown or incomplete word --scale=17\n"},
      {"--headless --scale=2x", "error : unknown or incomplete word --scale=2x\n"},
      {"--headless --pace=", "error : unknown or incomplete word --pace=\n"},
      {"--headless --pace=60001", "error : unknown or incomplete word --pace=60001\n"},
      {"--headless --pace=-5", "error : unknown or incomplete word --pace=-5\n"},
  };
  // clang-format on
  for (const row &r : rows) {
    fixture::run_result res = game(r.args);
    EXPECT_EQ(res.exit_code, 1) << r.args;
    EXPECT_EQ(res.out, r.out) << r.args;
  }
}

// The stock for clock N is the generator's first draw after seeding with N's low 16 bits.
TEST_F(Startup, StockChoiceFollowsTheClock) {
  six_stocks(300);
  for (int64_t clock : {0LL, 1LL, 7LL, 1000LL, 40000LL, 65535LL, 65537LL, 1700000000LL}) {
    fixture::run_result r = game("--headless --print-bars --clock=" + std::to_string(clock));
    ASSERT_EQ(r.exit_code, 0) << clock;
    EXPECT_EQ(r.out.substr(0, 5), std::to_string(draws(clock, 1)[0]) + ",") << clock;
  }
}

// A stock too short for the chart is drawn past: the code played is the first drawn with enough.
TEST_F(Startup, ShortStockIsDrawnAgain) {
  int64_t clock = 0;
  while (draws(clock, 1)[0] != 5401) clock++;
  six_stocks(300, 5401);
  std::vector<int32_t> d = draws(clock, 50);
  int32_t expected = 0;
  for (int32_t c : d)
    if (c != 5401) {
      expected = c;
      break;
    }
  fixture::run_result r = game("--headless --print-bars --clock=" + std::to_string(clock));
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.substr(0, 5), std::to_string(expected) + ",");
}

// --codes=LIST draws index r x k / 32768 of its k codes, the game's own draw in shape, and
// --codes=all the same over every code of the data in ascending order; a short stock is drawn
// again. Over many clocks only the listed codes come, each of them.
TEST_F(Startup, CodesDrawOnlyTheListedStocks) {
  std::vector<int32_t> days = fixture::market_days(950102, 991230);
  days.resize(300);
  std::vector<fixture::stock> stocks;
  std::vector<int32_t> every;
  for (int32_t c : {5406, 5401, 1010, 1001, 1004, 1007, 1002}) { // not in code order in the file
    stocks.push_back(
        fixture::walk_stock(c, "S" + std::to_string(c), c == 1004 ? 150 : 300, static_cast<uint32_t>(c)));
    every.push_back(c);
  }
  std::sort(every.begin(), every.end());
  fixture::write_dpac(dir + "/a.dpac", days, stocks);
  fixture::write_rdd_cfg(dir, {"a.dpac"});
  struct row {
    const char *word;
    std::vector<int32_t> pool;
  };
  const row rows[] = {
      {"--codes=1004,5401,1010", {1004, 5401, 1010}},
      {"--codes=1007", {1007}},
      {"--codes=1002,,1002,5406", {1002, 1002, 5406}},
      {"--codes=all", every},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.word);
    std::set<int32_t> drawn;
    for (int64_t clock = 7; clock < 24 * 2731; clock += 2731) { // seeds spread over 16 bits
      seed_random(static_cast<uint32_t>(clock));
      int32_t expected;
      do {
        expected = r.pool[static_cast<size_t>(random_number() * static_cast<int64_t>(r.pool.size()) / 32768)];
      } while (expected == 1004); // 150 bars: too short for the chart
      fixture::run_result g =
          game(std::string("--headless --print-bars --clock=") + std::to_string(clock) + " " + r.word);
      ASSERT_EQ(g.exit_code, 0) << clock << g.out;
      int32_t code = std::stoi(g.out.substr(0, g.out.find(',')));
      EXPECT_EQ(code, expected) << clock;
      drawn.insert(code);
    }
    std::set<int32_t> playable(r.pool.begin(), r.pool.end());
    playable.erase(1004);
    EXPECT_EQ(drawn, playable) << "every playable code of the pool comes in 24 clocks";
  }
}

TEST_F(Startup, CodesWordsThatCannotBeRead) {
  const char *const bad = "error : --codes= takes codes 1..2559999 separated by commas, or all (";
  struct row {
    const char *args;
    std::string out;
  };
  const row rows[] = {
      {"--codes=x", std::string(bad) + "--codes=x)\n"},
      {"--codes=0", std::string(bad) + "--codes=0)\n"},
      {"--codes=2560000", std::string(bad) + "--codes=2560000)\n"},
      {"--codes=12,-5", std::string(bad) + "--codes=12,-5)\n"},
      {"--codes=ALL", std::string(bad) + "--codes=ALL)\n"},
      {"--codes=", "error : unknown or incomplete word --codes=\n"},
      {"--codes=,", "error : unknown or incomplete word --codes=,\n"},
  };
  for (const row &r : rows) {
    fixture::run_result res = game(std::string("--headless ") + r.args);
    EXPECT_EQ(res.exit_code, 1) << r.args;
    EXPECT_EQ(res.out, r.out) << r.args;
  }
}

TEST_F(Startup, PrintBarsIsTheWholeHistoryAsCsv) {
  std::vector<int32_t> days = fixture::market_days(950102, 991230);
  days.resize(260);
  std::vector<fixture::stock> stocks;
  for (int32_t c = 5401; c <= 5406; c++) {
    fixture::stock s{c, c == 5403 ? "\x8c\xa9\x96\x7b\x90\xbb\x8d\x7c" : "X", {}}; // Shift-JIS in the file
    for (size_t i = 0; i < days.size(); i++) {
      int32_t p = 100 + static_cast<int32_t>(i);
      s.days.push_back({p, p + 2, p - 1, p + 1, 10000 * (static_cast<int32_t>(i) + 1)});
    }
    stocks.push_back(s);
  }
  fixture::write_dpac(dir + "/a.dpac", days, stocks);
  fixture::write_rdd_cfg(dir, {"a.dpac"});
  int64_t clock = 0;
  while (draws(clock, 1)[0] != 5403) clock++;
  fixture::run_result r = game("--headless --print-bars --clock=" + std::to_string(clock));
  ASSERT_EQ(r.exit_code, 0);
  std::string want = "5403,見本製鋼\ndate,open,high,low,close,volume\n";
  for (size_t i = 0; i < days.size(); i++) {
    int32_t p = 100 + static_cast<int32_t>(i);
    want += std::to_string(days[i]) + "," + std::to_string(p) + "," + std::to_string(p + 2) + "," +
            std::to_string(p - 1) + "," + std::to_string(p + 1) + "," + std::to_string(i + 1) + "\n";
  }
  EXPECT_EQ(r.out, want);

  // weekly and monthly: 260 market days are 52 weeks (51 counted) and 12 months
  r = game("--headless --print-bars -W -G20 --clock=" + std::to_string(clock));
  ASSERT_EQ(r.exit_code, 1); // 51 bars are short of 100 + 880 / 20 + 1
  r = game("--headless --print-bars -M --clock=" + std::to_string(clock));
  EXPECT_EQ(r.exit_code, 1);
}
