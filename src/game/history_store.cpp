// The history of every game: history.csv in the player's data folder, one line a game, only
// ever appended to, and read back with its damaged lines counted.
#include "game/game.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>

#include "csv/csv_split.h"
#include "platform/platform.h"

const char HISTORY_HEADER[] =
    "finished,clock,code,name,period,bar_width,first_date,last_date,steps,units,wins,"
    "losses,total,buy_hold,max_drawdown,fees,end,options";

namespace {

constexpr int HISTORY_COLUMNS = 18; // more may follow in a later version: they are read past
// The game's own file: every byte of a field is its own, a quote only where csv_field puts one.
constexpr csv_style HISTORY_CSV = {',', false, true};

// Valid UTF-8 is kept; a byte that is not, and every control character, becomes "?", so a
// line of the history is always one line of text.
std::string clean_utf8(const std::string &s) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    bool ok = n > 0 && i + n <= s.size() && !(n == 2 && b < 0xC2) && !(n == 4 && b > 0xF4);
    for (size_t k = 1; ok && k < n; k++) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (ok && n == 3) {
      unsigned char c = static_cast<unsigned char>(s[i + 1]);
      ok = !(b == 0xE0 && c < 0xA0) && !(b == 0xED && c >= 0xA0); // overlong, surrogates
    }
    if (ok && n == 4) {
      unsigned char c = static_cast<unsigned char>(s[i + 1]);
      ok = !(b == 0xF0 && c < 0x90) && !(b == 0xF4 && c >= 0x90);
    }
    if (!ok) {
      out += '?';
      i++;
      continue;
    }
    if (n == 1 && (b < 0x20 || b == 0x7F))
      out += '?';
    else
      out.append(s, i, n);
    i += n;
  }
  return out;
}

// A CSV field: quoted when it holds a comma or a quote, quotes doubled.
std::string csv_field(const std::string &s) {
  if (s.find_first_of(",\"") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// A figure of the 64-bit range; anything beyond it is no figure, and its line is unreadable.
bool whole_number(const std::string &s, int64_t *v) {
  bool negative = !s.empty() && s[0] == '-';
  size_t i = negative ? 1 : 0;
  if (i == s.size() || s.size() - i > 19) return false;
  const uint64_t bound = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
  uint64_t n = 0;
  for (size_t k = i; k < s.size(); k++) {
    if (s[k] < '0' || s[k] > '9') return false;
    uint64_t d = uint64_t(s[k] - '0');
    if (n > (bound - d) / 10) return false;
    n = n * 10 + d;
  }
  *v = negative ? int64_t(0 - n) : int64_t(n); // 0 - 2^63 is the lowest figure there is
  return true;
}

bool number32(const std::string &s, int32_t *v) {
  int64_t n;
  if (!whole_number(s, &n) || n < INT32_MIN || n > INT32_MAX) return false;
  *v = int32_t(n);
  return true;
}

bool date_text(const std::string &s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (size_t i = 0; i < s.size(); i++)
    if (i != 4 && i != 7 && (s[i] < '0' || s[i] > '9')) return false;
  return true;
}

} // namespace

std::string history_folder() {
  const char *xdg = getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/travekon/";
  const char *home = getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.local/share/travekon/";
  return "";
}

std::string history_path() {
  std::string folder = history_folder();
  return folder.empty() ? "" : folder + "history.csv";
}

std::string local_time_iso(int64_t seconds) {
  time_t t = time_t(seconds);
  struct tm local;
  if (!localtime_r(&t, &local)) return "1970-01-01T00:00:00+00:00";
  char text[48], zone[16];
  strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  strftime(zone, sizeof zone, "%z", &local); // +0900
  // +09:00, as ISO 8601 writes the offset with the rest in its extended form
  char iso[64];
  if (strlen(zone) == 5)
    snprintf(iso, sizeof iso, "%s%.3s:%s", text, zone, zone + 3);
  else
    snprintf(iso, sizeof iso, "%s%s", text, zone);
  return iso;
}

std::string command_words(int argc, char **argv) {
  std::string words;
  for (int i = 1; i < argc; i++) {
    if (i > 1) words += ' ';
    words += argv[i];
  }
  return clean_utf8(words);
}

history_entry history_entry_of(const game_record &g, const game_results &r, const std::string &finished,
                               const std::string &options) {
  history_entry e;
  e.finished = finished;
  e.clock = game_clock;
  e.code = stock_code;
  std::string name = sjis_to_utf8(stock_name);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  e.name = clean_utf8(name);
  e.period = period_word(chart_period);
  e.bar_width = bar_width;
  e.first_date = iso_date(g.dates[0]);
  e.last_date = iso_date(g.dates[g.steps]);
  e.steps = g.steps;
  e.units = g.trade_count;
  e.wins = r.wins;
  e.losses = r.losses;
  e.total = r.total;
  e.buy_hold = r.buy_hold;
  e.max_drawdown = r.max_drawdown;
  e.fees = r.commission + r.levy;
  e.end = end_word(r.end);
  e.options = clean_utf8(options);
  return e;
}

std::string history_line(const history_entry &e) {
  const std::string fields[] = {
      csv_field(e.finished),   std::to_string(e.clock),    std::to_string(e.code),
      csv_field(e.name),       csv_field(e.period),        std::to_string(e.bar_width),
      csv_field(e.first_date), csv_field(e.last_date),     std::to_string(e.steps),
      std::to_string(e.units), std::to_string(e.wins),     std::to_string(e.losses),
      std::to_string(e.total), std::to_string(e.buy_hold), std::to_string(e.max_drawdown),
      std::to_string(e.fees),  csv_field(e.end),           csv_field(e.options),
  };
  static_assert(sizeof fields / sizeof *fields == HISTORY_COLUMNS);
  std::string line;
  for (size_t i = 0; i < size_t(HISTORY_COLUMNS); i++) line += (i > 0 ? "," : "") + fields[i];
  return line + "\n";
}

bool parse_history_line(const std::string &line, history_entry *e) {
  std::vector<std::string> f;
  if (split_csv_line(line, HISTORY_CSV, &f) != CSV_LINE_OK || f.size() < size_t(HISTORY_COLUMNS))
    return false;
  history_entry h;
  int64_t clock;
  h.finished = std::move(f[0]);
  h.name = std::move(f[3]);
  h.period = std::move(f[4]);
  h.first_date = std::move(f[6]);
  h.last_date = std::move(f[7]);
  h.end = std::move(f[16]);
  h.options = std::move(f[17]);
  if (h.finished.empty() || !whole_number(f[1], &clock) || !number32(f[2], &h.code) ||
      !number32(f[5], &h.bar_width) || !date_text(h.first_date) || !date_text(h.last_date) ||
      !number32(f[8], &h.steps) || !number32(f[9], &h.units) || !number32(f[10], &h.wins) ||
      !number32(f[11], &h.losses) || !whole_number(f[12], &h.total) || !whole_number(f[13], &h.buy_hold) ||
      !whole_number(f[14], &h.max_drawdown) || !whole_number(f[15], &h.fees) || h.end.empty())
    return false;
  if (h.period != "daily" && h.period != "weekly" && h.period != "monthly") return false;
  h.clock = clock;
  *e = h;
  return true;
}

bool make_folders(const std::string &path, std::string *failed) {
  // as the data folder's rules ask: for the player alone
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string dir = path.substr(0, slash);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
      if (failed) *failed = dir;
      return false;
    }
  }
  return true;
}

bool append_history(const std::string &path, const std::string &line, std::string *why) {
  auto fail = [&](const std::string &what) {
    if (why) *why = what + ": " + strerror(errno);
    return false;
  };
  if (path.empty()) {
    if (why) *why = "no data folder ($XDG_DATA_HOME and $HOME are not set)";
    return false;
  }
  // read as well, for the last byte; a file the player may only write to is appended to blind
  auto open_history = [&] {
    int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EACCES) fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    return fd;
  };
  // The folders are there after the first game: made (and the file tried again) only when it
  // cannot be had, so that a failure is told as it was, of the folder or of the file.
  int fd = open_history();
  if (fd < 0) {
    std::string dir;
    if (!make_folders(path, &dir)) return fail("can't make " + dir);
    fd = open_history();
  }
  if (fd < 0) return fail("can't open " + path);
  // A whole line or nothing, under the lock every game takes: games ending side by side never
  // mix their lines, and a write that fails (a full disk) takes back only its own bytes.
  append_status status = append_whole(fd, [&](int64_t size) {
    std::string text;
    if (size == 0) {
      text = HISTORY_HEADER;
      text += '\n';
    } else {
      // a last line cut short stays a line of its own (skipped when read), not the start of ours
      char last = '\n';
      if (pread(fd, &last, 1, size - 1) == 1 && last != '\n') text += '\n';
    }
    return text + line;
  });
  int e = status == APPEND_GONE ? ENOENT : errno;
  close(fd);
  errno = e;
  if (status != APPENDED) return fail("can't write " + path);
  keep_file(path.c_str());
  return true;
}

history_line_is read_history_line(std::string &line, history_entry *e) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty() || line == HISTORY_HEADER) return history_line_is::nothing;
  return parse_history_line(line, e) ? history_line_is::game : history_line_is::unreadable;
}

bool for_each_line(const std::string &path, const std::function<void(std::string &, bool whole)> &each_line,
                   int64_t from) {
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return false;
  std::unique_ptr<char[]> block(new char[1 << 16]); // a long history in a few reads
  setvbuf(f, block.get(), _IOFBF, 1 << 16);
  char *buf = nullptr;
  size_t size = 0;
  std::string line;
  // a place past the end gives no lines, one that cannot be reached none either
  bool placed = from == 0 || fseeko(f, static_cast<off_t>(from), SEEK_SET) == 0;
  for (ssize_t n; placed && (n = getline(&buf, &size, f)) > 0;) {
    line.assign(buf, static_cast<size_t>(n));
    bool whole = line.back() == '\n';
    if (whole) line.pop_back();
    each_line(line, whole);
  }
  free(buf);
  fclose(f);
  return true;
}

std::vector<std::string> blank_words(const std::string &text) {
  std::vector<std::string> words;
  for (size_t i = 0; i < text.size();) {
    if (is_blank(text[i])) {
      i++;
      continue;
    }
    size_t end = i;
    while (end < text.size() && !is_blank(text[end])) end++;
    words.push_back(text.substr(i, end - i));
    i = end;
  }
  return words;
}

bool for_each_history_game(const std::string &path,
                           const std::function<void(const history_entry &)> &each_game, int *skipped) {
  history_entry e;
  return for_each_line(path, [&](std::string &line, bool) {
    history_line_is is = read_history_line(line, &e);
    if (is == history_line_is::game)
      each_game(e);
    else if (is == history_line_is::unreadable)
      (*skipped)++;
  });
}

history_book read_history(const std::string &path) {
  history_book h{false, {}, 0};
  h.found = for_each_history_game(
      path, [&](const history_entry &e) { h.games.push_back(e); }, &h.skipped);
  return h;
}

void add_game(history_sums &s, const history_entry &e) {
  auto count = [&](history_tally &t) {
    t.games++;
    t.wins += e.total > 0;
    t.total = held_sum(t.total, e.total);
  };
  int64_t sum_before = s.running.empty() ? 0 : s.running.back();
  if (s.all.games == 0 || e.total > s.best.total) s.best = e;
  if (s.all.games == 0 || e.total < s.worst.total) s.worst = e;
  count(s.all);
  for (int16_t p = 0; p < 3; p++)
    if (e.period == period_word(p)) count(s.periods[p]);
  count(s.stocks[{e.code, e.name}]);
  s.last.push_back(e);
  if (s.last.size() > size_t(HISTORY_LAST_GAMES)) s.last.pop_front();
  s.totals.push_back(e.total);
  s.running.push_back(held_sum(sum_before, e.total));
  if (s.totals.size() > size_t(HISTORY_PICTURE_GAMES)) {
    s.totals.pop_front();
    s.running.pop_front();
  }
}

history_sums sum_history_lines(const std::string &path) {
  history_sums s;
  s.found = for_each_history_game(
      path, [&](const history_entry &e) { add_game(s, e); }, &s.skipped);
  return s;
}

history_sums sums_of(const history_book &h) {
  history_sums s;
  s.found = h.found;
  s.skipped = h.skipped;
  for (const history_entry &e : h.games) add_game(s, e);
  return s;
}

history_tally tally_games(const history_book &h, int32_t code, const char *period) {
  history_tally t{0, 0, 0};
  for (const history_entry &e : h.games) {
    if ((code != 0 && e.code != code) || (period && e.period != period)) continue;
    t.games++;
    t.wins += e.total > 0;
    t.total = held_sum(t.total, e.total);
  }
  return t;
}

int64_t held_sum(int64_t a, int64_t b) {
  int64_t sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? INT64_MAX : INT64_MIN;
}
