// The option scan: a table of command lines and the settings they give, and the refusal of the
// words the game cannot hold. (The usage and settings screens are pinned by the start-up tests,
// as the terminal shows them.)
#include "game/game.h"
#include "market/market.h"
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

void scan(const std::vector<std::string> &words) {
  std::vector<std::string> all = {"TR"};
  all.insert(all.end(), words.begin(), words.end());
  std::vector<char *> argv;
  for (std::string &w : all) argv.push_back(w.data());
  argv.push_back(nullptr);
  scan_options(static_cast<int>(all.size()), argv.data());
}

// What a row expects; a field left at its initial value is not given.
struct settings {
  int16_t bar_width = 6, chart_period = 0;
  std::vector<int16_t> avg = {25, 75}, rci = {9, 20};
  int16_t loss_data = 50;
  int32_t max_loss = -500000, target_profit = 1000000, init_fund = 5000000;
  int16_t max_term = 120, short_ok = 1, limit_orders = 0;
  std::string viewer, out;
};

struct row {
  std::vector<std::string> words;
  settings want;
};

settings with(void (*change)(settings &)) {
  settings s;
  change(s);
  return s;
}

} // namespace

TEST(ScanOptions, CommandLines) {
  // clang-format off
  const row rows[] = {
      {{}, settings{}},
      {{"-L30", "-S300", "-T50"}, with([](settings &s) { s.max_loss = -300000, s.init_fund = 3000000, s.target_profit = 500000; })},
      {{"-g8", "/w"}, with([](settings &s) { s.bar_width = 8, s.chart_period = 1; })},
      {{"-G4", "-G8"}, with([](settings &s) { s.bar_width = 4; })},
      {{"-W", "-M"}, with([](settings &s) { s.chart_period = 1; })},
      {{"-M", "-W"}, with([](settings &s) { s.chart_period = 2; })},
      {{"-Mabc"}, with([](settings &s) { s.chart_period = 2; })},
      {{"-A5,20,60"}, with([](settings &s) { s.avg = {5, 20, 60}; })},
      {{"-A10,0,30"}, with([](settings &s) { s.avg = {10}; })},
      {{"-A,,13"}, with([](settings &s) { s.avg = {13}; })},
      {{"-A"}, with([](settings &s) { s.avg = {}; })}, // count 0: the start-up restores 25, 75
      {{"-A0"}, with([](settings &s) { s.avg = {}; })},
      {{"-Ax"}, with([](settings &s) { s.avg = {}; })},
      {{"-A-5,10"}, with([](settings &s) { s.avg = {}; })},
      {{"-A3x,4"}, with([](settings &s) { s.avg = {3, 4}; })},       // digits up to another character
      {{"-A 7,+9,,"}, with([](settings &s) { s.avg = {7, 9}; })},    // blanks and a sign before digits
      {{"-A1,2,3,4,5,6,7"}, with([](settings &s) { s.avg = {1, 2, 3, 4, 5}; })}, // five slots
      {{"-A" + std::string(31, ',') + "5"}, with([](settings &s) { s.avg = {}; })}, // cut to 31 characters
      {{"-A" + std::string(30, ',') + "5"}, with([](settings &s) { s.avg = {5}; })},
      {{"-A1,2", "-A3"}, with([](settings &s) { s.avg = {1, 2}; })}, // the first list wins whole
      {{"-r3,4", "-R5"}, with([](settings &s) { s.rci = {3, 4}; })},
      {{"-P"}, with([](settings &s) { s.limit_orders = 1; })},
      {{"-Kxyz"}, with([](settings &s) { s.short_ok = 0; })},
      {{"-N-7", "-D+12"}, with([](settings &s) { s.loss_data = -7, s.max_term = 12; })},
      {{"-D12abc"}, with([](settings &s) { s.max_term = 12; })},
      {{"-Dabc"}, with([](settings &s) { s.max_term = 0; })},
      {{"-G", "8"}, with([](settings &s) { s.bar_width = 0; })},
      {{"-S40000"}, with([](settings &s) { s.init_fund = -255360000; })},
      {{"-S65536"}, with([](settings &s) { s.init_fund = 0; })},
      {{"-S-1"}, with([](settings &s) { s.init_fund = -10000; })},
      {{"-T99999"}, with([](settings &s) { s.target_profit = -310730000; })},
      {{"-L40000"}, with([](settings &s) { s.max_loss = 255360000; })},
      {{"-L-32768"}, with([](settings &s) { s.max_loss = -327680000; })}, // negated in 16 bits
      {{"-L-5"}, with([](settings &s) { s.max_loss = 50000; })},
      {{"#"}, settings{}},
      {{"$"}, settings{}},
      {{"#less", "$logs/"}, with([](settings &s) { s.viewer = "less", s.out = "logs/"; })},
      {{"#vi", "#less"}, with([](settings &s) { s.viewer = "vi"; })},
      {{"#" + std::string(31, 'v')}, with([](settings &s) { s.viewer = std::string(31, 'v'); })},
      // only the word that holds is measured: a longer one further right is overwritten
      {{"#vi", "#" + std::string(40, 'v'), "$logs/", "$" + std::string(40, 'd')},
       with([](settings &s) { s.viewer = "vi", s.out = "logs/"; })},
      {{"-?", "/?", "-", "/", "x-G5", "--G5", "-X9", "-Z", "--headless", "--clock=5"}, settings{}},
  };
  // clang-format on
  for (const row &r : rows) {
    std::string line;
    for (const std::string &w : r.words) line += w + " ";
    SCOPED_TRACE("command line: " + line);
    reset_settings();
    scan(r.words);
    EXPECT_EQ(bar_width, r.want.bar_width);
    EXPECT_EQ(chart_period, r.want.chart_period);
    ASSERT_EQ(avg_count, static_cast<int16_t>(r.want.avg.size()));
    for (int i = 0; i < avg_count; i++) EXPECT_EQ(avg_days[i], r.want.avg[i]) << "avg " << i;
    ASSERT_EQ(rci_count, static_cast<int16_t>(r.want.rci.size()));
    for (int i = 0; i < rci_count; i++) EXPECT_EQ(rci_days[i], r.want.rci[i]) << "rci " << i;
    EXPECT_EQ(loss_data, r.want.loss_data);
    EXPECT_EQ(max_loss, r.want.max_loss);
    EXPECT_EQ(target_profit, r.want.target_profit);
    EXPECT_EQ(init_fund, r.want.init_fund);
    EXPECT_EQ(max_term, r.want.max_term);
    EXPECT_EQ(short_ok, r.want.short_ok);
    EXPECT_EQ(limit_orders, r.want.limit_orders);
    EXPECT_EQ(std::string(viewer_cmd), r.want.viewer);
    EXPECT_EQ(std::string(out_dir), r.want.out);
  }
}

// A viewer command or output directory the game cannot hold whole is refused, not cut; only the
// word that counts (the first on the line) is measured.
TEST(ScanOptions, OverlongViewerOrDirectoryIsRefused) {
  struct refusal_case {
    std::vector<std::string> words;
    const char *message;
  };
  const refusal_case cases[] = {
      {{"#" + std::string(32, 'v')}, "error : viewer or editor over 31 characters"},
      {{"$" + std::string(32, 'd')}, "error : output directory over 31 characters"},
      {{"$" + std::string(32, 'd'), "$logs/"}, "error : output directory over 31 characters"},
  };
  for (const refusal_case &c : cases)
    EXPECT_EXIT(
        {
          dup2(2, 1);
          scan(c.words);
        },
        ::testing::ExitedWithCode(1), c.message);
  reset_settings();
  scan({"#vi", "#" + std::string(40, 'v'), "$logs/", "$" + std::string(40, 'd')});
  EXPECT_STREQ(viewer_cmd, "vi");
  EXPECT_STREQ(out_dir, "logs/");
}
