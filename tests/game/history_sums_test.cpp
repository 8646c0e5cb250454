// The sums kept beside history.csv give what the whole file gives, whatever happened to the
// file since they were written: lines added, a line being written, the file cut, rewritten,
// replaced, or the sums themselves damaged or of another file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "game/game.h"
#include "support/fixture.h"

namespace {

std::string game_line(int n) {
  const char *periods[] = {"daily", "weekly", "monthly"};
  history_entry e{"2024-01-01T10:00:00+09:00",
                  100 + n,
                  5401 + n % 4,
                  n % 5 == 0 ? "A, \"B\"" : "STOCK",
                  periods[n % 3],
                  6,
                  "1990-01-04",
                  "1990-03-07",
                  8,
                  4,
                  2,
                  2,
                  (n % 7 - 3) * 100000LL + n,
                  0,
                  0,
                  0,
                  "esc",
                  "-W"};
  return history_line(e);
}

std::string lines(int from, int to) {
  std::string text;
  for (int n = from; n < to; n++) text += game_line(n);
  return text;
}

std::string crlf(std::string line) { return line.insert(line.size() - 1, "\r"); }

// The line with its total's last digit another one: the same length.
std::string changed(std::string line) {
  size_t at = line.find(",0,0,0,esc");
  line[at - 1] = line[at - 1] == '9' ? '8' : '9';
  return line;
}

void expect_same(const history_sums &a, const history_sums &b) {
  EXPECT_EQ(a.found, b.found);
  EXPECT_EQ(a.skipped, b.skipped);
  auto tally = [](const history_tally &t) {
    return std::to_string(t.games) + "/" + std::to_string(t.wins) + "/" + std::to_string(t.total);
  };
  EXPECT_EQ(tally(a.all), tally(b.all));
  for (int p = 0; p < 3; p++) EXPECT_EQ(tally(a.periods[p]), tally(b.periods[p])) << p;
  ASSERT_EQ(a.stocks.size(), b.stocks.size());
  for (const auto &[stock, t] : a.stocks) EXPECT_EQ(tally(t), tally(b.stocks.at(stock))) << stock.first;
  if (a.all.games > 0) {
    EXPECT_TRUE(a.best == b.best);
    EXPECT_TRUE(a.worst == b.worst);
  }
  EXPECT_TRUE(a.last == b.last);
  EXPECT_EQ(a.totals, b.totals);
  EXPECT_EQ(a.running, b.running);
}

TEST(HistorySums, WhatTheWholeFileGivesWhateverHappenedSince) {
  std::string header = std::string(HISTORY_HEADER) + "\n";
  struct step {
    const char *what;
    std::string text; // the file's new bytes
    bool append;      // added at its end (else the file is written anew in place)
  };
  const step steps[] = {
      {"a first history", header + lines(0, 700), false},
      {"the same again", "", true},
      {"a game added", lines(700, 701), true},
      {"a line being written", game_line(701).substr(0, 30), true},
      {"its rest", game_line(701).substr(30) + lines(702, 705), true},
      {"a damaged line", "damaged\n", true},
      {"the file cut to fewer games", header + lines(0, 20), false},
      {"a header again inside, and a CRLF line", header + lines(60, 61) + crlf(game_line(61)), true},
      {"a history of 700 games again", header + lines(0, 700), false},
      // a game in the middle changed: the same size, the same first and last bytes, another time
      {"one game changed in place", header + lines(0, 300) + changed(game_line(300)) + lines(301, 700),
       false},
  };
  std::string dir = fixture::make_temp_dir("history-sums");
  std::string path = dir + "/history.csv", sums = dir + "/history.sums";
  for (const step &s : steps) {
    SCOPED_TRACE(s.what);
    if (s.append) {
      FILE *f = fopen(path.c_str(), "ab");
      fwrite(s.text.data(), 1, s.text.size(), f);
      fclose(f);
    } else {
      FILE *f = fopen(path.c_str(), "r+b");
      if (!f) f = fopen(path.c_str(), "wb");
      fwrite(s.text.data(), 1, s.text.size(), f);
      fclose(f);
      ASSERT_EQ(truncate(path.c_str(), off_t(s.text.size())), 0);
      // a time of its own, however soon after the last write this one comes
      static long second = 1000000000;
      timespec times[2] = {{second, 0}, {second++, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    expect_same(sum_history(path), sum_history_lines(path));
    expect_same(sum_history(path), sum_history_lines(path)); // from the sums just written
  }
  struct stat st;
  EXPECT_EQ(stat(sums.c_str(), &st), 0) << "the sums are kept beside the file";
  // one code under two names is two stocks (data sets of one's own prices may share a code),
  // kept so through the sums
  history_sums kept_sums = sum_history(path);
  EXPECT_EQ(kept_sums.stocks.count({5401, "STOCK"}), 1u);
  EXPECT_EQ(kept_sums.stocks.count({5401, "A, \"B\""}), 1u);

  // the sums damaged, cut, or of another history
  std::string kept = fixture::read_bytes(sums);
  std::string other_dir = fixture::make_temp_dir("history-sums-other");
  fixture::write_text(other_dir + "/history.csv", header + lines(0, 3));
  sum_history(other_dir + "/history.csv");
  const std::string bad[] = {"", "travekon history sums 2\nfile 1 2 3\n", "travekon history sums 1\n",
                             kept.substr(0, kept.size() / 2),
                             fixture::read_bytes(other_dir + "/history.sums")};
  for (const std::string &b : bad) {
    fixture::write_text(sums, b);
    expect_same(sum_history(path), sum_history_lines(path));
  }
  // no file: nothing found, no sums
  history_sums none = sum_history(dir + "/none.csv");
  EXPECT_FALSE(none.found);
  EXPECT_NE(stat((dir + "/none.sums").c_str(), &st), 0);
}

} // namespace
