// The table of --history: the figures per period, the best and the worst game, the last ten.
#include <gtest/gtest.h>

#include <string>

#include "game/game.h"
#include "support/fixture.h"

namespace {

// From C++20 on a u8 literal is made of char8_t, which does not convert to std::string; reading
// its bytes through a char pointer is allowed and keeps the UTF-8 as it stands.
std::string utf8(const char8_t *text) { return reinterpret_cast<const char *>(text); }

// A line of the history as a game writes it.
std::string game_line(const std::string &finished, int code, const std::string &period, long total,
                      const std::string &end) {
  // Every line carries the same 2 wins and 2 losses of units, so the wins the table counts can
  // only come from the sign of the total.
  return finished + "," + "100," + std::to_string(code) + "," + utf8(u8"見本製鋼") + "," + period +
         ",6,1990-01-04,1990-03-07,8,4,2,2," + std::to_string(total) + ",0,0,0," + end + ",-W\n";
}

TEST(HistoryTable, PeriodsBestWorstAndTheLastTen) {
  std::string dir = fixture::make_temp_dir("history-table");
  std::string text = std::string(HISTORY_HEADER) + "\n";
  // The extremes stand third and fourth. Six daily totals are above 0, and the 0 itself is no win:
  // 6 of 9.
  long totals[] = {120000, -50000, 300000, -1234567, 80000, 0, 10, -10, 20, -20, 30, 40};
  // Every fourth game is weekly (i = 3, 7, 11), and the codes go round in threes, so each stock
  // gets four games.
  for (int i = 0; i < 12; i++)
    text +=
        game_line("2024-01-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) + "T10:00:00+09:00",
                  5401 + i % 3, i % 4 == 3 ? "weekly" : "daily", totals[i], i == 3 ? "loss_limit" : "esc");
  // Too few fields to be a game: it must leave the sums alone and be counted as the one skipped
  // line.
  text += "damaged\n";
  fixture::write_text(dir + "/history.csv", text);
  // the file streamed, its sums kept game by game, as the lines read whole sum them
  history_sums sums = sum_history(dir + "/history.csv");
  history_book h = read_history(dir + "/history.csv");
  for (int32_t code : {5401, 5402, 5403}) {
    history_tally t = tally_games(h, code);
    // The key pairs the code with the name, so the name must match the bytes game_line wrote.
    const history_tally &s = sums.stocks[{code, utf8(u8"見本製鋼")}];
    EXPECT_EQ(s.games, t.games) << code;
    EXPECT_EQ(s.wins, t.wins) << code;
    EXPECT_EQ(s.total, t.total) << code;
  }
  testing::internal::CaptureStdout();
  print_history(sums, dir + "/history.csv");
  std::string out = testing::internal::GetCapturedStdout();
  const std::string name = utf8(u8"見本製鋼    "); // 8 columns and 4 blanks
  // Averages drop their fraction toward zero: -784,497 / 12 = -65,374.75 gives -65,374. A period
  // without games shows a dash, as there is nothing to divide by.
  for (const std::string &expected : {
           "history: " + dir + "/history.csv\n",
           std::string("period      games   wins           total         average\n"),
           std::string("daily           9      6         450,040          50,004\n"),
           std::string("weekly          3      1      -1,234,537        -411,512\n"),
           std::string("monthly         0      0               0               -\n"),
           std::string("all            12      7        -784,497         -65,374\n"),
           "best game\n2024-01-03T10:00:00+09:00     5403  " + name +
               " daily         8      4         300,000  esc\n",
           "worst game\n2024-01-04T10:00:00+09:00     5401  " + name +
               " weekly        8      4      -1,234,567  loss_limit\n",
           std::string("the last 10 games\n2024-01-03T10:00:00+09:00"),
           "2024-01-12T10:00:00+09:00     5403  " + name + " weekly        8      4              40  esc\n",
           std::string("\n1 lines could not be read and were skipped\n"),
       })
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\nin\n" << out;
  EXPECT_EQ(out.find("2024-01-02T10"), out.rfind("2024-01-02T10"))
      << "the second game is not among the last ten";

  testing::internal::CaptureStdout();
  // No such file was written, so the sums hold no games and the message replaces the whole table.
  print_history(sum_history(dir + "/none.csv"), dir + "/none.csv");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "no games in the history yet (" + dir + "/none.csv)\n");
}

} // namespace
