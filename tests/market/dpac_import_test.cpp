// dpac import through the binaries: CSV exports into a data set that the game plays with
// --codes=all, a second import that replaces the first whole, failures that change nothing, and
// the files an import must never touch.
#include "support/fixture.h"
#include "support/real_calendar.h"

#include "dpac_tool.h"
#include "market/market.h"
#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <climits>
#include <csignal>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

namespace {

// How an export writes its dates.
enum date_style { DASHED, SLASHED };

std::string date_text(int32_t yymmdd, date_style style) {
  char buf[16];
  const char *fmt = style == DASHED ? "%04d-%02d-%02d" : "%04d/%02d/%02d";
  snprintf(buf, sizeof buf, fmt, 1900 + yymmdd / 10000, yymmdd / 100 % 100, yymmdd % 100);
  return buf;
}

// A price history as a finance site exports it: a row a day, prices of a walk of about 2 % a
// day (in cents, shown as currency units with two decimals, when cents), an Adj Close column,
// and "null" rows on the days of nulls.
std::string export_csv(const std::vector<int32_t> &days, uint32_t seed, int32_t start, char sep,
                       date_style style, bool cents, const std::set<int32_t> &nulls = {}) {
  fixture::stock walk = fixture::walk_stock(1, "", days.size(), seed, start);
  std::string s = std::string("Date") + sep + "Open" + sep + "High" + sep + "Low" + sep + "Close" + sep +
                  "Adj Close" + sep + "Volume\n";
  auto price = [&](int32_t p) {
    char buf[32];
    if (cents)
      snprintf(buf, sizeof buf, "%d.%02d", p / 100, p % 100);
    else
      snprintf(buf, sizeof buf, "%d", p);
    return std::string(buf);
  };
  for (size_t i = 0; i < days.size(); i++) {
    s += date_text(days[i], style);
    if (nulls.count(days[i])) {
      for (int k = 0; k < 6; k++) s += std::string(1, sep) + "null";
    } else {
      const fixture::day &d = walk.days[i];
      for (int32_t p : {d.open, d.high, d.low, d.close, d.close}) s += sep + price(p);
      s += sep + std::to_string(d.volume);
    }
    s += "\n";
  }
  return s;
}

// Every calendar day from first to last, both included.
std::vector<int32_t> every_day(int32_t first, int32_t last) {
  std::vector<int32_t> out;
  for (int32_t d = first; d <= last; d = fixture::real_date_after(d, 1)) out.push_back(d);
  return out;
}

// A clock whose first draw among k codes is index i.
int64_t clock_for(int64_t k, int64_t i) {
  for (int64_t clock = 0;; clock++) {
    seed_random(static_cast<uint32_t>(clock));
    if (random_number() * k / 32768 == i) return clock;
  }
}

// Every entry of a folder: a file's bytes, a link's target, or that it is a folder.
std::map<std::string, std::string> snapshot(const std::string &dir) {
  std::map<std::string, std::string> out;
  DIR *d = opendir(dir.c_str());
  if (!d) return out;
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name, path = dir + "/" + name;
    if (name == "." || name == "..") continue;
    struct stat st;
    lstat(path.c_str(), &st);
    if (S_ISLNK(st.st_mode)) {
      char target[512];
      ssize_t n = readlink(path.c_str(), target, sizeof target);
      out[name] = "-> " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
    } else if (S_ISDIR(st.st_mode)) {
      out[name] = "<folder>";
    } else {
      out[name] = fixture::read_bytes(path);
    }
  }
  closedir(d);
  return out;
}

bool exists(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The folder of the dpac the tests run, as the fixture finds it ("" when it is on the PATH).
std::string bin_dir() {
  const char *dpac = getenv("DPAC_BIN"), *game = getenv("TRAVEKON_BIN");
  std::string bin = dpac && *dpac ? dpac : game ? game : "";
  size_t slash = bin.rfind('/');
  return slash == std::string::npos ? "" : bin.substr(0, slash);
}

// The game as the "play:" line names it when dpac is run by its path: the one beside it.
std::string game_beside() {
  char real[PATH_MAX];
  if (bin_dir().empty() || !realpath((bin_dir() + "/travekon").c_str(), real)) return "travekon";
  return real;
}

// The file names of the import's record, without its lines of codes.
std::string record_files(const std::string &record) {
  std::istringstream lines(record);
  std::string out;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("code ", 0) != 0) out += line + "\n";
  return out;
}

class DpacImport : public ::testing::Test {
protected:
  std::string dir;
  void SetUp() override { dir = fixture::make_temp_dir("import"); }
  void TearDown() override { system(("rm -rf " + fixture::shell_quote(dir)).c_str()); }
  std::string at(const std::string &name) const { return dir + "/" + name; }
  struct outputs {
    int exit_code;
    std::string out, err;
  };
  outputs dpac(const std::string &args) {
    fixture::run_result r = fixture::run_dpac(dir, args + " 2>stderr.txt");
    return outputs{r.exit_code, r.out, fixture::read_bytes(at("stderr.txt"))};
  }
  fixture::run_result game(const std::string &set, const std::string &args) {
    return fixture::run_game(at(set), "--headless " + args);
  }
  // ACME: dollars with cents from 2017 to 2019 and two null rows; 7203: yen, ';' and YYYY/MM/DD
  // from 2018 on.
  std::vector<int32_t> acme_days = fixture::market_days(1170102, 1191231);
  std::vector<int32_t> toyo_days = fixture::market_days(1180104, 1191230);
  void two_exports() {
    fixture::write_text(at("ACME.csv"),
                        export_csv(acme_days, 11, 15792, ',', DASHED, true, {1190305, 1190306}));
    fixture::write_text(at("7203.csv"), export_csv(toyo_days, 12, 7000, ';', SLASHED, false));
  }
};

size_t count_in(const std::vector<int32_t> &days, int year) {
  size_t n = 0;
  for (int32_t d : days) n += 1900 + d / 10000 == year;
  return n;
}

} // namespace

// Two exports into a data set: one file a year, RDD.CFG in date order, a summary; the game
// plays it with --codes=all, and --print-bars shows the stock drawn.
TEST_F(DpacImport, ImportMakesADataSetTheGamePlays) {
  two_exports();
  outputs o = dpac("import set ACME.csv 7203.csv --name 7203=架空自動車");
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(o.err, "dpac: ACME.csv: 2 rows without prices skipped\n");
  size_t y17 = count_in(acme_days, 2017), y18 = count_in(acme_days, 2018), y19 = count_in(acme_days, 2019);
  size_t acme = acme_days.size() - 2, toyo = toyo_days.size();
  EXPECT_EQ(o.out,
            "ACME is code 9001 (ACME.csv)\n"
            "set: 2 stocks, 2017-01-02 .. 2019-12-31, " +
                std::to_string(y17 + y18 + y19) +
                " days in 3 files\n"
                "stocks:\n"
                "  9001 ACME (ACME.csv): " +
                std::to_string(acme) +
                " days, 2017-01-02 .. 2019-12-31\n"
                "  7203 架空自動車 (7203.csv): " +
                std::to_string(toyo) +
                " days, 2018-01-04 .. 2019-12-30\n"
                "files, as RDD.CFG lists them:\n"
                "  2017.dpac: " +
                std::to_string(y17) + " days, 1 stock\n  2018.dpac: " + std::to_string(y18) +
                " days, 2 stocks\n  2019.dpac: " + std::to_string(y19) +
                " days, 2 stocks\n"
                "play: cd set && " +
                game_beside() + " --codes=all -S2400 -L240 -T480\n");
  EXPECT_EQ(fixture::read_bytes(at("set/RDD.CFG")), "2017.dpac\n2018.dpac\n2019.dpac\n");
  outputs d = dpac("dump set/2017.dpac");
  EXPECT_NE(d.out.find("\n9001 ACME\n"), std::string::npos) << d.out;
  EXPECT_EQ(d.out.find("7203"), std::string::npos) << "a stock without a row in 2017 is not in its file";
  d = dpac("dump set/2019.dpac 7203");
  EXPECT_EQ(d.out.rfind("Date,Open,High,Low,Close,Volume\n2019-01-01,", 0), 0u) << d.out;

  // --codes=all draws among 7203 and 9001, in that order
  struct drawn {
    int64_t index;
    const char *head;
    size_t bars;
    int32_t first_date;
  };
  for (const drawn &w :
       {drawn{0, "7203,架空自動車\n", toyo, 1180104}, drawn{1, "9001,ACME\n", acme, 1170102}}) {
    int64_t clock = clock_for(2, w.index);
    fixture::run_result r = game("set", "--codes=all --print-bars --clock=" + std::to_string(clock));
    ASSERT_EQ(r.exit_code, 0) << r.out;
    ASSERT_EQ(r.out.rfind(std::string(w.head) + "date,open,high,low,close,volume\n", 0), 0u)
        << r.out.substr(0, 80);
    EXPECT_EQ(static_cast<size_t>(std::count(r.out.begin(), r.out.end(), '\n')), 2 + w.bars);
    EXPECT_EQ(r.out.substr(r.out.find("volume\n") + 7, 7), std::to_string(w.first_date));
  }
  // ACME's dollars are whole units: 157.92 is played as 158
  int64_t clock = clock_for(2, 1);
  fixture::run_result r = game("set", "--codes=all --print-bars --clock=" + std::to_string(clock));
  fixture::stock walk = fixture::walk_stock(1, "", acme_days.size(), 11, 15792);
  char first_bar[128];
  auto whole = [](int32_t cents) { return (cents + 50) / 100; };
  const fixture::day &f = walk.days[0];
  snprintf(first_bar, sizeof first_bar, "1170102,%d,%d,%d,%d,%d\n", whole(f.open), whole(f.high),
           whole(f.low), whole(f.close), f.volume / 10000);
  EXPECT_NE(r.out.find(first_bar), std::string::npos) << first_bar;

  // a whole game on it, its trade log beside the data
  fixture::write_text(at("a.keys"), "SPACE*3 k SPACE*3 u SPACE ESC");
  r = game("set", "--codes=all --clock=" + std::to_string(clock) + " --keys=../a.keys");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(fixture::read_bytes(at("set/9001")).find("[9001] ACME"), std::string::npos);
}

// A second import replaces the data set of the first as a whole; the trade logs and every other
// file of the folder stay as they were, and the names of the files alternate so that the old set
// stays whole until the new one is complete.
TEST_F(DpacImport, ASecondImportReplacesTheDataSetAndKeepsTheRest) {
  two_exports();
  ASSERT_EQ(dpac("import set ACME.csv").exit_code, 0);
  fixture::write_text(at("set/a.keys"), "SPACE*3 k SPACE*3 u ESC");
  ASSERT_EQ(game("set", "--codes=all --clock=5 --keys=a.keys").exit_code, 0);
  fixture::write_text(at("set/notes.txt"), "my notes\n");
  fixture::write_text(at("set/2016.dpac"), "a file of my own"); // not the import's
  std::map<std::string, std::string> before = snapshot(at("set"));
  ASSERT_TRUE(before.count("9001")) << "the trade log";

  std::vector<int32_t> later = fixture::market_days(1190701, 1200630);
  fixture::write_text(at("ACME.csv"), export_csv(later, 21, 16000, ',', DASHED, true));
  outputs o = dpac("import set ACME.csv 7203.csv");
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(fixture::read_bytes(at("set/RDD.CFG")), "2018-2.dpac\n2019-2.dpac\n2020.dpac\n");
  std::map<std::string, std::string> after = snapshot(at("set"));
  for (const char *kept : {"9001", "notes.txt", "2016.dpac", "a.keys"})
    EXPECT_EQ(after[kept], before[kept]) << kept;
  for (const char *gone : {"2017.dpac", "2018.dpac", "2019.dpac"}) EXPECT_FALSE(after.count(gone)) << gone;
  EXPECT_EQ(record_files(after[".dpac-import"]), after["RDD.CFG"]);
  fixture::run_result r = game("set", "--codes=9001 --print-bars --clock=1");
  EXPECT_EQ(r.out.substr(r.out.find("volume\n") + 7, 7), "1190701");

  // a third import takes the first names again
  ASSERT_EQ(dpac("import set 7203.csv").exit_code, 0);
  EXPECT_EQ(fixture::read_bytes(at("set/RDD.CFG")), "2018.dpac\n2019.dpac\n");
  after = snapshot(at("set"));
  for (const char *gone : {"2018-2.dpac", "2019-2.dpac", "2020.dpac"})
    EXPECT_FALSE(after.count(gone)) << gone;
  for (const char *kept : {"9001", "notes.txt", "2016.dpac"}) EXPECT_EQ(after[kept], before[kept]) << kept;
  r = game("set", "--codes=all --print-bars --clock=1");
  EXPECT_EQ(r.out.rfind("7203,\n", 0), 0u) << r.out.substr(0, 40);
}

// A fault of a CSV file or of the command line, a folder an import cannot write, or one that
// another import holds: one line, exit code 1, and the folder as it was (a new folder not made).
TEST_F(DpacImport, AFailedImportChangesNothing) {
  two_exports();
  ASSERT_EQ(dpac("import set ACME.csv").exit_code, 0);
  std::map<std::string, std::string> before = snapshot(at("set"));
  fixture::write_text(at("bad.csv"),
                      "Date,Open,High,Low,Close,Volume\n2019-01-04,10,12,9,11,20000\n"
                      "2019-01-07,10,12,9,13,20000\n");
  struct row {
    const char *args;
    const char *err;
  };
  const row rows[] = {
      {"import set 7203.csv bad.csv", "dpac: bad.csv:3: the close 13 outside the day's low..high 9..12\n"},
      {"import set 7203.csv none.csv", "dpac: none.csv: can't open\n"},
      {"import set 7203.csv --scale=x", "dpac: import: --scale=N takes a number above 0: --scale=x\n"},
      {"import set",
       "dpac: import: no CSV file given\nusage: dpac import OUTDIR [CODE=|TICKER=]FILE.csv ... "
       "[--name KEY=NAME ...] [--scale=N] [--dates=dmy|mdy]\n"},
      {"import new/set 7203.csv bad.csv",
       "dpac: bad.csv:3: the close 13 outside the day's low..high 9..12\n"},
      {"import ACME.csv/set 7203.csv", "dpac: ACME.csv/set: can't make the folder (Not a directory)\n"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.args);
    outputs o = dpac(r.args);
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_EQ(o.err, r.err);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(snapshot(at("set")), before);
  }
  EXPECT_FALSE(exists(at("new")));

  // another import holds the folder
  int fd = open(at("set").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  outputs o = dpac("import set 7203.csv");
  close(fd);
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.err, "dpac: set: another dpac import is writing there\n");
  EXPECT_EQ(snapshot(at("set")), before);

  // the disk takes no more than a few kilobytes (each year file is larger)
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limit = saved;
  limit.rlim_cur = 3000;
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  fixture::run_result r = fixture::run_dpac(dir, "import set ACME.csv 7203.csv 2>&1");
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("dpac: set/2017-2.dpac: can't write (File too large)\n"), std::string::npos) << r.out;
  EXPECT_EQ(snapshot(at("set")), before);
}

// An import removes only the files an import wrote, by plain names of its own form in its
// folder: never a path that leads elsewhere, a link, a folder, or an RDD.CFG it did not write.
TEST_F(DpacImport, AnImportLeavesAloneWhatItDidNotWrite) {
  two_exports();
  ASSERT_EQ(mkdir(at("set").c_str(), 0755), 0);
  fixture::write_text(at("set/RDD.CFG"), "1980.dpac\n");
  fixture::write_text(at("set/1980.dpac"), "my own data");
  std::map<std::string, std::string> before = snapshot(at("set"));
  outputs o = dpac("import set ACME.csv");
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.err,
            "dpac: set/RDD.CFG: not written by dpac import, so it is left alone: import into another "
            "folder, or move it away\n");
  EXPECT_EQ(snapshot(at("set")), before);

  // a list of the import's own files edited by hand to name others
  ASSERT_EQ(mkdir(at("elsewhere").c_str(), 0755), 0);
  for (const char *name : {"2001.dpac", "2002.dpac", "2003.dpac"})
    fixture::write_text(at("elsewhere/") + name, name);
  ASSERT_EQ(symlink("../elsewhere/2003.dpac", at("set/2003.dpac").c_str()), 0);
  ASSERT_EQ(mkdir(at("set/2004.dpac").c_str(), 0755), 0);
  fixture::write_text(at("set/.dpac-import"), "../elsewhere/2001.dpac\n" + at("elsewhere/2002.dpac") +
                                                  "\n2003.dpac\n2004.dpac\nnotes.txt\n");
  fixture::write_text(at("set/notes.txt"), "notes");
  o = dpac("import set ACME.csv");
  ASSERT_EQ(o.exit_code, 0) << o.err;
  std::map<std::string, std::string> after = snapshot(at("set"));
  EXPECT_EQ(after["2003.dpac"], "-> ../elsewhere/2003.dpac");
  EXPECT_EQ(after["2004.dpac"], "<folder>");
  EXPECT_EQ(after["notes.txt"], "notes");
  EXPECT_EQ(after["1980.dpac"], "my own data") << "listed by the old RDD.CFG, but not the import's";
  for (const char *name : {"2001.dpac", "2002.dpac", "2003.dpac"})
    EXPECT_EQ(fixture::read_bytes(at("elsewhere/") + name), name);
  EXPECT_EQ(fixture::read_bytes(at("set/RDD.CFG")), "2017.dpac\n2018.dpac\n2019.dpac\n");
  EXPECT_EQ(record_files(after[".dpac-import"]), after["RDD.CFG"]);
}

// The tool's usage lives in its main; an import run here with a good command line never asks
// for it.
void usage_fault(const std::string &command, const std::string &why) {
  fprintf(stderr, "dpac: %s: %s\n", command.c_str(), why.c_str());
  exit(1);
}

namespace {

// The n-th point of the writing kills the import (a test build's hook: no run of the tool
// sets one), so every run stops at the same places.
int kill_at;
void kill_at_point(const char *) {
  if (--kill_at == 0) raise(SIGKILL);
}

} // namespace

// An import killed at any point of its writing (the first, the second, ... of them) leaves the
// data set the game reads whole, the old one or the new; and the next import into the folder
// removes what it left (and what an import of the version before left: its temporary files),
// and nothing else.
TEST_F(DpacImport, AnImportKilledAnywhereIsCleanedUpByTheNext) {
  two_exports();
  // the same two imports, whole, into a folder of their own
  ASSERT_EQ(dpac("import ref ACME.csv").exit_code, 0);
  std::map<std::string, std::string> first = snapshot(at("ref"));
  ASSERT_EQ(dpac("import ref 7203.csv").exit_code, 0);
  std::vector<std::string> wanted;
  for (const char *name : {"2018-2.dpac", "2019-2.dpac"}) wanted.push_back(snapshot(at("ref"))[name]);
  ASSERT_FALSE(wanted[0].empty());

  int points = 0;
  for (int n = 1;; n++) {
    SCOPED_TRACE("killed at point " + std::to_string(n));
    system(("rm -rf " + fixture::shell_quote(at("set"))).c_str());
    ASSERT_EQ(mkdir(at("set").c_str(), 0755), 0);
    for (const auto &[name, bytes] : first) fixture::write_text(at("set/") + name, bytes);
    fixture::write_text(at("set/notes.txt"), "my notes\n");
    fixture::write_text(at("set/9001"), "a trade log\n");
    fixture::write_text(at("set/.RDD.CFG.a1B2c3"), "2017.dpac\n"); // the version before's temporary file
    fixture::write_text(at("set/.RDD.CFG.notes"), "not an import's\n");
    pid_t pid = fork();
    if (pid == 0) {
      if (!freopen("/dev/null", "w", stdout) || chdir(dir.c_str()) != 0) _exit(127);
      kill_at = n;
      at_write_point = kill_at_point;
      char set[] = "set", csv[] = "7203.csv";
      char *args[] = {set, csv, nullptr};
      _exit(dpac_import(2, args));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      break; // past its last point
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    points++;
    // the data set the game reads: the old one or the new, whole
    std::map<std::string, std::string> killed = snapshot(at("set"));
    std::string list = killed["RDD.CFG"];
    if (list == first["RDD.CFG"]) {
      for (const char *name : {"2017.dpac", "2018.dpac", "2019.dpac"})
        EXPECT_EQ(killed[name], first[name]) << name;
    } else {
      EXPECT_EQ(list, "2018-2.dpac\n2019-2.dpac\n");
      EXPECT_EQ(killed["2018-2.dpac"], wanted[0]);
      EXPECT_EQ(killed["2019-2.dpac"], wanted[1]);
    }
    // the next import leaves its files, its record and what is not an import's
    outputs o = dpac("import set 7203.csv");
    ASSERT_EQ(o.exit_code, 0) << o.err;
    std::map<std::string, std::string> after = snapshot(at("set"));
    std::vector<std::string> listed;
    std::istringstream names(after["RDD.CFG"]);
    for (std::string name; names >> name;) listed.push_back(name);
    ASSERT_EQ(listed.size(), 2u) << after["RDD.CFG"];
    EXPECT_EQ(after[listed[0]], wanted[0]);
    EXPECT_EQ(after[listed[1]], wanted[1]);
    EXPECT_EQ(record_files(after[".dpac-import"]), after["RDD.CFG"]);
    std::set<std::string> entries,
        expected = {"RDD.CFG", ".dpac-import", "notes.txt", "9001", ".RDD.CFG.notes", listed[0], listed[1]};
    for (const auto &entry : after) entries.insert(entry.first);
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(after["notes.txt"], "my notes\n");
  }
  EXPECT_GE(points, 8); // the record, two files made and written, RDD.CFG, the old files, the record
}

// The game reads at most 5120 days in 32 files: the most recent years that fit are kept, and the
// summary says which were left out.
TEST_F(DpacImport, TheMostRecentYearsThatFitAreKept) {
  // every calendar day of 2000 .. 2014: 5479 days, of which 2001 .. 2014 are 5113
  fixture::write_text(at("daily.csv"), export_csv(every_day(1000101, 1141231), 3, 900, ',', DASHED, false));
  fixture::write_text(at("old.csv"),
                      export_csv(fixture::market_days(1000103, 1000630), 4, 500, ',', DASHED, false));
  fixture::write_text(at("new.csv"),
                      export_csv(fixture::market_days(1140601, 1141231), 6, 700, ',', DASHED, false));
  outputs o = dpac("import set 1111=daily.csv 2222=old.csv NEW=new.csv");
  ASSERT_EQ(o.exit_code, 0) << o.err;
  std::string list;
  for (int y = 2001; y <= 2014; y++) list += std::to_string(y) + ".dpac\n";
  EXPECT_EQ(fixture::read_bytes(at("set/RDD.CFG")), list);
  EXPECT_NE(o.out.find("  1111 (daily.csv): 5113 days, 2001-01-01 .. 2014-12-31\n"), std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("  2222 (old.csv): left out with its years\n"), std::string::npos) << o.out;
  size_t short_days = fixture::market_days(1140601, 1141231).size();
  EXPECT_NE(o.out.find("  9001 NEW (new.csv): " + std::to_string(short_days) +
                       " days, 2014-06-02 .. 2014-12-31, too few for a daily game at the default width (" +
                       std::to_string(short_days) + " traded, 247 needed): -G17 plays it\n"),
            std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("\nleft out: 2000 (366 days): the game reads at most 5120 days in 32 files\n"),
            std::string::npos)
      << o.out;
  fixture::run_result r = game("set", "--codes=1111 --print-bars --clock=1");
  ASSERT_EQ(r.exit_code, 0) << r.out.substr(0, 200);
  EXPECT_EQ(static_cast<size_t>(std::count(r.out.begin(), r.out.end(), '\n')), 2u + 5113u);

  // a row a month for 40 years: 32 files at most
  std::vector<int32_t> months;
  for (int y = 80; y < 120; y++)
    for (int m = 1; m <= 12; m++) months.push_back(y * 10000 + m * 100 + 15);
  fixture::write_text(at("monthly.csv"), export_csv(months, 5, 1200, ',', DASHED, false));
  o = dpac("import monthly 3333=monthly.csv");
  ASSERT_EQ(o.exit_code, 0) << o.err;
  list.clear();
  for (int y = 1988; y <= 2019; y++) list += std::to_string(y) + ".dpac\n";
  EXPECT_EQ(fixture::read_bytes(at("monthly/RDD.CFG")), list);
  EXPECT_NE(o.out.find("  3333 (monthly.csv): 384 days, 1988-01-15 .. 2019-12-15\n"), std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("\nleft out: 1980 .. 1987 (96 days): the game reads at most 5120 days in 32 files\n"),
            std::string::npos)
      << o.out;
}

// The README's worked example is what the tool says on the export the repository holds.
TEST_F(DpacImport, TheReadmeExampleIsWhatTheToolSays) {
  const char *source = getenv("SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::string readme = fixture::read_bytes(std::string(source) + "/README.md");
  // the lines of an indented block after "    $ COMMAND", up to the next blank line
  auto block = [&](const std::string &command) {
    size_t at = readme.find("\n    $ " + command + "\n");
    if (at == std::string::npos) return std::string("(no such block)");
    at = readme.find('\n', at + 1) + 1;
    std::string out;
    while (at < readme.size() && readme.compare(at, 4, "    ") == 0) {
      size_t end = readme.find('\n', at);
      out += readme.substr(at + 4, end - at - 4) + "\n";
      at = end + 1;
    }
    return out;
  };
  std::string csv = fixture::read_bytes(std::string(source) + "/docs/ACME.csv");
  ASSERT_EQ(mkdir(at("docs").c_str(), 0755), 0);
  fixture::write_text(at("docs/ACME.csv"), csv);
  size_t third = csv.find('\n', csv.find('\n', csv.find('\n') + 1) + 1);
  EXPECT_EQ(block("head -3 docs/ACME.csv"), csv.substr(0, third + 1));
  // run as the README runs it, from beside the folder build/ of the game and dpac
  ASSERT_EQ(symlink(bin_dir().c_str(), at("build").c_str()), 0);
  fixture::run_result r = fixture::run_in(dir, "build/dpac", "import acme docs/ACME.csv 2>&1");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, block("build/dpac import acme docs/ACME.csv"));
  r = game("acme", "--codes=all --print-bars --clock=1");
  EXPECT_EQ(r.out.rfind("9001,ACME\ndate,open,high,low,close,volume\n1210104,", 0), 0u)
      << r.out.substr(0, 80);
}

namespace {

// One day of the layouts' prices: cents, and volumes of whole ten thousands of shares.
struct cents_day {
  int32_t date;
  int32_t open, high, low, close;
  int64_t volume;
};

std::vector<cents_day> cents_walk(const std::vector<int32_t> &dates, uint32_t seed, int32_t start,
                                  int64_t volume_times = 1) {
  fixture::stock walk = fixture::walk_stock(1, "", dates.size(), seed, start);
  std::vector<cents_day> out;
  for (size_t i = 0; i < dates.size(); i++) {
    const fixture::day &d = walk.days[i];
    out.push_back({dates[i], d.open, d.high, d.low, d.close, (d.volume / 10000 + 1) * 10000 * volume_times});
  }
  return out;
}

// 123456 cents as "1,234.56" (mark ','), "1.234,56" (mark '.'), or "1234.56" (mark 0).
std::string money(int32_t cents, char mark) {
  std::string whole = std::to_string(cents / 100), grouped;
  for (size_t i = 0; i < whole.size(); i++) {
    if (mark && i > 0 && (whole.size() - i) % 3 == 0) grouped += mark;
    grouped += whole[i];
  }
  char frac[8];
  snprintf(frac, sizeof frac, "%02d", cents % 100);
  return grouped + (mark == '.' ? "," : ".") + frac;
}

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The exports of the world, each with the days in its own layout.
enum layout { YAHOO, INVESTING, EUROPEAN, BRITISH_TAB, NASDAQ, PLAIN_LAST };

std::string layout_csv(layout l, std::vector<cents_day> days) {
  if (l == INVESTING || l == NASDAQ) std::reverse(days.begin(), days.end()); // newest first
  const char *headers[] = {"Date,Open,High,Low,Close,Adj Close,Volume",
                           "\"Date\",\"Price\",\"Open\",\"High\",\"Low\",\"Vol.\",\"Change %\"",
                           "Date;Open;High;Low;Close;Volume",
                           "Date\tOpen\tHigh\tLow\tClose\tVolume",
                           "Date,Close/Last,Volume,Open,High,Low",
                           "DATE,OPEN,HIGH,LOW,LAST,VOL"};
  std::string s = std::string(headers[l]) + "\n";
  for (const cents_day &d : days) {
    int y = 1900 + d.date / 10000, m = d.date / 100 % 100, dd = d.date % 100;
    std::string v = std::to_string(d.volume);
    switch (l) {
    case YAHOO:
      s += std::to_string(y) + "-" + two(m) + "-" + two(dd) + "," + money(d.open, 0) + "," +
           money(d.high, 0) + "," + money(d.low, 0) + "," + money(d.close, 0) + "," + money(d.close, 0) +
           "," + v + "\n";
      break;
    case INVESTING: {
      // volumes of ten thousands of shares as millions with two decimals, or thousands
      char vol[32];
      if (d.volume >= 1000000)
        snprintf(vol, sizeof vol, "%lld.%02lldM", static_cast<long long>(d.volume / 1000000),
                 static_cast<long long>(d.volume % 1000000 / 10000));
      else
        snprintf(vol, sizeof vol, "%lldK", static_cast<long long>(d.volume / 1000));
      s += "\"" + two(m) + "/" + two(dd) + "/" + std::to_string(y) + "\",\"" + money(d.close, ',') + "\",\"" +
           money(d.open, ',') + "\",\"" + money(d.high, ',') + "\",\"" + money(d.low, ',') + "\",\"" + vol +
           "\",\"0.12%\"\n";
      break;
    }
    case EUROPEAN: {
      std::string grouped;
      for (size_t i = 0; i < v.size(); i++)
        grouped += (i > 0 && (v.size() - i) % 3 == 0 ? "." : "") + v.substr(i, 1);
      s += two(dd) + "." + two(m) + "." + std::to_string(y) + ";" + money(d.open, '.') + ";" +
           money(d.high, '.') + ";" + money(d.low, '.') + ";" + money(d.close, '.') + ";" + grouped + "\n";
      break;
    }
    case BRITISH_TAB:
      s += std::to_string(dd) + "/" + std::to_string(m) + "/" + std::to_string(y) + "\t" + money(d.open, 0) +
           "\t" + money(d.high, 0) + "\t" + money(d.low, 0) + "\t" + money(d.close, 0) + "\t" + v + "\n";
      break;
    case NASDAQ:
      s += two(m) + "/" + two(dd) + "/" + std::to_string(y) + ",$" + money(d.close, 0) + "," + v + ",$" +
           money(d.open, 0) + ",$" + money(d.high, 0) + ",$" + money(d.low, 0) + "\n";
      break;
    case PLAIN_LAST:
      s += std::to_string(y) + two(m) + two(dd) + "," + money(d.open, 0) + "," + money(d.high, 0) + "," +
           money(d.low, 0) + "," + money(d.close, 0) + "," + v + "\n";
      break;
    }
  }
  return s;
}

// The game's bar of a price in cents at a scale: the price code's price.
int32_t game_price(int32_t cents, double scale) {
  uint16_t code = 0;
  encode_price(cents / 100.0 * scale, &code);
  return decode_price(code);
}

} // namespace

// The same prices in each layout people have import to the same bars; the first bar is the
// history's first day at the scale the import chose, oldest first whatever the file's order.
TEST_F(DpacImport, EveryLayoutGivesTheSameBars) {
  // a history above a thousand dollars, with days above 12 in its dates
  std::vector<cents_day> days = cents_walk(fixture::market_days(1230102, 1240628), 41, 123456);
  struct row {
    layout l;
    const char *name;
  };
  const row rows[] = {{YAHOO, "yahoo"},         {INVESTING, "investing"}, {EUROPEAN, "european"},
                      {BRITISH_TAB, "british"}, {NASDAQ, "nasdaq"},       {PLAIN_LAST, "plain"}};
  std::string first_bars;
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    fixture::write_text(at(std::string(r.name) + ".csv"), layout_csv(r.l, days));
    outputs o = dpac(std::string("import ") + r.name + " ACME=" + r.name + ".csv");
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(o.err, "");
    fixture::run_result bars = game(r.name, "--codes=all --print-bars --clock=1");
    ASSERT_EQ(bars.exit_code, 0) << bars.out.substr(0, 200);
    if (first_bars.empty()) first_bars = bars.out;
    EXPECT_EQ(bars.out, first_bars);
  }
  char first_bar[128];
  const cents_day &d = days.front();
  snprintf(first_bar, sizeof first_bar, "volume\n%d,%d,%d,%d,%d,%lld\n", d.date, game_price(d.open, 1),
           game_price(d.high, 1), game_price(d.low, 1), game_price(d.close, 1),
           static_cast<long long>(d.volume / 10000));
  EXPECT_NE(first_bars.find(first_bar), std::string::npos) << first_bar << first_bars.substr(0, 120);

  // dates of two numbers none above 12: the order is the player's to say
  std::vector<int32_t> early;
  for (int32_t day : fixture::market_days(1220101, 1241231))
    if (day % 100 <= 12) early.push_back(day);
  std::vector<cents_day> early_days = cents_walk(early, 42, 123456);
  fixture::write_text(at("us.csv"), layout_csv(INVESTING, early_days));
  fixture::write_text(at("uk.csv"), layout_csv(BRITISH_TAB, early_days));
  outputs o = dpac("import us us.csv");
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.err,
            "dpac: us.csv: no date says whether the day or the month comes first (no number above 12): "
            "give --dates=dmy for DD/MM/YYYY or --dates=mdy for MM/DD/YYYY\n");
  EXPECT_FALSE(exists(at("us")));
  ASSERT_EQ(dpac("import us ACME=us.csv --dates=mdy").exit_code, 0);
  ASSERT_EQ(dpac("import uk ACME=uk.csv --dates=dmy").exit_code, 0);
  fixture::run_result us = game("us", "--codes=all --print-bars --clock=1"),
                      uk = game("uk", "--codes=all --print-bars --clock=1");
  EXPECT_EQ(us.out, uk.out);
  EXPECT_NE(us.out.find("\n" + std::to_string(early.front()) + ","), std::string::npos);
  // read the other way round, 01/12/2022 would be a date in January
  ASSERT_EQ(dpac("import wrong ACME=uk.csv --dates=mdy").exit_code, 0);
  EXPECT_NE(game("wrong", "--codes=all --print-bars --clock=1").out, uk.out);
  // a file where both numbers pass 12 somewhere is refused with the two lines
  fixture::write_text(at("mixed.csv"),
                      "Date,Open,High,Low,Close,Volume\n13/01/2024,1,1,1,1,1\n"
                      "01/02/2024,1,1,1,1,1\n01/14/2024,1,1,1,1,1\n");
  o = dpac("import mixed mixed.csv");
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(
      o.err,
      "dpac: mixed.csv:4: date \"01/14/2024\" and \"13/01/2024\" (line 2) put the day in other places\n");
}

// Without --scale each stock gets the power of ten that keeps three digits of its prices; volumes
// beyond 32 bits are divided by the smallest power of ten that fits; a series without volumes
// plays a nominal volume a day. Each is said in one line, and the play line's words play it.
TEST_F(DpacImport, TheScaleAndTheVolumesFitEachStock) {
  std::vector<int32_t> dates = fixture::market_days(1230102, 1241231);
  std::vector<cents_day> penny = cents_walk(dates, 51, 50), dear = cents_walk(dates, 52, 5000000),
                         index = cents_walk(dates, 53, 450000, 10500), twelve = cents_walk(dates, 54, 1200);
  int64_t most = 0;
  for (const cents_day &d : index) most = std::max(most, d.volume);
  ASSERT_GT(most, 4000000000LL) << "an index of billions of shares a day";
  fixture::write_text(at("PENNY.csv"), layout_csv(YAHOO, penny));
  fixture::write_text(at("DEAR.csv"), layout_csv(YAHOO, dear));
  fixture::write_text(at("SPX.csv"), layout_csv(YAHOO, index));
  fixture::write_text(at("TWELVE.csv"), layout_csv(YAHOO, twelve));
  std::string fx = "Date,Open,High,Low,Close\n";
  for (const cents_day &d : twelve)
    fx += std::to_string(1900 + d.date / 10000) + "-" + two(d.date / 100 % 100) + "-" + two(d.date % 100) +
          "," + money(d.open, 0) + "," + money(d.high, 0) + "," + money(d.low, 0) + "," + money(d.close, 0) +
          "\n";
  fixture::write_text(at("FX.csv"), fx);
  struct row {
    const char *ticker;
    const std::vector<cents_day> *days;
    double scale;
    int64_t divisor; // 0: no volumes
    const char *said;
  };
  const row rows[] = {
      {"PENNY", &penny, 1000, 1,
       "dpac: PENNY.csv: prices x1000 (--scale=1000), so that they keep three digits in the game's price steps\n"},
      {"DEAR", &dear, 1, 1, ""},
      {"SPX", &index, 1, 10,
       "dpac: SPX.csv: volumes divided by 10 to fit the file's 32 bits (the data line shows them so)\n"},
      {"TWELVE", &twelve, 100, 1,
       "dpac: TWELVE.csv: prices x100 (--scale=100), so that they keep three digits in the game's price steps\n"},
      {"FX", &twelve, 100, 0,
       "dpac: FX.csv: prices x100 (--scale=100), so that they keep three digits in the game's price steps\n"
       "dpac: FX.csv: no volumes: every day plays with a nominal 10,000 shares (the volume pane is flat)\n"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.ticker);
    std::string set = std::string("set-") + r.ticker;
    outputs o = dpac("import " + set + " " + r.ticker + ".csv");
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(o.err, r.said);
    fixture::run_result bars = game(set, "--codes=all --print-bars --clock=1");
    const cents_day &d = r.days->front();
    char first_bar[128];
    snprintf(first_bar, sizeof first_bar, "volume\n%d,%d,%d,%d,%d,%lld\n", d.date,
             game_price(d.open, r.scale), game_price(d.high, r.scale), game_price(d.low, r.scale),
             game_price(d.close, r.scale),
             r.divisor ? static_cast<long long>((d.volume + r.divisor / 2) / r.divisor / 10000) : 1LL);
    EXPECT_NE(bars.out.find(first_bar), std::string::npos) << first_bar << bars.out.substr(0, 120);
    // the play line's words buy a unit at the open of the first step
    size_t play = o.out.find("play: cd " + set + " && ");
    ASSERT_NE(play, std::string::npos) << o.out;
    std::string words = o.out.substr(o.out.find(" --codes=all", play));
    words.pop_back();
    fixture::write_text(at(set + "/a.keys"), "SPACE k SPACE SPACE u SPACE ESC");
    fixture::run_result played = game(set, words + " --clock=1 --no-results --keys=a.keys");
    EXPECT_EQ(played.exit_code, 0) << words;
    std::string log = fixture::read_bytes(at(set + "/9001"));
    EXPECT_NE(log.find("\x8C\x9A "), std::string::npos) << words << "\n" << log; // 建: a unit bought
  }
}

// A ticker keeps its code in its folder from one import to the next, whatever the order of the
// files; a CODE= takes a kept code from its ticker, and two stocks never share one.
TEST_F(DpacImport, ATickerKeepsItsCode) {
  std::vector<int32_t> dates = fixture::market_days(1230102, 1241231);
  for (const char *t : {"AAA", "BBB", "CCC", "DDD"})
    fixture::write_text(at(std::string(t) + ".csv"), layout_csv(YAHOO, cents_walk(dates, t[0], 150000)));
  auto codes = [&](const std::string &args) {
    outputs o = dpac(args);
    EXPECT_EQ(o.exit_code, 0) << args << "\n" << o.err;
    std::string said;
    std::istringstream lines(o.out);
    for (std::string line; std::getline(lines, line);)
      if (line.find(" is code ") != std::string::npos) said += line.substr(0, line.find(" (")) + ";";
    return said;
  };
  EXPECT_EQ(codes("import one BBB.csv AAA.csv"), "BBB is code 9002;AAA is code 9001;");
  EXPECT_EQ(codes("import two AAA.csv BBB.csv"), "AAA is code 9001;BBB is code 9002;");
  // a second import: the kept codes stay, a new ticker takes a free one, in either order
  EXPECT_EQ(codes("import one CCC.csv AAA.csv BBB.csv"),
            "CCC is code 9003;AAA is code 9001;BBB is code 9002;");
  EXPECT_EQ(codes("import two BBB.csv CCC.csv"), "BBB is code 9002;CCC is code 9003;");
  // a ticker left out keeps its code for when it comes back; a new one does not take it
  EXPECT_EQ(codes("import two DDD.csv AAA.csv"), "DDD is code 9004;AAA is code 9001;");
  // a code given takes a kept code: that ticker gets another
  EXPECT_EQ(codes("import one 9001=DDD.csv AAA.csv"), "AAA is code 9004;");
  EXPECT_EQ(codes("import one AAA.csv DDD.csv"), "AAA is code 9004;DDD is code 9001;");
  fixture::run_result r = game("one", "--codes=9004 --print-bars --clock=1");
  EXPECT_EQ(r.out.rfind("9004,AAA\n", 0), 0u) << r.out.substr(0, 40);
  // the record stays readable by the version before: its names, then a line a ticker
  EXPECT_EQ(fixture::read_bytes(at("one/.dpac-import")),
            "2023-2.dpac\n2024-2.dpac\ncode 9004 AAA\ncode 9002 BBB\ncode 9003 CCC\ncode 9001 DDD\n");
}

// A short history is said with the bars it has and the width that plays it, and the play line
// carries that width; a history too short for any width is refused before anything is written.
TEST_F(DpacImport, AShortHistorySaysWhatFits) {
  fixture::write_text(at("HALF.csv"),
                      layout_csv(YAHOO, cents_walk(fixture::market_days(1240101, 1240705), 61, 150000)));
  fixture::write_text(at("MONTH.csv"),
                      layout_csv(YAHOO, cents_walk(fixture::market_days(1240601, 1240705), 62, 150000)));
  outputs o = dpac("import half HALF.csv");
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_NE(
      o.out.find(" too few for a daily game at the default width (135 traded, 247 needed): -G26 plays it\n"),
      std::string::npos)
      << o.out;
  size_t play = o.out.find("play: cd half && ");
  ASSERT_NE(play, std::string::npos) << o.out;
  std::string words = o.out.substr(o.out.find(" --codes=all", play));
  words.pop_back();
  EXPECT_EQ(words, " --codes=all -G26 -S600 -L60 -T120");
  fixture::write_text(at("half/a.keys"), "SPACE*5 ESC");
  EXPECT_EQ(game("half", words + " --clock=1 --no-results --keys=a.keys").exit_code, 0);
  EXPECT_NE(game("half", "--codes=all --clock=1 --no-results --keys=a.keys").exit_code, 0)
      << "at the default width";

  o = dpac("import month MONTH.csv");
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err,
            "dpac: import: no stock has bars enough for a game at any width (25 at most, 101 needed): a "
            "longer history plays\n");
  EXPECT_FALSE(exists(at("month")));
  // with a stock that plays, the short one is said and left to the game
  o = dpac("import both HALF.csv MONTH.csv");
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_NE(o.out.find(" too few for a game at any width (25 traded, 101 needed)\n"), std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("play: cd both && "), std::string::npos);
}

// The made-up exports of docs/layouts, one a layout, import as the README says: the five of
// KIWI to the same bars, the index without volumes, the index of billions, the basket of two.
TEST_F(DpacImport, TheDocsLayoutsImport) {
  const char *source = getenv("SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::string docs = std::string(source) + "/docs/layouts/";
  std::string kiwi_bars;
  for (const char *file :
       {"KIWI-yahoo.csv", "KIWI-investing.csv", "KIWI-europe.csv", "KIWI-nasdaq.csv", "KIWI-uk.tsv"}) {
    SCOPED_TRACE(file);
    std::string set = std::string("set-") + file;
    outputs o = dpac("import " + fixture::shell_quote(set) + " KIWI=" + fixture::shell_quote(docs + file));
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_NE(o.err.find(": prices x100 (--scale=100), so that"), std::string::npos) << o.err;
    fixture::run_result bars = game(set, "--codes=all --print-bars --clock=1");
    if (kiwi_bars.empty()) kiwi_bars = bars.out;
    EXPECT_EQ(bars.out, kiwi_bars);
  }
  EXPECT_EQ(
      kiwi_bars.rfind("9001,KIWI\ndate,open,high,low,close,volume\n1230102,2310,2370,2290,2360,100\n", 0), 0u)
      << kiwi_bars.substr(0, 100);
  struct row {
    const char *file, *said, *codes, *first_bar;
  };
  const row rows[] = {
      {"INDEX.csv", "no volumes: every day plays with a nominal 10,000 shares", "all",
       "\n1230102,4510,4710,4500,4700,1\n"},
      {"BIGIDX.csv", "volumes divided by 10 to fit", "all", "\n1230102,5120,5190,5050,5130,72805\n"},
      {"BASKET.csv", "BASKET.csv (PEAR): prices x100", "9002", "9002,PEAR\n"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.file);
    std::string set = std::string("set-") + r.file;
    outputs o = dpac("import " + set + " " + fixture::shell_quote(docs + r.file));
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_NE(o.err.find(r.said), std::string::npos) << o.err;
    fixture::run_result bars = game(set, std::string("--codes=") + r.codes + " --print-bars --clock=1");
    EXPECT_NE(bars.out.find(r.first_bar), std::string::npos) << bars.out.substr(0, 100);
  }
}

namespace {

// FNV-1a of a file's bytes: a fingerprint that stays the same on every machine.
std::string fingerprint(const std::string &bytes) {
  uint64_t h = 14695981039346656037ULL;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ULL;
  char buf[24];
  snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

} // namespace

// The files an import writes are the same bytes for the same input, whatever way the tool
// comes to write them: a stock absent from a year, volumes divided, a file without volumes, a
// scale chosen, codes given and kept.
TEST_F(DpacImport, TheSameInputWritesTheSameBytes) {
  std::vector<int32_t> dates = fixture::market_days(1221201, 1240131);
  std::vector<cents_day> index = cents_walk(dates, 71, 450000, 10500);
  std::vector<int32_t> later(dates.begin() + 40, dates.end());
  fixture::write_text(at("SPX.csv"), layout_csv(YAHOO, index));
  fixture::write_text(at("KIWI.csv"), layout_csv(INVESTING, cents_walk(dates, 72, 2310)));
  fixture::write_text(at("7203.csv"), layout_csv(EUROPEAN, cents_walk(later, 73, 512300)));
  std::string fx = "Date,Open,High,Low,Close\n";
  for (const cents_day &d : cents_walk(dates, 74, 15000))
    fx += std::to_string(1900 + d.date / 10000) + two(d.date / 100 % 100) + two(d.date % 100) + "," +
          money(d.open, 0) + "," + money(d.high, 0) + "," + money(d.low, 0) + "," + money(d.close, 0) + "\n";
  fixture::write_text(at("FX.csv"), fx);
  outputs o = dpac("import set SPX.csv KIWI.csv 7203.csv FX.csv --name 7203=架空自動車");
  ASSERT_EQ(o.exit_code, 0) << o.err;
  std::string prints;
  for (const char *name : {"RDD.CFG", "2022.dpac", "2023.dpac", "2024.dpac", ".dpac-import"})
    prints += std::string(name) + " " + fingerprint(fixture::read_bytes(at("set/") + name)) + "\n";
  EXPECT_EQ(prints,
            "RDD.CFG 2046374e182c8f22\n2022.dpac 9b9b653136ccc984\n2023.dpac ac524b54b505d158\n"
            "2024.dpac 4ece6dbc5a41ea3e\n.dpac-import ab2b445f1268732f\n");
  outputs dump = dpac("dump set/2022.dpac");
  EXPECT_NE(dump.out.find("3 codes"), std::string::npos) << "7203 trades from 2023 on: " << dump.out;

  // the same import with a few days held at a time, the rest in the scratch file
  pid_t pid = fork();
  if (pid == 0) {
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr) || chdir(dir.c_str()) != 0)
      _exit(127);
    days_held = 100;
    std::vector<std::string> words = {"spilled", "SPX.csv", "KIWI.csv",       "7203.csv",
                                      "FX.csv",  "--name",  "7203=架空自動車"};
    std::vector<char *> args;
    for (std::string &w : words) args.push_back(w.data());
    _exit(dpac_import(static_cast<int>(args.size()), args.data()));
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(snapshot(at("spilled")), snapshot(at("set")));
}
