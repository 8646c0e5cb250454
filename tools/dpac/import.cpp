// dpac import OUTDIR [CODE=|TICKER=]FILE.csv ...: a whole data set the game plays, one dpac file
// a year and the RDD.CFG that lists them in date order.
//
// A second import into the same folder replaces the first one's data set as a whole: the new
// files are written under names that are free, then RDD.CFG is replaced in one rename, and only
// then are the old files removed. The files an import may remove are the ones an import wrote:
// it keeps their names in .dpac-import beside RDD.CFG, and removes only plain names of its own
// form (YYYY.dpac, YYYY-N.dpac) in OUTDIR. Trade logs and everything else are left alone.
#include "dpac_tool.h"

#include "market/market.h"
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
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
  std::vector<uint8_t> bytes;
  size_t stocks = 0;
  std::string name; // once written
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

std::vector<std::string> read_words(const std::string &path) {
  std::ifstream f(path);
  std::vector<std::string> words;
  std::string w;
  while (f >> w) words.push_back(w);
  return words;
}

bool write_all(int fd, const std::vector<uint8_t> &bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return fsync(fd) == 0;
}

// A file of a name nobody holds: false with errno (EEXIST when the name is taken).
bool write_new_file(const std::string &path, const std::vector<uint8_t> &bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes);
  int saved = errno;
  if (close(fd) != 0) ok = false;
  if (!ok) {
    unlink(path.c_str());
    errno = saved;
  }
  return ok;
}

// dir/name replaced in one rename by a file of this text; false with the reason.
bool replace_file(const std::string &dir, const std::string &name, const std::string &text,
                  std::string *why) {
  std::string temp = dir + "/." + name + ".XXXXXX";
  std::vector<char> buf(temp.begin(), temp.end());
  buf.push_back('\0');
  int fd = mkstemp(buf.data());
  if (fd < 0) {
    *why = std::string("can't write (") + strerror(errno) + ")";
    return false;
  }
  fchmod(fd, 0644);
  bool ok = write_all(fd, std::vector<uint8_t>(text.begin(), text.end()));
  int saved = errno;
  if (close(fd) != 0) ok = false;
  if (ok && rename(buf.data(), (dir + "/" + name).c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    unlink(buf.data());
    *why = std::string("can't write (") + strerror(saved) + ")";
  }
  return ok;
}

std::string lines(const std::vector<std::string> &names) {
  std::string text;
  for (const std::string &n : names) text += n + "\n";
  return text;
}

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

// What was made, on standard output.
void summary(const std::string &dir, const stock_inputs &in, const std::vector<year_file> &files,
             const std::vector<int> &left_out, int64_t left_out_days) {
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
    int kept = 0, traded = 0;
    int32_t from = 0, to = 0;
    for (auto &[d, rec] : s.history.days) {
      if (d < first) continue;
      if (!kept++) from = d;
      to = d;
      if (rec.volume >= 10000) traded++;
    }
    if (!kept) {
      printf("left out with its years\n");
      continue;
    }
    printf("%d day%s, %s .. %s", kept, kept == 1 ? "" : "s", date_text(from).c_str(), date_text(to).c_str());
    // a daily game at the default candle width needs 100 + 880 / 6 + 1 bars
    if (traded < 247)
      printf(", too few for a daily game at the default width (%d traded, 247 needed)", traded);
    printf("\n");
  }
  printf("files, as RDD.CFG lists them:\n");
  for (const year_file &f : files)
    printf("  %s: %zu days, %zu stock%s\n", f.name.c_str(), f.dates.size(), f.stocks,
           f.stocks == 1 ? "" : "s");
  if (!left_out.empty()) {
    std::string years = std::to_string(left_out.front());
    if (left_out.size() > 1) years += " .. " + std::to_string(left_out.back());
    printf("left out: %s (%lld days): the game reads at most %d days in %d files\n", years.c_str(),
           static_cast<long long>(left_out_days), MAXDATA, MAX_DPAC_FILES);
  }
  printf("play: cd %s && travekon --codes=all\n", shell_word(dir).c_str());
}

} // namespace

int dpac_import(int argc, char **argv) {
  if (argc < 1 || std::string(argv[0]).rfind("--", 0) == 0) usage_fault("import", "no folder given");
  std::string dir = argv[0];
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  stock_inputs in = read_stock_inputs("import", argc - 1, argv + 1);

  // One file a year; the game reads at most MAXDATA days and MAX_DPAC_FILES files, so the most
  // recent years that fit are kept.
  std::map<int, std::set<int32_t>> years;
  for (const stock_input &s : in.stocks)
    for (auto &kv : s.history.days) years[year_of(kv.first)].insert(kv.first);
  std::vector<year_file> files;
  std::vector<int> left_out;
  int64_t days = 0, left_out_days = 0;
  for (auto it = years.rbegin(); it != years.rend(); ++it) {
    int64_t n = static_cast<int64_t>(it->second.size());
    if (left_out.empty() && days + n <= MAXDATA && files.size() < MAX_DPAC_FILES) {
      days += n;
      files.push_back(year_file{it->first, {it->second.begin(), it->second.end()}, {}, 0, ""});
    } else {
      left_out.insert(left_out.begin(), it->first);
      left_out_days += n;
    }
  }
  std::reverse(files.begin(), files.end());
  for (year_file &f : files) {
    dpac_image image = stocks_image(in.stocks, f.dates, true);
    f.stocks = image.stocks.size();
    f.bytes = dpac_bytes(image);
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
  auto fail = [&](const std::string &where, const std::string &why) {
    for (const std::string &name : written) unlink((dir + "/" + name).c_str());
    if (made_dir) rmdir(dir.c_str());
    stop(where, why);
  };

  const std::string rdd = dir + "/" + RDD_CFG, manifest = dir + "/" + MANIFEST;
  bool had_manifest = lexists(manifest);
  if (lexists(rdd) && !had_manifest)
    fail(rdd, "not written by dpac import, so it is left alone: import into another folder, or move it away");
  std::vector<std::string> old_names;
  for (const std::string &w : read_words(manifest))
    if (import_name(w) && std::find(old_names.begin(), old_names.end(), w) == old_names.end())
      old_names.push_back(w);
  std::string old_manifest;
  if (had_manifest) {
    std::ifstream f(manifest, std::ios::binary);
    std::ostringstream text;
    text << f.rdbuf();
    old_manifest = text.str();
  }

  say_warnings(in);
  // The new files, each under the first free name of its year.
  for (year_file &f : files) {
    for (int n = 1;; n++) {
      std::string name = std::to_string(f.year) + (n == 1 ? "" : "-" + std::to_string(n)) + ".dpac";
      if (std::find(old_names.begin(), old_names.end(), name) != old_names.end()) continue;
      if (write_new_file(dir + "/" + name, f.bytes)) {
        f.name = name;
        written.push_back(name);
        break;
      }
      if (errno != EEXIST) fail(dir + "/" + name, std::string("can't write (") + strerror(errno) + ")");
    }
  }

  // Both sets are the import's own until the old one is gone; RDD.CFG is the moment of change.
  std::vector<std::string> both = old_names;
  both.insert(both.end(), written.begin(), written.end());
  std::string why;
  if (!replace_file(dir, MANIFEST, lines(both), &why)) fail(manifest, why);
  if (!replace_file(dir, RDD_CFG, lines(written), &why)) {
    std::string ignored;
    if (had_manifest)
      replace_file(dir, MANIFEST, old_manifest, &ignored);
    else
      unlink(manifest.c_str());
    fail(rdd, why);
  }
  fsync(dir_fd);
  // A file that cannot be removed stays in the list, for the next import to remove.
  std::vector<std::string> left = written;
  for (const std::string &name : old_names) {
    if (std::find(written.begin(), written.end(), name) != written.end()) continue;
    std::string path = dir + "/" + name;
    struct stat old;
    if (lstat(path.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) continue;
    if (unlink(path.c_str()) != 0) {
      fprintf(stderr, "dpac: %s: can't remove the old file (%s)\n", path.c_str(), strerror(errno));
      left.push_back(name);
    }
  }
  if (!replace_file(dir, MANIFEST, lines(left), &why))
    fprintf(stderr, "dpac: %s: %s\n", manifest.c_str(), why.c_str());
  fsync(dir_fd);
  close(dir_fd);

  say_codes(in);
  summary(dir, in, files, left_out, left_out_days);
  return 0;
}
