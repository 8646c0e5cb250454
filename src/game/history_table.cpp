// --history's table: games, wins, total and average per period and of all, the best and the
// worst game and the last ten, in the columns of a terminal.
#include "game/game.h"

#include <cstdio>
#include <cstring>

namespace {

// A yen amount with commas between groups of three, a minus sign when negative.
std::string grouped(int64_t v) {
  char digits[32];
  uint64_t size = v < 0 ? 0 - uint64_t(v) : uint64_t(v); // the lowest figure has no opposite
  snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(size));
  std::string out = v < 0 ? "-" : "";
  size_t n = strlen(digits);
  for (size_t i = 0; i < n; i++) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Columns a UTF-8 text takes on a terminal: two for the wide characters of Japanese text.
int columns(const std::string &s) {
  int cols = 0;
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
    uint32_t cp = b;
    if (n == 2) cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
    if (n == 3 && i + 2 < s.size())
      cp = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
    bool narrow = cp < 0x1100 || (cp >= 0xFF61 && cp <= 0xFF9F) || cp == 0xA5;
    cols += narrow ? 1 : 2;
    i += n;
  }
  return cols;
}

std::string pad(const std::string &s, int width) {
  int cols = columns(s);
  return cols >= width ? s : s + std::string(size_t(width - cols), ' ');
}

} // namespace

void print_history(const history_sums &h, const std::string &path) {
  if (!h.found || h.all.games == 0) {
    printf("no games in the history yet (%s)\n", path.empty() ? "no data folder" : path.c_str());
    if (h.skipped > 0) printf("%d lines could not be read and were skipped\n", h.skipped);
    fflush(stdout);
    return;
  }
  printf("history: %s\n\n", path.c_str());
  printf("period      games   wins           total         average\n");
  auto row = [](const char *name, const history_tally &t) {
    std::string avg = t.games > 0 ? grouped(t.total / t.games) : "-";
    printf("%-10s %6d %6d %15s %15s\n", name, t.games, t.wins, grouped(t.total).c_str(), avg.c_str());
  };
  for (int16_t p = 0; p < 3; p++) row(period_word(p), h.periods[p]);
  row("all", h.all);

  auto game_row = [](const history_entry &e) {
    printf("%s  %7ld  %s %-8s %6ld %6ld %15s  %s\n", pad(e.finished, 25).c_str(), long(e.code),
           pad(e.name, 12).c_str(), e.period.c_str(), long(e.steps), long(e.units), grouped(e.total).c_str(),
           e.end.c_str());
  };
  printf("\n%-25s  %7s  %s %-8s %6s %6s %15s  %s\n", "finished", "code", pad("name", 12).c_str(), "period",
         "steps", "units", "total", "end");
  printf("best game\n");
  game_row(h.best);
  printf("worst game\n");
  game_row(h.worst);
  printf("the last %zu games\n", h.last.size());
  for (const history_entry &e : h.last) game_row(e);
  if (h.skipped > 0) printf("\n%d lines could not be read and were skipped\n", h.skipped);
  fflush(stdout);
}
