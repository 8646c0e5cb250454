// The daily game and links through the real program, on the sample beside it: a week of days in
// the history and on the results screen, the same date the same game, the share text last, the
// link replayed (and found out when a key or a figure is changed), the words it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/platform.h"
#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;

// Starts the game program as a separate process and judges it by its exit code, its output and the
// files it leaves. DailyGame gives a test its own folder, and run() plays there with the data
// folder that data names at that moment. The helpers then read back the text dumps, the history
// and the kept keys, so a run has to come before them. KEYS is the script these games share: its
// buy stands at index 5, after five SPACE keys, and its sale follows, which is where the expected
// 2 trades and the changed key 5 come from.
const char KEYS[] = "SPACE*5 k SPACE*4 u SPACE*2 ESC RETURN TEXT=results.txt RETURN TEXT=share.txt RETURN\n";

std::string q(const std::string &s) { return fixture::shell_quote(s); }

// Empty lines inside the text are kept, but a final newline adds no empty line after it, so back()
// is the last line really printed.
std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string money(int64_t v) { return sjis_to_utf8(money_text(v)); } // as the terminal shows it

// Empty text gives "", so a run that printed nothing fails its comparison instead of calling
// back() on an empty vector.
std::string last_line(const std::string &text) {
  std::vector<std::string> lines = lines_of(text);
  return lines.empty() ? "" : lines.back();
}

// A player's folder: the data folder data/ (XDG_DATA_HOME), the keys in game.keys.
class DailyGame : public ::testing::Test {
protected:
  // The runs and file helpers look up data at each call, so a test can point it at another folder
  // to become a second player while dir and its key script stay the same.
  std::string dir, data;
  void SetUp() override {
    dir = fixture::make_temp_dir("daily");
    data = dir + "/data";
    fixture::write_text(dir + "/game.keys", KEYS);
  }
  // args and env go into the command line as they are, so a caller must quote what the shell would
  // read. The -u words drop the tester's own settings first, and env comes after them, so it can
  // set TRAVEKON_PAGE again. Standard error is joined to the output because the refusals are
  // looked for there too.
  fixture::run_result run(const std::string &args, const std::string &env = "") {
    return fixture::run_in(dir, "env",
                           "-u HOME -u TRAVEKON_LANG -u TRAVEKON_PAGE XDG_DATA_HOME=" + q(data) + " " + env +
                               " " + q(fixture::game_bin()) + " --headless --lang=en " + args + " 2>&1");
  }
  std::string play_file(const std::string &name) {
    return fixture::read_bytes(data + "/travekon/play/" + name);
  }
  std::string results_row() { return last_line(play_file("results.txt")); }
  // every file of the data folder with its bytes
  std::string data_folder() {
    // is_regular_file() follows symbolic links, hence the second check. The order is whatever the
    // iterator gives, so the result is good for comparing two moments of one folder, not for
    // comparing with a fixed text. The folder must exist, or the iterator throws.
    std::string all;
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(data))
      if (e.is_regular_file() && !e.is_symlink())
        all += e.path().string() + "\n" + fixture::read_bytes(e.path().string());
    return all;
  }
};

TEST_F(DailyGame, AWeekOfDaysInTheHistoryAndTheStreakOnTheResultsScreen) {
  // The streak is counted back from the day played, whatever the order of play. The 16th first
  // gets 1 because the 15th is missing; the 15th then gets 6 (10th to 15th), and the 16th played
  // again gets 7 as try 2.
  struct row {
    const char *date, *row;
  } rows[] = {
      {"2026-12-10", "day 2026-12-10  days in a row: 1  try 1"},
      {"2026-12-11", "day 2026-12-11  days in a row: 2  try 1"},
      {"2026-12-12", "day 2026-12-12  days in a row: 3  try 1"},
      {"2026-12-13", "day 2026-12-13  days in a row: 4  try 1"},
      {"2026-12-14", "day 2026-12-14  days in a row: 5  try 1"},
      {"2026-12-16", "day 2026-12-16  days in a row: 1  try 1"}, // the 15th was not played
      {"2026-12-15", "day 2026-12-15  days in a row: 6  try 1"},
      {"2026-12-16", "day 2026-12-16  days in a row: 7  try 2  first try "},
  };
  std::vector<std::string> totals;
  for (const row &r : rows) {
    fixture::run_result g = run("--daily=" + std::string(r.date) + " --keys=game.keys");
    ASSERT_EQ(g.exit_code, 0) << g.out;
    // A part of the row is looked for, not the whole, because the last case goes on with the first
    // try's total, known only once the history is read below.
    EXPECT_NE(results_row().find(r.row), std::string::npos) << r.date << ": " << results_row();
  }
  // the later try names the first one's total, and shares the first game
  history_book h = read_history(data + "/travekon/history.csv");
  ASSERT_TRUE(h.found);
  EXPECT_EQ(h.skipped, 0);
  // This has to stop the test on a mismatch: the loop indexes rows by the history's length, and
  // the checks after it use entries 5 and 7, the two plays of the 16th.
  ASSERT_EQ(h.games.size(), std::size(rows));
  // The history puts --daily first, although run() passes --headless and --lang=en before it.
  for (size_t i = 0; i < h.games.size(); i++)
    EXPECT_EQ(h.games[i].options,
              "--daily=" + std::string(rows[i].date) + " --headless --lang=en --keys=game.keys");
  std::string first_total = money(h.games[5].total);
  EXPECT_NE(results_row().find("first try " + first_total), std::string::npos) << results_row();
  EXPECT_EQ(h.games[5].code, h.games[7].code); // the same day, the same game
  EXPECT_EQ(h.games[5].first_date, h.games[7].first_date);
  // A second try is kept beside the first with .2 in its name, so the 16th has two files and the
  // 10th, played once, has one.
  for (const char *kept : {"2026-12-10.keys", "2026-12-16.keys", "2026-12-16.2.keys"})
    EXPECT_TRUE(fs::exists(data + "/travekon/daily/" + kept)) << kept;
  EXPECT_FALSE(fs::exists(data + "/travekon/daily/2026-12-10.2.keys"));
}

TEST_F(DailyGame, TheSameDateTheSameGameItsShareTextLastAndItsLinkReplays) {
  fixture::run_result first = run("--daily=2026-12-21 --keys=game.keys");
  ASSERT_EQ(first.exit_code, 0) << first.out;
  // Everything before the share text; the replay further down is compared with the log inside it.
  std::string log_shown = first.out.substr(0, first.out.find("\nTRAVEKON daily"));
  std::vector<std::string> out = lines_of(first.out);
  // The checks count back from the end, and size() - 4 would wrap round on a shorter output.
  ASSERT_GE(out.size(), 4u);
  const std::string link = out.back();
  history_book h = read_history(data + "/travekon/history.csv");
  ASSERT_EQ(h.games.size(), 1u);
  const history_entry &game = h.games[0];
  // the last lines: the name and the day, the total against holding, the bars and trades, the link
  EXPECT_EQ(out[out.size() - 4], "TRAVEKON daily 2026-12-21");
  EXPECT_EQ(out[out.size() - 3],
            std::string("total P/L ") + money(game.total) + "  buy and hold " + money(game.buy_hold));
  EXPECT_EQ(out[out.size() - 2], std::to_string(game.steps) + " bars  2 trades");
  EXPECT_EQ(link.rfind("travekon:", 0), 0u) << link;
  // Only the first 60 characters are looked for, so a link that the dump breaks after that point
  // still passes.
  EXPECT_NE(play_file("share.txt").find(link.substr(0, 60)), std::string::npos);

  // another player, the same day: the same stock from the same day, the same link
  std::string mine = data;
  // From here the runs and file helpers use the second player's folder, until data is set back to
  // mine before the replay.
  data = dir + "/other";
  fixture::run_result other = run("--daily=2026-12-21 --keys=game.keys");
  EXPECT_EQ(last_line(other.out), link);
  history_book h2 = read_history(data + "/travekon/history.csv");
  ASSERT_EQ(h2.games.size(), 1u);
  EXPECT_EQ(h2.games[0].code, game.code);
  EXPECT_EQ(h2.games[0].first_date, game.first_date);
  // and the day's keys kept play it again
  fixture::run_result again = run("--daily=2026-12-21 --keys=" + q(data + "/travekon/daily/2026-12-21.keys"));
  EXPECT_EQ(last_line(again.out), link);
  data = mine;

  // the replay: the same log and figures, and nothing kept
  std::string before = data_folder();
  fixture::run_result replay = run("--replay=" + q(link));
  EXPECT_EQ(replay.exit_code, 0) << replay.out;
  // The comparison begins at the log's "\n[" head, leaving out whatever the first run printed
  // before it.
  EXPECT_NE(replay.out.find(log_shown.substr(log_shown.find("\n["))), std::string::npos) << replay.out;
  EXPECT_NE(replay.out.find("replayed: total P/L " + money(game.total)), std::string::npos);
  EXPECT_EQ(last_line(replay.out), "The link's result holds.");
  EXPECT_EQ(data_folder(), before);

  // a key or a claimed figure changed is found out
  std::string packed;
  ASSERT_TRUE(packed_of_link(link, &packed));
  shared_game g;
  std::string why;
  ASSERT_TRUE(unpack_game(packed, &g, &why)) << why;
  // Each change is made to a fresh copy of g, so the cases don't add up. Packing it again gives a
  // link that still unpacks, and the refusal must then come from playing it, not from reading it.
  auto changed = [&](void (*change)(shared_game &)) {
    shared_game c = g;
    change(c);
    return "travekon:" + pack_game(c);
  };
  // The extra SPACE in front moves every later key one bar on, so the buy comes after six bars
  // instead of five. The claim cases leave the keys alone and change one figure each, even by 1.
  const std::string forged[] = {
      changed([](shared_game &c) { c.keys[5] = KEY_SPACE; }), // the buy not made
      changed([](shared_game &c) { c.keys.insert(c.keys.begin(), KEY_SPACE); }),
      changed([](shared_game &c) { c.claim.total += 1; }),
      changed([](shared_game &c) { c.claim.buy_hold -= 1; }),
      changed([](shared_game &c) { c.claim.bars += 1; }),
      changed([](shared_game &c) { c.claim.trades = 0; }),
      changed([](shared_game &c) { c.day += 1; }),
  };
  // The message names the total P/L in all the cases, also where only the bars, the trades or the
  // day were changed.
  for (const std::string &f : forged) {
    fixture::run_result r = run("--replay=" + q(f));
    EXPECT_EQ(r.exit_code, 1) << f;
    EXPECT_NE(last_line(r.out).find("The replay does not match the link: it claims total P/L"),
              std::string::npos)
        << f << "\n"
        << r.out;
  }
  EXPECT_EQ(data_folder(), before);
}

TEST_F(DailyGame, WordsThatWouldChangeTheDaysGameAreRefused) {
  fixture::write_text(dir + "/clock.keys", "CLOCK=5 SPACE ESC\n");
  // The quotes round #vi are for the shell, which would otherwise take the rest of the command as
  // a comment. The CLOCK= case shows that the words inside the key script are checked as well as
  // those on the command line.
  struct row {
    std::string args, said;
  } rows[] = {
      {"--daily -W", "--daily plays the day's game as it is for everyone: -W would change it"},
      {"--daily -G5", "-G5 would change it"},
      {"--daily=2026-12-21 --codes=5401", "--codes=5401 would change it"},
      {"--daily --clock=5", "--clock=5 would change it"},
      {"--daily '#vi'", "#vi would change it"},
      {"--daily --print-bars", "--print-bars would change it or play none"},
      {"--daily --keys=clock.keys", "the key script's CLOCK= would change the game"},
      {"--daily=2026-02-30", "--daily= takes a date YYYY-MM-DD"},
      {"--daily=9999-12-31", "up to today"},
      {"--replay=travekon:AQAB -W", "--replay plays the link's game as it was: -W would change it"},
      {"--replay=travekon:AQAB --keys=game.keys", "--keys=game.keys would change it"},
      {"--replay=https://example.org/", "--replay= takes a link"},
      {"--replay=travekon:AQ*B", "it is not a link of the game"},
      {"--share -X5", "--share: -X5 can't go into a link"},
  };
  for (const row &r : rows) {
    fixture::run_result g = run(r.args);
    EXPECT_EQ(g.exit_code, 1) << r.args;
    EXPECT_NE(g.out.find(r.said), std::string::npos) << r.args << "\n" << g.out;
  }
  // Checked once after all the cases: a single refused command that had played its game would have
  // left a history here.
  EXPECT_FALSE(fs::exists(data + "/travekon/history.csv"));
}

TEST_F(DailyGame, AnyGameSharesItsClockAndWordsOnThePagesAddress) {
  fixture::run_result g = run("--share --sample --clock=777 -W -G5 '#cat' --keys=game.keys",
                              "TRAVEKON_PAGE=https://example.org/travekon/");
  ASSERT_EQ(g.exit_code, 0) << g.out;
  std::vector<std::string> out = lines_of(g.out);
  ASSERT_GE(out.size(), 4u);
  // The heading has its own order of words, with the clock first, and leaves out '#cat' and
  // --keys, which don't shape the game.
  EXPECT_EQ(out[out.size() - 4], "TRAVEKON --clock=777 --sample -W -G5");
  const std::string link = out.back();
  EXPECT_EQ(link.rfind("https://example.org/travekon/?replay=", 0), 0u) << link;
  history_book h = read_history(data + "/travekon/history.csv");
  ASSERT_EQ(h.games.size(), 1u);
  EXPECT_EQ(h.games[0].period, "weekly");
  EXPECT_EQ(h.games[0].bar_width, 5);
  // This run has no TRAVEKON_PAGE, so the replay must take the link out of a page address without
  // being told the page. The quoting keeps the shell from reading the ? as a pattern.
  fixture::run_result replay = run("--replay=" + q(link));
  EXPECT_EQ(replay.exit_code, 0) << replay.out;
  EXPECT_NE(replay.out.find("replayed: total P/L " + money(h.games[0].total)), std::string::npos);
  EXPECT_FALSE(fs::exists(data + "/travekon/daily")); // only a day's game keeps its keys there
}

} // namespace
