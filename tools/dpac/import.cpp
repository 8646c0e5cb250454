// dpac import OUTDIR [CODE=|TICKER=]FILE.csv ...: a whole data set the game plays, one dpac file
// a year and the RDD.CFG that lists them in date order.
//
// A second import into the same folder replaces the first one's data set as a whole: the new
// files are written under names that are free, then RDD.CFG is replaced in one rename, and only
// then are the old files removed. The files an import may remove are the ones an import wrote:
// it keeps their names in its record, .dpac-import beside RDD.CFG, before it writes them, and
// removes only plain names of its own form (YYYY.dpac, YYYY-N.dpac) in OUTDIR. So an import
// killed on the way leaves nothing the next one does not remove. Trade logs and everything else
// are left alone. The record also keeps the code each ticker got, so that a ticker keeps its
// code, and so its trade log, from one import to the next.
#include "dpac_tool.h"

#include "market/market.h"
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

const char RDD_CFG[] = "RDD.CFG";
const char MANIFEST[] = ".dpac-import"; // the names of the files the last import wrote

struct year_file {
  int year;
  std::vector<int32_t> dates;
  std::vector<const stock_input *> stocks; // those with a day in the year
  std::string name;                        // once written
};

int year_of(int32_t yymmdd) { return 1900 + yymmdd / 10000; }

bool lexists(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// A name of the form an import gives its files: YYYY.dpac or YYYY-N.dpac, no folder.
bool import_name(const std::string &w) {
  size_t n = w.size();
  if (n < 9 || w.compare(n - 5, 5, ".dpac") != 0) return false;
  std::string stem = w.substr(0, n - 5);
  if (stem.size() < 4 ||
      !std::all_of(stem.begin(), stem.begin() + 4, [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  if (stem.size() == 4) return true;
  return stem[4] == '-' && stem.size() > 5 &&
         std::all_of(stem.begin() + 5, stem.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool write_piece(int fd, const uint8_t *bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool write_all(int fd, const std::vector<uint8_t> &bytes) {
  return write_piece(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
}

// A file of a name nobody holds: false with errno (EEXIST when the name is taken).
// The year's file written in pieces as they are made.
bool write_new_file(const std::string &path, const stock_inputs &in, const year_file &f) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  write_point("import: file made");
  bool ok = put_stocks(in, f.stocks, f.dates,
                       [&](const uint8_t *piece, size_t size) { return write_piece(fd, piece, size); }) &&
            fsync(fd) == 0;
  int saved = errno;
  if (close(fd) != 0) ok = false;
  if (!ok) {
    unlink(path.c_str());
    errno = saved;
  }
  write_point("import: file written");
  return ok;
}

// The name a file is written under before it takes the place of dir/name: a fixed one, which
// only an import holding the folder writes, so an import killed on the way leaves it for the
// next to remove.
std::string temp_name(const std::string &name) { return "." + name + ".new"; }

// dir/name replaced in one rename by a file of this text; false with the reason.
bool replace_file(const std::string &dir, const std::string &name, const std::string &text,
                  std::string *why) {
  std::string temp = dir + "/" + temp_name(name);
  unlink(temp.c_str());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    *why = std::string("can't write (") + strerror(errno) + ")";
    return false;
  }
  bool ok = write_all(fd, std::vector<uint8_t>(text.begin(), text.end()));
  int saved = errno;
  if (close(fd) != 0) ok = false;
  write_point("import: temp written");
  if (ok && rename(temp.c_str(), (dir + "/" + name).c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    *why = std::string("can't write (") + strerror(saved) + ")";
  }
  write_point("import: file replaced");
  return ok;
}

// ---- the import's own record, .dpac-import ------------------------------------------------------
// The names of the files imports wrote in the folder and have not removed, one a line: of the
// data set RDD.CFG lists, and of one an import on the way is writing (listed before they are
// written); then a line "code CODE TICKER" for each ticker an import gave a code. A record the
// import cannot read as its own is read as far as it can: only plain names of the import's form
// count, and only codes of 1..MAX_CODE that no other ticker before holds. (An import of the
// version before reads the names alone: the words of a code line are none.)

struct import_record {
  bool found = false;                   // the folder has one
  std::string text;                     // as it was, to put back should this import fail
  std::vector<std::string> files;       // its names of the import's form, each once
  std::map<std::string, int32_t> codes; // by ticker
};

// "code 9001 ACME": false for a line of another kind or a code the format cannot hold.
bool code_line(const std::string &line, std::string *ticker, int32_t *code) {
  if (line.compare(0, 5, "code ") != 0) return false;
  size_t blank = line.find(' ', 5);
  if (blank == std::string::npos || blank == 5 || blank > 12 || blank + 1 == line.size()) return false;
  std::string digits = line.substr(5, blank - 5);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  long n = atol(digits.c_str());
  if (n < 1 || n > MAX_CODE) return false;
  *code = static_cast<int32_t>(n);
  *ticker = line.substr(blank + 1);
  return true;
}

import_record read_record(const std::string &dir) {
  import_record r;
  const std::string path = dir + "/" + MANIFEST;
  r.found = lexists(path);
  if (!r.found) return r;
  std::ifstream f(path, std::ios::binary);
  std::ostringstream text;
  text << f.rdbuf();
  r.text = text.str();
  std::set<int32_t> held;
  std::istringstream lines_of(r.text);
  for (std::string line; std::getline(lines_of, line);) {
    std::string ticker;
    int32_t code;
    if (code_line(line, &ticker, &code)) {
      if (!held.count(code) && r.codes.emplace(ticker, code).second) held.insert(code);
      continue;
    }
    std::istringstream words(line);
    for (std::string w; words >> w;)
      if (import_name(w) && std::find(r.files.begin(), r.files.end(), w) == r.files.end())
        r.files.push_back(w);
  }
  return r;
}

std::string record_text(const std::vector<std::string> &files) {
  std::string text;
  for (const std::string &n : files) text += n + "\n";
  return text;
}

bool write_record(const std::string &dir, const std::vector<std::string> &files,
                  const std::map<std::string, int32_t> &codes, std::string *why) {
  std::string text = record_text(files);
  for (const auto &[ticker, code] : codes) text += "code " + std::to_string(code) + " " + ticker + "\n";
  return replace_file(dir, MANIFEST, text, why);
}

// The record as it was before this import (none, if there was none).
void restore_record(const std::string &dir, const import_record &old) {
  std::string ignored;
  if (old.found)
    replace_file(dir, MANIFEST, old.text, &ignored);
  else
    unlink((dir + "/" + MANIFEST).c_str());
}

// What an import killed on the way left of its own besides its listed files: its temporary
// files (also those of the import before this version, NAME.XXXXXX by mkstemp), regular files
// only.
void remove_leftovers(const std::string &dir) {
  for (const char *name : {RDD_CFG, MANIFEST}) {
    std::string fixed = dir + "/" + temp_name(name);
    struct stat st;
    if (lstat(fixed.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(fixed.c_str());
  }
  std::error_code ec;
  for (const auto &entry : std::filesystem::directory_iterator(dir, ec)) {
    std::string n = entry.path().filename().string();
    for (const char *name : {RDD_CFG, MANIFEST}) {
      std::string prefix = std::string(".") + name + ".";
      if (n.size() != prefix.size() + 6 || n.compare(0, prefix.size(), prefix) != 0 ||
          !std::all_of(n.begin() + static_cast<long>(prefix.size()), n.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
        continue;
      struct stat st;
      if (lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(entry.path().c_str());
    }
  }
}

std::string lines(const std::vector<std::string> &names) { return record_text(names); }

// A folder name as a shell takes it.
std::string shell_word(const std::string &s) {
  if (!s.empty() &&
      s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._/-+") ==
          std::string::npos)
    return s;
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The bars a stock brings to a daily game: its days from the first kept date on with 10,000
// shares or more (the game makes no bar of a day without).
struct stock_bars {
  int kept = 0, traded = 0;
  int32_t from = 0, to = 0;
};

stock_bars bars_of(const stock_input &s, int32_t first) {
  stock_bars b;
  for (auto it = s.years.lower_bound(year_of(first)); it != s.years.end(); ++it) {
    if (!b.kept) b.from = it->second.first;
    b.kept += it->second.days;
    b.to = it->second.last;
    b.traded += it->second.traded;
  }
  return b;
}

// A daily game needs 100 + 880 / width + 1 bars; the narrowest candles from the default 6 on that
// a stock of these bars fills, 0 when none does (101 bars at the least, candles over 880 wide).
constexpr int DEFAULT_WIDTH = 6, WIDEST = 881;
int width_for(int bars) {
  for (int g = DEFAULT_WIDTH; g <= WIDEST; g++)
    if (100 + 880 / g + 1 <= bars) return g;
  return 0;
}
int bars_needed(int width) { return 100 + 880 / width + 1; }

// The starting fund, in the game's 10,000 yen of -S, that buys three units (1,000 shares each)
// at the dearest close of the stock, with room for the fees; the largest -S is 32767.
constexpr int64_t DEFAULT_FUND = 500, LARGEST_FUND = 32767;
int64_t fund_for(const stock_input &s, int32_t first) {
  int64_t dearest = 0;
  for (auto it = s.years.lower_bound(year_of(first)); it != s.years.end(); ++it)
    dearest = std::max<int64_t>(dearest, it->second.dearest);
  int64_t yen = dearest * 1000 * 3 * 102 / 100, fund = (yen + 999999) / 1000000 * 100; // in 100s of -S
  return std::min(std::max(fund, DEFAULT_FUND), LARGEST_FUND);
}

// The game as the player runs it from the data set's folder: travekon on the PATH, or the
// program beside this dpac when that is another (a build's: "../build/travekon").
std::string game_word(const std::string &dir) {
  size_t slash = dpac_program.rfind('/');
  if (slash == std::string::npos) return "travekon";
  std::string beside = dpac_program.substr(0, slash + 1) + "travekon";
  if (access(beside.c_str(), X_OK) != 0) return "travekon";
  char real_beside[PATH_MAX];
  if (!realpath(beside.c_str(), real_beside)) return "travekon";
  const char *path = getenv("PATH");
  std::string dirs = path ? path : "";
  for (size_t at = 0; at <= dirs.size();) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = (end == at ? std::string(".") : dirs.substr(at, end - at)) + "/travekon";
    char real[PATH_MAX];
    if (access(candidate.c_str(), X_OK) == 0 && realpath(candidate.c_str(), real))
      return strcmp(real, real_beside) == 0 ? "travekon" : real_beside;
    at = end + 1;
  }
  // from the folder: up as many steps as it is deep, when both are plain relative paths
  bool plain = beside[0] != '/' && dir[0] != '/';
  std::string from_dir;
  std::istringstream parts(dir);
  for (std::string part; plain && std::getline(parts, part, '/');) {
    if (part == "..") plain = false;
    if (!part.empty() && part != ".") from_dir += "../";
  }
  if (!plain) return real_beside;
  if (beside.compare(0, 2, "./") == 0) beside = beside.substr(2);
  return from_dir + beside;
}

// What the game needs to play the data set: the widest candles any stock needs, 0 when no stock
// can be played at all; the fund the dearest stock needs.
struct play_words {
  int width = DEFAULT_WIDTH;
  int64_t fund = DEFAULT_FUND;
};

play_words words_for(const stock_inputs &in, int32_t first) {
  play_words w{0, DEFAULT_FUND};
  for (const stock_input &s : in.stocks) {
    int g = width_for(bars_of(s, first).traded);
    if (g == 0) continue;
    w.width = std::max(w.width, g);
    w.fund = std::max(w.fund, fund_for(s, first));
  }
  return w;
}

// What was made, on standard output.
void summary(const std::string &dir, const stock_inputs &in, const std::vector<year_file> &files,
             const std::vector<int> &left_out, int64_t left_out_days, const play_words &play) {
  int32_t first = files.front().dates.front(), last = files.back().dates.back();
  int64_t days = 0;
  for (const year_file &f : files) days += static_cast<int64_t>(f.dates.size());
  printf("%s: %zu stock%s, %s .. %s, %lld days in %zu file%s\n", dir.c_str(), in.stocks.size(),
         in.stocks.size() == 1 ? "" : "s", date_text(first).c_str(), date_text(last).c_str(),
         static_cast<long long>(days), files.size(), files.size() == 1 ? "" : "s");
  printf("stocks:\n");
  for (const stock_input &s : in.stocks) {
    std::string name = sjis_to_utf8(s.name);
    printf("  %d%s%s (%s): ", s.code, name.empty() ? "" : " ", name.c_str(), s.file.c_str());
    stock_bars b = bars_of(s, first);
    if (!b.kept) {
      printf("left out with its years\n");
      continue;
    }
    printf("%d day%s, %s .. %s", b.kept, b.kept == 1 ? "" : "s", date_text(b.from).c_str(),
           date_text(b.to).c_str());
    int g = width_for(b.traded);
    if (g == 0)
      printf(", too few for a game at any width (%d traded, %d needed)", b.traded, bars_needed(WIDEST));
    else if (g != DEFAULT_WIDTH)
      printf(", too few for a daily game at the default width (%d traded, %d needed): -G%d plays it",
             b.traded, bars_needed(DEFAULT_WIDTH), g);
    if (g && fund_for(s, first) == LARGEST_FUND)
      printf(", dear: the largest fund (-S%lld) may buy no unit", static_cast<long long>(LARGEST_FUND));
    printf("\n");
  }
  printf("files, as RDD.CFG lists them:\n");
  for (const year_file &f : files)
    printf("  %s: %zu days, %zu stock%s\n", f.name.c_str(), f.dates.size(), f.stocks.size(),
           f.stocks.size() == 1 ? "" : "s");
  if (!left_out.empty()) {
    std::string years = std::to_string(left_out.front());
    if (left_out.size() > 1) years += " .. " + std::to_string(left_out.back());
    printf("left out: %s (%lld days): the game reads at most %d days in %d files\n", years.c_str(),
           static_cast<long long>(left_out_days), MAXDATA, MAX_DPAC_FILES);
  }
  std::string words = " --codes=all";
  if (play.width != DEFAULT_WIDTH) words += " -G" + std::to_string(play.width);
  // a larger fund keeps the game's loss limit and target in proportion (-L50 and -T100 of -S500)
  if (play.fund != DEFAULT_FUND)
    words += " -S" + std::to_string(play.fund) + " -L" + std::to_string(play.fund / 10) + " -T" +
             std::to_string(play.fund / 5);
  printf("play: cd %s && %s%s\n", shell_word(dir).c_str(), shell_word(game_word(dir)).c_str(), words.c_str());
}

} // namespace

int dpac_import(int argc, char **argv) {
  if (argc < 1 || std::string(argv[0]).rfind("--", 0) == 0) usage_fault("import", "no folder given");
  std::string dir = argv[0];
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  stock_inputs in = read_stock_inputs("import", argc - 1, argv + 1, true);

  // One file a year; the game reads at most MAXDATA days and MAX_DPAC_FILES files, so the most
  // recent years that fit are kept.
  std::map<int, std::vector<int32_t>> years;
  for (int32_t day : in.dates) years[year_of(day)].push_back(day);
  std::vector<year_file> files;
  std::vector<int> left_out;
  int64_t days = 0, left_out_days = 0;
  for (auto it = years.rbegin(); it != years.rend(); ++it) {
    int64_t n = static_cast<int64_t>(it->second.size());
    if (left_out.empty() && days + n <= MAXDATA && files.size() < MAX_DPAC_FILES) {
      days += n;
      files.push_back(year_file{it->first, it->second, {}, ""});
    } else {
      left_out.insert(left_out.begin(), it->first);
      left_out_days += n;
    }
  }
  std::reverse(files.begin(), files.end());
  // A data set no stock of which fills a chart is refused before anything is written.
  play_words play = words_for(in, files.front().dates.front());
  if (play.width == 0) {
    int most = 0;
    for (const stock_input &s : in.stocks)
      most = std::max(most, bars_of(s, files.front().dates.front()).traded);
    stop("import", "no stock has bars enough for a game at any width (" + std::to_string(most) +
                       " at most, " + std::to_string(bars_needed(WIDEST)) +
                       " needed): a longer history plays");
  }

  // The folder, held by this import alone while it writes.
  bool made_dir = !lexists(dir);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    stop(dir, ec ? "can't make the folder (" + ec.message() + ")" : "not a folder");
  int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) stop(dir, std::string("can't open the folder (") + strerror(errno) + ")");
  // A file system without locks is written without one.
  if (flock(dir_fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
    stop(dir, "another dpac import is writing there");
  std::vector<std::string> written;
  bool record_changed = false;
  import_record old;
  auto fail = [&](const std::string &where, const std::string &why) {
    for (const std::string &name : written) unlink((dir + "/" + name).c_str());
    if (record_changed) restore_record(dir, old);
    if (made_dir) rmdir(dir.c_str());
    stop(where, why);
  };

  const std::string rdd = dir + "/" + RDD_CFG, manifest = dir + "/" + MANIFEST;
  old = read_record(dir);
  if (lexists(rdd) && !old.found)
    fail(rdd, "not written by dpac import, so it is left alone: import into another folder, or move it away");
  remove_leftovers(dir);
  std::map<std::string, int32_t> codes = old.codes;
  assign_codes(&in, &codes);
  for (year_file &f : files) {
    for (const stock_input &s : in.stocks)
      if (s.years.count(f.year)) f.stocks.push_back(&s);
  }
  // The files of the record: the data set's, and what an import killed on the way had listed.
  const std::vector<std::string> &old_names = old.files;
  auto taken = [&](const std::string &name, const std::vector<std::string> &planned) {
    return std::find(old_names.begin(), old_names.end(), name) != old_names.end() ||
           std::find(planned.begin(), planned.end(), name) != planned.end() || lexists(dir + "/" + name);
  };
  // A year's file gets the first of YYYY.dpac, YYYY-2.dpac, ... that is free.
  auto free_name = [&](int year, const std::vector<std::string> &planned) {
    for (int n = 1;; n++) {
      std::string name = std::to_string(year);
      if (n > 1) name.append("-").append(std::to_string(n));
      name.append(".dpac");
      if (!taken(name, planned)) return name;
    }
  };

  say_warnings(in);
  // Both sets are the import's own until the old one is gone, and the new files are in the
  // record before they are written, so an import killed at any point leaves only files of its
  // record (or its temporary ones), which the next import removes.
  std::vector<std::string> planned;
  for (const year_file &f : files) planned.push_back(free_name(f.year, planned));
  std::vector<std::string> both = old_names;
  both.insert(both.end(), planned.begin(), planned.end());
  std::string why;
  record_changed = true;
  if (!write_record(dir, both, codes, &why)) fail(manifest, why);
  for (size_t i = 0; i < files.size(); i++) {
    year_file &f = files[i];
    while (!write_new_file(dir + "/" + planned[i], in, f)) {
      if (errno != EEXIST) fail(dir + "/" + planned[i], std::string("can't write (") + strerror(errno) + ")");
      // someone made a file of that name meanwhile: another name, in the record first
      planned[i] = free_name(f.year, planned);
      both.push_back(planned[i]);
      if (!write_record(dir, both, codes, &why)) fail(manifest, why);
    }
    f.name = planned[i];
    written.push_back(planned[i]);
  }

  if (!replace_file(dir, RDD_CFG, lines(written), &why)) fail(rdd, why);
  fsync(dir_fd);
  // A file that cannot be removed stays in the record, for the next import to remove.
  std::vector<std::string> left = written;
  for (const std::string &name : old_names) {
    if (std::find(written.begin(), written.end(), name) != written.end()) continue;
    std::string path = dir + "/" + name;
    struct stat old_file;
    if (lstat(path.c_str(), &old_file) != 0 || !S_ISREG(old_file.st_mode)) continue;
    if (unlink(path.c_str()) != 0) {
      fprintf(stderr, "dpac: %s: can't remove the old file (%s)\n", path.c_str(), strerror(errno));
      left.push_back(name);
    }
    write_point("import: old file removed");
  }
  if (!write_record(dir, left, codes, &why)) fprintf(stderr, "dpac: %s: %s\n", manifest.c_str(), why.c_str());
  fsync(dir_fd);
  close(dir_fd);

  say_codes(in);
  summary(dir, in, files, left_out, left_out_days, play);
  return 0;
}
