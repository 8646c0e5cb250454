// The history's sums, kept beside history.csv (history.sums) so that a long history is not read
// whole after every game: the file names the part of history.csv it sums (its size, and
// fingerprints of that part's first and last bytes); what was appended since is read and added,
// and the sums are written again. Sums that do not fit the file (missing, damaged, of another
// file, of a file cut short or rewritten) are made again from the whole file: history.csv stays
// the truth, and the sums are only what the screens would work out of it.
#include "game/game.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

const char SUMS_MAGIC[] = "travekon history sums 2"; // 2: a stock is its code and name
constexpr int64_t PRINT_BYTES = 4096;                // the part's first and last bytes that fingerprint it

// Where history.csv was when its sums were made, and what they cover of it.
struct covered_part {
  uint64_t dev = 0, ino = 0;
  int64_t size = 0, mtime_ns = 0;
  uint64_t head = 0, tail = 0;
};

uint64_t fnv(const std::string &bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

// The fingerprints of the first size bytes of the open file; false when they cannot be read.
bool prints_of(int fd, int64_t size, uint64_t *head, uint64_t *tail) {
  auto bytes_at = [&](int64_t at, int64_t n, std::string *out) {
    out->assign(size_t(n), '\0');
    for (int64_t got = 0; got < n;) {
      ssize_t r = pread(fd, out->data() + got, size_t(n - got), off_t(at + got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      got += r;
    }
    return true;
  };
  std::string first, last;
  int64_t n = std::min(size, PRINT_BYTES);
  if (!bytes_at(0, n, &first) || !bytes_at(size - n, n, &last)) return false;
  *head = fnv(first);
  *tail = fnv(last);
  return true;
}

std::string sums_path(const std::string &path) {
  std::string base = path.size() > 4 && path.compare(path.size() - 4, 4, ".csv") == 0
                         ? path.substr(0, path.size() - 4)
                         : path;
  return base + ".sums";
}

// A stock's name in the sums as n and its bytes in hex: one word whatever the name holds.
std::string hex_of(const std::string &bytes) {
  static const char DIGITS[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {DIGITS[c >> 4], DIGITS[c & 15]};
  return out;
}

bool bytes_of_hex(const std::string &word, std::string *bytes) {
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  if (word.empty() || word[0] != 'n' || word.size() % 2 != 1) return false;
  bytes->clear();
  for (size_t i = 1; i < word.size(); i += 2) {
    int hi = digit(word[i]), lo = digit(word[i + 1]);
    if (hi < 0 || lo < 0) return false;
    *bytes += char(hi << 4 | lo);
  }
  return true;
}

// The sums' words one after another, as they were written: parted by blanks, the numbers in
// decimal. A word that is not what was written fails the rest, and the sums are made again.
struct sums_words {
  const std::string &text;
  size_t at = 0;
  bool ok = true;

  sums_words &operator>>(std::string &word) {
    while (at < text.size() && is_blank(text[at])) at++;
    size_t from = at;
    while (at < text.size() && !is_blank(text[at])) at++;
    ok = ok && at > from;
    word.assign(text, from, at - from);
    return *this;
  }
  template <class T, class = std::enable_if_t<std::is_integral_v<T>>>
  sums_words &operator>>(T &n) {
    std::string word;
    *this >> word;
    const char *end = word.data() + word.size();
    ok = ok && std::from_chars(word.data(), end, n).ptr == end;
    return *this;
  }
  // The rest of the line, up to its '\n'; none at the end of the text.
  bool line(std::string *rest) {
    ok = ok && at < text.size();
    if (!ok) return false;
    size_t end = std::min(text.find('\n', at), text.size());
    rest->assign(text, at, end - at);
    at = end + 1;
    return true;
  }
  explicit operator bool() const { return ok; }
};

// Decimal words to the sums' text.
void put_words(std::string &) {}
template <class T, class... Rest>
void put_words(std::string &out, const T &first, const Rest &...rest) {
  if constexpr (std::is_integral_v<T>)
    out += std::to_string(first);
  else
    out += first;
  put_words(out, rest...);
}

void put_tally(std::string &out, const history_tally &t) {
  put_words(out, t.games, " ", t.wins, " ", t.total);
}

bool get_tally(sums_words &in, history_tally *t) { return bool(in >> t->games >> t->wins >> t->total); }

// An entry kept as its line of history.csv; one whose line does not read back the same is not
// kept (the sums are then not written).
bool put_entry(std::string &out, const char *what, const history_entry &e) {
  std::string line = history_line(e);
  history_entry back;
  line.pop_back();
  if (!parse_history_line(line, &back) || !(back == e)) return false;
  put_words(out, what, " ", line, "\n");
  return true;
}

bool get_entry(sums_words &in, const char *what, history_entry *e) {
  std::string word, line;
  if (!(in >> word) || word != what || in.at >= in.text.size() || in.text[in.at] != ' ') return false;
  in.at++;
  return in.line(&line) && parse_history_line(line, e);
}

std::string sums_text(const history_sums &s, const covered_part &c, bool *ok) {
  std::string out;
  put_words(out, SUMS_MAGIC, "\n", "file ", c.dev, " ", c.ino, " ", c.size, " ", c.mtime_ns, " ", c.head, " ",
            c.tail, "\n");
  put_words(out, "skipped ", s.skipped, "\nall ");
  put_tally(out, s.all);
  for (const history_tally &t : s.periods) {
    out += "\nperiod ";
    put_tally(out, t);
  }
  put_words(out, "\nstocks ", s.stocks.size(), "\n");
  for (const auto &[stock, t] : s.stocks) {
    put_words(out, stock.first, " ");
    put_tally(out, t);
    put_words(out, " n", hex_of(stock.second), "\n");
  }
  *ok = true;
  if (s.all.games > 0) *ok = put_entry(out, "best", s.best) && put_entry(out, "worst", s.worst);
  put_words(out, "last ", s.last.size(), "\n");
  for (const history_entry &e : s.last) *ok = *ok && put_entry(out, "game", e);
  put_words(out, "picture ", s.totals.size(), "\n");
  for (size_t i = 0; i < s.totals.size(); i++) put_words(out, s.totals[i], " ", s.running[i], "\n");
  out += "end\n";
  return out;
}

bool read_sums(const std::string &text, history_sums *s, covered_part *c) {
  sums_words in{text};
  std::string line, word;
  if (!in.line(&line) || line != SUMS_MAGIC) return false;
  size_t count = 0;
  if (!(in >> word >> c->dev >> c->ino >> c->size >> c->mtime_ns >> c->head >> c->tail) || word != "file")
    return false;
  if (!(in >> word >> s->skipped) || word != "skipped") return false;
  if (!(in >> word) || word != "all" || !get_tally(in, &s->all)) return false;
  for (history_tally &t : s->periods)
    if (!(in >> word) || word != "period" || !get_tally(in, &t)) return false;
  if (!(in >> word >> count) || word != "stocks") return false;
  for (size_t i = 0; i < count; i++) {
    int32_t code;
    history_tally t;
    std::string name;
    if (!(in >> code) || !get_tally(in, &t) || !(in >> word) || !bytes_of_hex(word, &name)) return false;
    s->stocks[{code, name}] = t;
  }
  if (s->all.games > 0 && (!get_entry(in, "best", &s->best) || !get_entry(in, "worst", &s->worst)))
    return false;
  if (!(in >> word >> count) || word != "last" || count > size_t(HISTORY_LAST_GAMES)) return false;
  for (size_t i = 0; i < count; i++) {
    history_entry e;
    if (!get_entry(in, "game", &e)) return false;
    s->last.push_back(e);
  }
  if (!(in >> word >> count) || word != "picture" || count > size_t(HISTORY_PICTURE_GAMES)) return false;
  for (size_t i = 0; i < count; i++) {
    int64_t total, running;
    if (!(in >> total >> running)) return false;
    s->totals.push_back(total);
    s->running.push_back(running);
  }
  return in >> word && word == "end" && s->skipped >= 0 && s->all.games >= 0 && c->size >= 0;
}

std::string file_text(const std::string &path) {
  std::string text;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[65536];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buf, size_t(n));
  }
  close(fd);
  return text;
}

// The sums written whole under a name of this process's, then put in place in one step.
void write_sums(const std::string &path, const std::string &text) {
  std::string part = path + "." + std::to_string(getpid());
  int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
  ok = close(fd) == 0 && ok;
  if (!ok || rename(part.c_str(), path.c_str()) != 0) unlink(part.c_str());
}

} // namespace

history_sums sum_history(const std::string &path) {
  history_sums s;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) close(fd);
    return sum_history_lines(path); // no file to keep sums of (or none at all)
  }
  covered_part now{uint64_t(st.st_dev),
                   uint64_t(st.st_ino),
                   0,
                   int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                   0,
                   0};
  std::string kept_path = sums_path(path);
  covered_part kept;
  bool fits = read_sums(file_text(kept_path), &s, &kept) && kept.dev == now.dev && kept.ino == now.ino &&
              kept.size <= int64_t(st.st_size) &&
              (kept.size < int64_t(st.st_size) || kept.mtime_ns == now.mtime_ns);
  uint64_t head = 0, tail = 0;
  fits = fits && prints_of(fd, kept.size, &head, &tail) && head == kept.head && tail == kept.tail;
  close(fd);
  if (!fits) {
    s = history_sums{};
    kept = covered_part{};
  }
  s.found = true;
  if (fits && kept.size == int64_t(st.st_size)) return s; // nothing added since

  // The lines after the part summed: each whole line is added to the sums kept; a last line
  // without its end (a game's line being written, or one cut short) only to what is shown.
  int64_t at = kept.size;
  history_sums shown;
  bool open_line = false;
  history_entry e;
  bool opened = for_each_line(
      path,
      [&](std::string &line, bool whole) {
        if (!whole) shown = s, open_line = true;
        history_sums &to = whole ? s : shown;
        if (whole) at += int64_t(line.size()) + 1;
        history_line_is is = read_history_line(line, &e);
        if (is == history_line_is::game)
          add_game(to, e);
        else if (is == history_line_is::unreadable)
          to.skipped++;
      },
      kept.size);
  if (!opened) return sum_history_lines(path);
  // the sums of what was read, written for the next reader (the file's time now)
  fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  covered_part c = now;
  c.size = at;
  if (fd >= 0 && fstat(fd, &st) == 0 && uint64_t(st.st_ino) == now.ino &&
      prints_of(fd, at, &c.head, &c.tail)) {
    c.mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    bool ok = false;
    std::string text = sums_text(s, c, &ok);
    if (ok) write_sums(kept_path, text);
  }
  if (fd >= 0) close(fd);
  return open_line ? shown : s;
}
