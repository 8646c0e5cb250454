// history.csv on any bytes: read back, then the table of --history, its picture and the
// results screen's tallies drawn from it, as the game does after a game and for --history.
//
// Input: the file's bytes. What reading must give is worked out here on its own: every line
// that is neither empty nor the header is a game or a skipped line, and the totals of the
// tallies are the running sums held at the 64-bit bounds. The drawing and printing must do
// no harm whatever the figures (the sanitizers are the check): this target keeps the
// platform's own screen, drawn in memory.
#include "game/game.h"

#include "fuzz_support.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string file_path;

// The sum of a held at the bounds after every step, as a wider type sees it.
int64_t held(int64_t sum, int64_t v) {
  __int128 s = static_cast<__int128>(sum) + v;
  if (s > INT64_MAX) return INT64_MAX;
  if (s < INT64_MIN) return INT64_MIN;
  return static_cast<int64_t>(s);
}

// A game of two bars and no trade, for the results screen around the history's tallies.
void draw_results_of(const history_book &h) {
  static const int32_t dates[2] = {950104, 950105}, closes[2] = {500, 510}, evals[2] = {0, 0};
  game_record g{};
  g.dates = dates;
  g.closes = closes;
  g.evals = evals;
  g.bars = 2;
  g.steps = 1;
  g.first_open = 500;
  g.fund = 5000000;
  g.loss_limit = -500000;
  g.target = 1000000;
  game_results r{}; // no unit traded: every figure 0
  r.end = END_ESC;
  history_tally stock = tally_games(h, h.games.empty() ? 5401 : h.games.back().code), all = tally_games(h, 0);
  draw_results(g, r, &stock, &all);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char dir[] = "/tmp/travekon-fuzz-history-XXXXXX";
  if (!mkdtemp(dir)) abort();
  file_path = std::string(dir) + "/history.csv";
  if (!freopen("/dev/null", "w", stdout)) abort(); // the table goes nowhere
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *f = fopen(file_path.c_str(), "wb");
  if (!f) abort();
  if (size) fwrite(data, 1, size, f);
  fclose(f);
  history_book h = read_history(file_path);
  check(h.found, "the file was not found");

  // the lines that are games or skipped: all but the empty ones and the header
  std::string text(reinterpret_cast<const char *>(data), size);
  int lines = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line != HISTORY_HEADER) lines++;
    at = end + 1;
  }
  check(int(h.games.size()) + h.skipped == lines, "a line neither read nor skipped");
  int64_t sum = 0, daily = 0;
  int wins = 0;
  for (const history_entry &e : h.games) {
    check(e.period == "daily" || e.period == "weekly" || e.period == "monthly", "a game of no period");
    sum = held(sum, e.total);
    if (e.period == "daily") daily = held(daily, e.total);
    wins += e.total > 0;
  }
  history_tally all = tally_games(h, 0), days = tally_games(h, 0, "daily");
  check(all.games == int(h.games.size()) && all.wins == wins, "the count of games");
  check(all.total == sum && days.total == daily, "a total not held at the bounds");

  history_sums sums = sum_history_lines(file_path);
  check(sums.all.games == all.games && sums.all.total == all.total && sums.skipped == h.skipped,
        "the streamed sums differ from the lines read");
  for (int16_t p = 0; p < 3; p++) {
    history_tally t = tally_games(h, 0, period_word(p));
    check(sums.periods[p].games == t.games && sums.periods[p].total == t.total, "a period's sums");
  }
  print_history(sums, file_path);
  if (!h.games.empty()) draw_history(sums);
  draw_results_of(h);
  return 0;
}
