// After the game, the real program on the sample data: the log's screen and the results screen
// take their keys from the script and print nothing; history.csv gets the game's line, or a
// warning when it cannot; --history reads it back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/png_read.h"
#include "game/game.h"
#include "support/fixture.h"

namespace {

const char *const GAME = "SPACE*2 k SPACE*4 u SPACE*3 s SPACE*2 ";

std::string utf8(const char8_t *text) { return reinterpret_cast<const char *>(text); }

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The sample data in a fresh directory.
std::string sample_dir(const std::string &tag) {
  std::string dir = fixture::make_temp_dir(tag);
  EXPECT_EQ(fixture::run_dpac(dir, "sample .").exit_code, 0);
  return dir;
}

// The game headless in dir with the keys, its data folder given; stderr into dir/err.txt.
fixture::run_result play(const std::string &dir, const std::string &data, const std::string &keys,
                         const std::string &words = "") {
  fixture::write_text(dir + "/game.keys", keys);
  return fixture::run_in(dir, "env",
                         "XDG_DATA_HOME=" + fixture::shell_quote(data) + " " +
                             fixture::shell_quote(fixture::game_bin()) + " --headless --clock=4321 " + words +
                             " --keys=game.keys 2> err.txt");
}

// Shift-JIS text as a terminal shows it: the right conversion, with the yen sign for 0x5C.
std::string terminal_text(const std::string &dir, const std::string &sjis) {
  fixture::write_text(dir + "/sjis.txt", sjis);
  return fixture::run_in(dir, "iconv", "-f SHIFT_JIS -t UTF-8 sjis.txt").out;
}

std::string the_log(const std::string &dir) {
  for (const char *code : {"5401", "5402", "5403", "5404", "5405", "5406"}) {
    std::string text = fixture::read_bytes(dir + "/" + code);
    if (!text.empty()) return text;
  }
  return "";
}

// The standard output and the log of a game stay as they were, whatever follows the end.
TEST(AfterTheGame, NothingOfItReachesStandardOutputOrTheLog) {
  struct run_case {
    const char *name, *keys, *words;
  } cases[] = {
      {"the script runs out", "ESC", ""},
      {"a key for each screen", "ESC RETURN x SPACE", "--record=rec.keys"},
      {"--no-results", "ESC RETURN RETURN", "--no-results"},
  };
  std::string first_out, first_log;
  for (const run_case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = sample_dir("after");
    fixture::run_result r = play(dir, dir + "/data", std::string(GAME) + c.keys, c.words);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(fixture::read_bytes(dir + "/err.txt"), "");
    std::string log = the_log(dir);
    ASSERT_FALSE(log.empty());
    if (first_out.empty()) {
      first_out = r.out, first_log = log;
      std::string shown = "\e[2J" + terminal_text(dir, log);
      ASSERT_GT(r.out.size(), shown.size());
      EXPECT_EQ(r.out.substr(r.out.size() - shown.size()), shown) << "the clear, then the log, last";
    }
    EXPECT_EQ(r.out, first_out);
    EXPECT_EQ(log, first_log);
    // the game goes into the history in every case
    std::vector<std::string> h = lines_of(fixture::read_bytes(dir + "/data/travekon/history.csv"));
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0], HISTORY_HEADER);
    history_entry e;
    ASSERT_TRUE(parse_history_line(h[1], &e)) << h[1];
    EXPECT_EQ(e.end, "esc");
    EXPECT_EQ(e.clock, 4321);
    EXPECT_EQ(e.steps, 11);
    EXPECT_NE(e.options.find("--clock=4321"), std::string::npos);
  }
  // --record writes the keys of the game: its last key is the ESC that ended it
  std::string dir = sample_dir("after-record");
  play(dir, dir + "/data", std::string(GAME) + "ESC RETURN x", "--record=rec.keys");
  std::vector<std::string> rec = lines_of(fixture::read_bytes(dir + "/rec.keys"));
  ASSERT_FALSE(rec.empty());
  EXPECT_EQ(rec.back(), "ESC");
}

// The log's screen shows what the terminal got, scrolled as a terminal scrolls; the results
// screen comes with the next key and names the stock; SHOT= and TEXT= reach both.
TEST(AfterTheGame, TheLogScreenThenTheResultsScreen) {
  std::string dir = sample_dir("after-screens");
  for (int game = 0; game < 3; game++) { // three blocks of the log: more than a screen
    fixture::run_result r = play(dir, dir + "/data",
                                 std::string(GAME) +
                                     "ESC TEXT=log.txt SHOT=log.png RETURN TEXT=results.txt "
                                     "SHOT=results.png RETURN TEXT=never.txt");
    ASSERT_EQ(r.exit_code, 0);
  }
  std::vector<std::string> log = lines_of(fixture::read_bytes(dir + "/log.txt"));
  ASSERT_EQ(log.size(), 25u);
  // the terminal's text, less what scrolled away: the log's last 24 lines and the empty row after it
  std::string typed = the_log(dir);
  std::vector<std::string> file = lines_of(terminal_text(dir, typed));
  ASSERT_GT(file.size(), 25u);
  for (int i = 0; i < 24; i++) {
    std::string want = file[file.size() - 24 + size_t(i)];
    while (!want.empty() && want.back() == ' ') want.pop_back();
    EXPECT_EQ(log[size_t(i)], want) << "row " << i + 1;
  }
  EXPECT_EQ(log[24], "");

  std::vector<std::string> results = lines_of(fixture::read_bytes(dir + "/results.txt"));
  ASSERT_EQ(results.size(), 25u);
  std::string head = typed.substr(typed.rfind("\n[") + 1, 6); // "[5403]"
  EXPECT_EQ(results[0].find(head), 2u) << results[0];
  EXPECT_NE(results[0].find(utf8(u8"日足")), std::string::npos);
  EXPECT_NE(results[20].find(utf8(u8"合計損益")), std::string::npos) << results[20];
  // the history's line: the three games of this stock, the only stock played
  EXPECT_EQ(results[24].find(utf8(u8"この銘柄 3回")), 2u) << results[24];
  EXPECT_NE(results[24].find(utf8(u8"全銘柄 3回")), std::string::npos) << results[24];
  EXPECT_FALSE(std::ifstream(dir + "/never.txt").good()) << "the second key ended the run";
  EXPECT_NE(fixture::read_bytes(dir + "/log.png"), fixture::read_bytes(dir + "/results.png"));
}

// A language chosen (--lang or TRAVEKON_LANG) adds to the log's screen and the results screen
// which key goes on; the terminal and the log are the same as without it, in Japanese.
TEST(AfterTheGame, TheScreensSayWhichKeyGoesOnWhenALanguageIsChosen) {
  struct row {
    const char *words;
    std::string log_hint, results_hint;
    bool japanese; // the terminal gets what it gets without a language
  } rows[] = {
      {"", "", "", true},
      {"--lang=ja", utf8(u8"何かキーを押すと成績を表示します。"),
       utf8(u8"Ｒで振り返り、他のキーで終了します。"), true},
      {"TRAVEKON_LANG=ja", utf8(u8"何かキーを押すと成績を表示します。"),
       utf8(u8"Ｒで振り返り、他のキーで終了します。"), true},
      {"--lang=en", "Hit any key for the results.", "R to review, any other key to close.", false},
  };
  std::string plain_out, plain_log;
  for (const row &r : rows) {
    SCOPED_TRACE(r.words);
    std::string dir = sample_dir("hints");
    std::string words = r.words, env;
    if (words.rfind("TRAVEKON_LANG=", 0) == 0) env = words + " ", words = "";
    fixture::write_text(dir + "/game.keys",
                        std::string(GAME) + "ESC TEXT=log.txt RETURN TEXT=results.txt RETURN");
    fixture::run_result out = fixture::run_in(dir, "env",
                                              env + "XDG_DATA_HOME=" + fixture::shell_quote(dir + "/data") +
                                                  " " + fixture::shell_quote(fixture::game_bin()) +
                                                  " --headless --clock=4321 " + words + " --keys=game.keys");
    ASSERT_EQ(out.exit_code, 0);
    std::vector<std::string> log = lines_of(fixture::read_bytes(dir + "/log.txt"));
    std::vector<std::string> results = lines_of(fixture::read_bytes(dir + "/results.txt"));
    ASSERT_EQ(results.size(), 25u);
    if (r.log_hint.empty()) {
      plain_out = out.out, plain_log = the_log(dir);
      EXPECT_EQ(results[8].find(utf8(u8"終了")), std::string::npos) << results[8];
    } else {
      // after the log, a row between
      size_t total = 0;
      while (total < log.size() && log[total].find("= ") == std::string::npos) total++;
      ASSERT_LT(total + 2, log.size());
      EXPECT_EQ(log[total + 1], "");
      EXPECT_EQ(log[total + 2], r.log_hint);
      // at the right of the row under the closes, ending at its 79th column
      EXPECT_EQ(results[8].substr(results[8].size() - r.results_hint.size()), r.results_hint) << results[8];
    }
    EXPECT_EQ(the_log(dir), plain_log) << "the log's file is the same in every language";
    if (r.japanese) {
      EXPECT_EQ(out.out, plain_out);
    }
  }
}

TEST(AfterTheGame, AHistoryThatCannotBeWrittenGetsOneWarning) {
  std::string ok = sample_dir("history-ok");
  fixture::run_result good = play(ok, ok + "/data", std::string(GAME) + "ESC");
  std::string dir = sample_dir("history-no");
  fixture::write_text(dir + "/data", "a file where the folder should be");
  fixture::run_result r = play(dir, dir + "/data", std::string(GAME) + "ESC RETURN TEXT=results.txt");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, good.out);
  EXPECT_EQ(the_log(dir), the_log(ok));
  std::vector<std::string> err = lines_of(fixture::read_bytes(dir + "/err.txt"));
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(
      err[0].rfind("warning : the game is not in the history: can't make " + dir + "/data/travekon: ", 0), 0u)
      << err[0];
  EXPECT_EQ(fixture::read_bytes(dir + "/data"), "a file where the folder should be");
  std::vector<std::string> results = lines_of(fixture::read_bytes(dir + "/results.txt"));
  ASSERT_EQ(results.size(), 25u);
  EXPECT_EQ(results[24], utf8(u8"  成績の記録 (history.csv) に書けませんでした。"));
}

TEST(AfterTheGame, HistoryShowsATableAndAPictureAndSkipsWhatItCannotRead) {
  std::string dir = sample_dir("history-show");
  for (int game = 0; game < 2; game++) play(dir, dir + "/data", std::string(GAME) + "ESC", "-W");
  play(dir, dir + "/data", std::string(GAME) + "ESC");
  std::string path = dir + "/data/travekon/history.csv";
  std::string text = fixture::read_bytes(path) + "2024-01-01T00:00:00+09:00,1,5401,damaged\n";
  fixture::write_text(path, text);

  fixture::write_text(dir + "/show.keys", "SHOT=history.png TEXT=history.txt RETURN");
  fixture::run_result r = fixture::run_in(dir, "env",
                                          "XDG_DATA_HOME=" + fixture::shell_quote(dir + "/data") + " " +
                                              fixture::shell_quote(fixture::game_bin()) +
                                              " --history --headless --keys=show.keys");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.rfind("history: " + path + "\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\nweekly          2 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\ndaily           1 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nall             3 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("the last 3 games\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n1 lines could not be read and were skipped\n"), std::string::npos) << r.out;
  EXPECT_EQ(fixture::read_bytes(path), text) << "read, never rewritten";
  std::vector<std::string> screen = lines_of(fixture::read_bytes(dir + "/history.txt"));
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(screen[0].find(utf8(u8"成績の記録  3回")), 2u) << screen[0];
  EXPECT_EQ(screen[22].find(utf8(u8"週足     2回")), 2u) << screen[22];
  EXPECT_EQ(screen[24].find(utf8(u8"読めない行 1")), 2u) << screen[24];
  // a bar for each game, red a gain and cyan a loss, in its third of the pane; the running sum
  history_book h = read_history(path);
  ASSERT_EQ(h.games.size(), 3u);
  screen_shot shot;
  ASSERT_TRUE(read_shot(dir + "/history.png", &shot));
  int running = 0;
  for (int i = 0; i < 3; i++) {
    int colour = h.games[size_t(i)].total >= 0 ? 4 : 3, other = 7 - colour, mine = 0, wrong = 0;
    for (int x = 56 + i * 575 / 3 + 2; x < 56 + (i + 1) * 575 / 3 - 2; x++)
      for (int y = 22; y <= 322; y++) mine += shot.at(x, y) == colour, wrong += shot.at(x, y) == other;
    EXPECT_GT(mine, 0) << "game " << i;
    EXPECT_EQ(wrong, 0) << "game " << i;
  }
  for (int y = 22; y <= 322; y++)
    for (int x = 56; x < 632; x++) running += shot.at(x, y) == 14;
  EXPECT_GT(running, 100);

  // in English, and with the key that closes it at the right of the bottom row
  fixture::run_result en = fixture::run_in(dir, "env",
                                           "XDG_DATA_HOME=" + fixture::shell_quote(dir + "/data") + " " +
                                               fixture::shell_quote(fixture::game_bin()) +
                                               " --history --headless --lang=en --keys=show.keys");
  EXPECT_EQ(en.out, r.out) << "the table is the same";
  screen = lines_of(fixture::read_bytes(dir + "/history.txt"));
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(screen[0].find("history  games 3  won "), 2u) << screen[0];
  EXPECT_EQ(screen[22].find("weekly  games     2  won "), 2u) << screen[22];
  EXPECT_EQ(screen[24],
            "  unreadable lines 1 (skipped)" + std::string(79 - 30 - 21, ' ') + "Hit any key to close.");

  // no history yet: the table says so and no picture waits for a key
  fixture::run_result none = fixture::run_in(dir, "env",
                                             "XDG_DATA_HOME=" + fixture::shell_quote(dir + "/nothing") + " " +
                                                 fixture::shell_quote(fixture::game_bin()) + " --history");
  EXPECT_EQ(none.exit_code, 0);
  EXPECT_EQ(none.out, "no games in the history yet (" + dir + "/nothing/travekon/history.csv)\n");
}

// Totals at the ends of the 64-bit range: their sums are held at the bounds, so the table, the
// picture and the results screen show them without a wrap (and, in the sanitizers' build,
// without a report); a figure beyond the range is an unreadable line.
TEST(AfterTheGame, HugeTotalsInTheHistoryAreHeldNeverWrapped) {
  std::string dir = sample_dir("history-huge");
  play(dir, dir + "/data", std::string(GAME) + "ESC");
  std::string path = dir + "/data/travekon/history.csv";
  std::vector<std::string> lines = lines_of(fixture::read_bytes(path));
  ASSERT_EQ(lines.size(), 2u);
  // the game's line with another total (the 13th column) and period (the 5th)
  auto with = [&](const std::string &total, const std::string &period) {
    std::vector<std::string> f;
    std::istringstream in(lines[1]);
    for (std::string x; std::getline(in, x, ',');) f.push_back(x);
    f[12] = total, f[4] = period;
    std::string line;
    for (size_t i = 0; i < f.size(); i++) line += (i ? "," : "") + f[i];
    return line + "\n";
  };
  const std::string max = "9223372036854775807", min = "-9223372036854775808";
  fixture::write_text(path, lines[0] + "\n" + with(max, "daily") + with(max, "daily") + with("5", "daily") +
                                with(min, "weekly") + with(min, "weekly") +
                                with("9223372036854775808", "daily") +
                                with("-9223372036854775809", "weekly"));
  fixture::write_text(dir + "/show.keys", "SHOT=history.png RETURN");
  fixture::run_result r = fixture::run_in(dir, "env",
                                          "XDG_DATA_HOME=" + fixture::shell_quote(dir + "/data") + " " +
                                              fixture::shell_quote(fixture::game_bin()) +
                                              " --history --headless --keys=show.keys");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("\ndaily           3      3 9,223,372,036,854,775,807 3,074,457,345,618,258,602\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nweekly          2      0 -9,223,372,036,854,775,808 -4,611,686,018,427,387,904\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\n2 lines could not be read and were skipped\n"), std::string::npos) << r.out;
  screen_shot shot;
  EXPECT_TRUE(read_shot(dir + "/history.png", &shot));
  // a game on them: its results screen tallies the history
  fixture::run_result game = play(dir, dir + "/data", std::string(GAME) + "ESC RETURN RETURN");
  EXPECT_EQ(game.exit_code, 0);
  EXPECT_EQ(fixture::read_bytes(dir + "/err.txt"), "");
}

} // namespace
