// history.csv: where it is, appending a line, reading it back with its damaged lines.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cstdlib>
#include <string>

#include "game/game.h"
#include "support/fixture.h"

namespace {

std::string utf8(const char8_t *text) { return reinterpret_cast<const char *>(text); }

const std::string HEADER = std::string(HISTORY_HEADER) + "\n";

// A line of the history as a game writes it.
std::string game_line(const std::string &finished, int code, const std::string &period, long total,
                      const std::string &end = "esc") {
  return finished + "," + "100," + std::to_string(code) + "," + utf8(u8"見本製鋼") + "," + period +
         ",6,1990-01-04,1990-03-07,8,4,2,2," + std::to_string(total) + ",0,0,0," + end + ",-W\n";
}

struct env_guard {
  std::string name;
  std::string old;
  bool had;
  env_guard(const char *n, const char *value) : name(n) {
    const char *v = getenv(n);
    had = v != nullptr;
    if (had) old = v;
    if (value)
      setenv(n, value, 1);
    else
      unsetenv(n);
  }
  ~env_guard() {
    if (had)
      setenv(name.c_str(), old.c_str(), 1);
    else
      unsetenv(name.c_str());
  }
};

TEST(HistoryFile, TheDataFolder) {
  {
    env_guard x("XDG_DATA_HOME", "/data/home"), h("HOME", "/home/p");
    EXPECT_EQ(history_folder(), "/data/home/travekon/");
    EXPECT_EQ(history_path(), "/data/home/travekon/history.csv");
  }
  for (const char *xdg : {(const char *)nullptr, "", "relative/dir"}) { // only an absolute one counts
    env_guard x("XDG_DATA_HOME", xdg), h("HOME", "/home/p");
    EXPECT_EQ(history_folder(), "/home/p/.local/share/travekon/") << (xdg ? xdg : "unset");
  }
  env_guard x("XDG_DATA_HOME", nullptr), h("HOME", nullptr);
  EXPECT_EQ(history_path(), "");
  std::string why;
  EXPECT_FALSE(append_history("", "x\n", &why));
  EXPECT_NE(why.find("XDG_DATA_HOME"), std::string::npos) << why;
}

TEST(HistoryFile, AppendsALineAndTheHeaderOnlyOnce) {
  std::string dir = fixture::make_temp_dir("history");
  std::string path = dir + "/deep/er/travekon/history.csv"; // the folders are made on the way
  std::string a = game_line("A", 5401, "daily", 100), b = game_line("B", 5402, "weekly", -50);
  std::string why;
  ASSERT_TRUE(append_history(path, a, &why)) << why;
  ASSERT_TRUE(append_history(path, b, &why)) << why;
  EXPECT_EQ(fixture::read_bytes(path), HEADER + a + b);
  struct stat st;
  ASSERT_EQ(stat((dir + "/deep").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "a data folder made for the player alone";

  // an empty file gets the header; a last line cut short stays a line of its own
  std::string empty = dir + "/empty.csv", cut = dir + "/cut.csv";
  fixture::write_text(empty, "");
  fixture::write_text(cut, HEADER + "2024-01-01T00:00:00+00:00,1,54");
  ASSERT_TRUE(append_history(empty, a, &why)) << why;
  ASSERT_TRUE(append_history(cut, a, &why)) << why;
  EXPECT_EQ(fixture::read_bytes(empty), HEADER + a);
  EXPECT_EQ(fixture::read_bytes(cut), HEADER + "2024-01-01T00:00:00+00:00,1,54\n" + a);
  history_book h = read_history(cut);
  EXPECT_EQ(h.games.size(), 1u);
  EXPECT_EQ(h.skipped, 1);
}

// What a game writes, it reads back: names and options with commas, quotes and blanks.
TEST(HistoryFile, ALineReadsBackAsItWasWritten) {
  history_entry e{"2024-05-01T12:34:56+09:00",
                  -7,
                  5401,
                  utf8(u8"見本製鋼"),
                  "weekly",
                  6,
                  "1990-01-04",
                  "1990-03-07",
                  8,
                  4,
                  2,
                  2,
                  -1234567,
                  89,
                  -100,
                  4321,
                  "target",
                  "-W"};
  const std::string texts[] = {"", "a,b", "say \"hi\"", "\"", ",", " blanks kept ", "\"\",\"\""};
  for (const std::string &text : texts) {
    history_entry w = e;
    w.name = text;
    w.options = text;
    std::string line = history_line(w);
    ASSERT_EQ(line.back(), '\n');
    history_entry r;
    ASSERT_TRUE(parse_history_line(line.substr(0, line.size() - 1), &r)) << line;
    EXPECT_EQ(r.name, text) << line;
    EXPECT_EQ(r.options, text) << line;
    EXPECT_EQ(history_line(r), line);
  }
}

TEST(HistoryFile, AFolderOrFileThatCannotBeWritten) {
  std::string dir = fixture::make_temp_dir("history-no");
  fixture::write_text(dir + "/file", "not a folder");
  mkdir((dir + "/history.csv").c_str(), 0755);
  std::string why;
  EXPECT_FALSE(append_history(dir + "/file/travekon/history.csv", "x\n", &why));
  EXPECT_EQ(why.rfind("can't make " + dir + "/file/travekon: ", 0), 0u) << why;
  EXPECT_FALSE(append_history(dir + "/history.csv", "x\n", &why));
  EXPECT_EQ(why.rfind("can't open " + dir + "/history.csv: ", 0), 0u) << why;
  EXPECT_EQ(fixture::read_bytes(dir + "/file"), "not a folder");
}

// A file that cannot grow (a full disk, ulimit -f): a whole line or nothing, and the warning
// gives the true reason.
TEST(HistoryFile, ALineThatDoesNotFitIsTakenBackWhole) {
  std::string dir = fixture::make_temp_dir("history-full");
  std::string path = dir + "/history.csv";
  std::string before = HEADER + game_line("A", 5401, "daily", 100), line = game_line("B", 5402, "daily", 7);
  auto *old_handler = signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
  for (size_t room : {size_t(0), line.size() / 2, line.size() - 1}) {
    SCOPED_TRACE(room);
    fixture::write_text(path, before);
    rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit limit = old_limit;
    limit.rlim_cur = before.size() + room;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string why;
    bool kept = append_history(path, line, &why);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    EXPECT_FALSE(kept);
    EXPECT_EQ(why, "can't write " + path + ": File too large");
    EXPECT_EQ(fixture::read_bytes(path), before);
  }
  signal(SIGXFSZ, old_handler);
}

TEST(HistoryFile, DamagedLinesAreSkippedAndCounted) {
  std::string dir = fixture::make_temp_dir("history-read");
  std::string good = game_line("2024-01-01T10:00:00+09:00", 5401, "daily", 1000);
  std::string text =
      HEADER + good + "\n"                                     // an empty line: nothing
      + game_line("B", 5402, "hourly", 5)                      // no such period
      + "2024-01-02T10:00:00+09:00,100,5401,x,daily,6\n"       // cut short
      + game_line("C", 5403, "weekly", 7).replace(0, 1, "\"C") // a quote that never closes
      + "\x01\xFF garbage\n" + HEADER                          // the header again: not a game
      + game_line("D", 5401, "monthly", -300).substr(0, game_line("D", 5401, "monthly", -300).size() - 1) +
      "\r\n"                                                                  // a DOS line end
      + "D,100,5401,n,daily,6,1990-01-04,1990-3-07,8,4,2,2,1,0,0,0,esc,\n"    // a bad date
      + "D,100,5401,n,daily,6,1990-01-04,1990-03-07,8,4,2,2,1e3,0,0,0,esc,\n" // a bad number
      + game_line("E", 5405, "weekly", 0)
            .replace(game_line("E", 5405, "weekly", 0).size() - 1, 1,
                     ",more,\"columns\"\n"); // later columns
  fixture::write_text(dir + "/history.csv", text);
  history_book h = read_history(dir + "/history.csv");
  EXPECT_TRUE(h.found);
  EXPECT_EQ(h.skipped, 6);
  ASSERT_EQ(h.games.size(), 3u);
  EXPECT_EQ(h.games[0].total, 1000);
  EXPECT_EQ(h.games[0].name, utf8(u8"見本製鋼"));
  EXPECT_EQ(h.games[1].period, "monthly");
  EXPECT_EQ(h.games[1].options, "-W");
  EXPECT_EQ(h.games[2].code, 5405);
  EXPECT_EQ(fixture::read_bytes(dir + "/history.csv"), text) << "never rewritten";

  history_tally all = tally_games(h, 0), one = tally_games(h, 5401), weekly = tally_games(h, 0, "weekly");
  EXPECT_EQ(all.games, 3);
  EXPECT_EQ(all.wins, 1); // a game of total 0 is no win
  EXPECT_EQ(all.total, 700);
  EXPECT_EQ(one.games, 2);
  EXPECT_EQ(one.total, 700);
  EXPECT_EQ(weekly.games, 1);
  EXPECT_FALSE(read_history(dir + "/none.csv").found);
}

} // namespace

// Data sets of one's own prices may give one code to different stocks: "this stock" is the code
// under the name the game shows.
TEST(HistoryFile, AStockIsItsCodeAndItsName) {
  std::string dir = fixture::make_temp_dir("history-names");
  std::string acme = game_line("A", 9001, "daily", 500), other = game_line("B", 9001, "daily", -200);
  other.replace(other.find(utf8(u8"見本製鋼")), utf8(u8"見本製鋼").size(), "KIWI");
  fixture::write_text(dir + "/history.csv", HEADER + acme + other + acme);
  history_book h = read_history(dir + "/history.csv");
  ASSERT_EQ(h.games.size(), 3u);
  const std::string steel = utf8(u8"見本製鋼"), kiwi = "KIWI", none = "ACME";
  struct row {
    const std::string *name;
    int games;
    int64_t total;
  };
  // the results screen's "this stock": the sums kept game by game, a stock by code and name
  history_sums sums = sum_history_lines(dir + "/history.csv");
  for (const row &r : {row{&steel, 2, 1000}, row{&kiwi, 1, -200}, row{&none, 0, 0}, row{nullptr, 3, 800}}) {
    history_tally t = r.name ? history_tally{0, 0, 0} : tally_games(h, 9001);
    if (r.name && sums.stocks.count({9001, *r.name})) t = sums.stocks.at({9001, *r.name});
    EXPECT_EQ(t.games, r.games) << (r.name ? *r.name : "any name");
    EXPECT_EQ(t.total, r.total) << (r.name ? *r.name : "any name");
  }
}

// The game's files a line at a time from any byte, each said whole or not, and words as blanks
// part them.
TEST(HistoryFile, LinesFromAnyByteAndTheWordsOfAText) {
  std::string dir = fixture::make_temp_dir("lines");
  fixture::write_text(dir + "/f", std::string("a\n\nb\r\nc\0d", 9));
  struct row {
    int64_t from;
    std::vector<std::string> lines; // "+" after a whole line
  };
  const row rows[] = {
      {0, {"a+", "+", "b\r+", std::string("c\0d", 3)}},
      {2, {"+", "b\r+", std::string("c\0d", 3)}},
      {6, {std::string("c\0d", 3)}},
      {9, {}},
      {100, {}},
  };
  for (const row &r : rows) {
    std::vector<std::string> got;
    EXPECT_TRUE(for_each_line(
        dir + "/f", [&](std::string &line, bool whole) { got.push_back(line + (whole ? "+" : "")); },
        r.from));
    EXPECT_EQ(got, r.lines) << "from " << r.from;
  }
  EXPECT_FALSE(
      for_each_line(dir + "/none", [](std::string &, bool) { ADD_FAILURE() << "a line of no file"; }));

  const std::pair<std::string, std::vector<std::string>> texts[] = {
      {" --daily=2024-05-01\t-W\n\n-A5,25  ", {"--daily=2024-05-01", "-W", "-A5,25"}},
      {"", {}},
      {"\v\f\r", {}},
      {"one", {"one"}},
  };
  for (const auto &[text, words] : texts) EXPECT_EQ(blank_words(text), words) << text;
}
