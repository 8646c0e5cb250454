// The dpac tool through its binary: CSV -> dpac -> dump, every refusal, and the sample data.
#include "support/fixture.h"

#include "platform/platform.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

bool exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class DpacTool : public ::testing::Test {
protected:
  std::string dir;
  void SetUp() override { dir = fixture::make_temp_dir("dpac"); }
  void TearDown() override { system(("rm -rf " + fixture::shell_quote(dir)).c_str()); }
  void csv(const std::string &name, const std::string &text) { fixture::write_text(dir + "/" + name, text); }
  fixture::run_result dpac(const std::string &args) { return fixture::run_dpac(dir, args + " 2>&1"); }
  // The tool says why, ends with exit code 1 and writes no out.dpac.
  void expect_refused(const std::string &args, const std::string &message) {
    fixture::run_result res = dpac(args);
    EXPECT_EQ(res.exit_code, 1) << args;
    EXPECT_EQ(res.out, message + "\n") << args;
    EXPECT_FALSE(exists(dir + "/out.dpac")) << args;
  }
};

} // namespace

// Columns in any order and case, other columns ignored; prices come back rounded to their code;
// a stock without a row on a date of the other has no row in its dump.
TEST_F(DpacTool, CsvToDpacToDumpRoundTrip) {
  csv("a.csv",
      "Date,Volume,close,OPEN,Adj Close,High,Low\r\n"
      "1996-03-29,1200000,1234,1200,99,1239.4,1195\r\n"
      "1996-04-01,0,1004.9,1005,99,1010,1000\r\n"
      "1996-04-02,35000,999.5,999,99,1000,998.6\r\n");
  csv("b.csv",
      "date,open,high,low,close,volume\n2000-01-04,5000,5100,4900,5050,10000\n1996-04-01,3,4,2,3,7\n");
  fixture::run_result r = dpac("build out.dpac 5403=a.csv 5404=b.csv --name 5403=見本製鋼");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  r = dpac("dump out.dpac");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("2 codes, 4 days, extra 0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("dates 1996-03-29 .. 2000-01-04"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("5403 見本製鋼\n5404 \n"), std::string::npos) << r.out;
  r = dpac("dump out.dpac 5403");
  EXPECT_EQ(r.out,
            "Date,Open,High,Low,Close,Volume\n"
            "1996-03-29,1200,1240,1200,1230,1200000\n" // 1195 is halfway: up
            "1996-04-01,1010,1010,1000,1000,0\n"
            "1996-04-02,999,1000,999,1000,35000\n");
  r = dpac("dump out.dpac 5404");
  EXPECT_EQ(r.out,
            "Date,Open,High,Low,Close,Volume\n"
            "1996-04-01,3,4,2,3,7\n"
            "2000-01-04,5000,5100,4900,5050,10000\n");
  // the tool lays the file out as the tests' own writer does (names padded with NUL bytes)
  const std::string name("\x8C\xA9\x96\x7B\x90\xBB\x8D\x7C\0\0\0\0\0", 13), none(13, '\0');
  std::vector<uint8_t> expected = fixture::dpac_bytes(
      {960329, 960401, 960402, 1000104},
      {fixture::stock{
           5403,
           name,
           {{1200, 1240, 1200, 1230, 1200000}, {1010, 1010, 1000, 1000, 0}, {999, 1000, 999, 1000, 35000}}},
       fixture::stock{5404,
                      none,
                      {{0, 0, 0, 0, 0}, {3, 4, 2, 3, 7}, {0, 0, 0, 0, 0}, {5000, 5100, 4900, 5050, 10000}}}});
  EXPECT_EQ(fixture::read_text(dir + "/out.dpac"), std::string(expected.begin(), expected.end()));
  r = dpac("dump out.dpac 5405");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "dpac: out.dpac: no stock 5405\n");
}

TEST_F(DpacTool, RefusesWhatTheFormatCannotHold) {
  const char *const header = "Date,Open,High,Low,Close,Volume\n";
  struct row {
    const char *line;
    const char *message;
  };
  // clang-format off
  const row rows[] = {
      {"1970-12-31,10,10,10,10,1", "in.csv:2: year outside 1971..2225: 1970-12-31"},
      {"2226-01-01,10,10,10,10,1", "in.csv:2: year outside 1971..2225: 2226-01-01"},
      {"1999-02-29,10,10,10,10,1", "in.csv:2: no such date: 1999-02-29"},
      {"1999-13-01,10,10,10,10,1", "in.csv:2: no such date: 1999-13-01"},
      {"99-01-01,10,10,10,10,1", "in.csv:2: date not in the form YYYY-MM-DD: \"99-01-01\""},
      {"1999-01-04,100,400,100,300,1", "in.csv:2: high and low more than 255 price codes apart"},
      {"1999-01-04,100,120,110,115,1", "in.csv:2: open, high or close below the low"},
      {"1999-01-04,10,10,10,10,4294967296", "in.csv:2: a volume below 0 or beyond 32 bits"},
      {"1999-01-04,10,10,10,10,2147483648", "in.csv:2: a volume below 0 or beyond 32 bits"},
      {"1999-01-04,10,10,10,10,-5", "in.csv:2: malformed row: the volume is not a whole number"},
      {"1999-01-04,10,10,10,10,1.5", "in.csv:2: malformed row: the volume is not a whole number"},
      {"1999-01-04,10,x,10,10,1", "in.csv:2: malformed row: a price is not a number"},
      {"1999-01-04,10,,10,10,1", "in.csv:2: malformed row: a price is not a number"},
      {"1999-01-04,3000000000,3000000000,3000000000,3000000000,1",
       "in.csv:2: a price below 0 or above 2147000000 yen"},
      {"1999-01-04,10,10,10", "in.csv:2: malformed row: too few fields"},
  };
  // clang-format on
  for (const row &r : rows) {
    csv("in.csv", std::string(header) + r.line + "\n");
    SCOPED_TRACE(r.line);
    expect_refused("build out.dpac 5401=in.csv", std::string("dpac: ") + r.message);
  }
}

TEST_F(DpacTool, RefusesBadArgumentsAndHeaders) {
  csv("ok.csv", "Date,Open,High,Low,Close,Volume\n1999-01-04,10,10,10,10,1\n");
  csv("nohigh.csv", "Date,Open,Low,Close,Volume\n1999-01-04,10,10,10,1\n");
  csv("empty.csv", "Date,Open,High,Low,Close,Volume\n");
  csv("zero.csv", "");
  csv("twice.csv", "Date,Open,High,Low,Close,Volume\n1999-01-04,10,10,10,10,1\n1999-01-04,10,10,10,10,1\n");
  struct row {
    const char *args;
    const char *message;
  };
  // clang-format off
  const row rows[] = {
      {"build out.dpac 5401=nohigh.csv", "dpac: nohigh.csv:1: no high column in the header"},
      {"build out.dpac 5401=twice.csv", "dpac: twice.csv:3: date 1999-01-04 twice"},
      {"build out.dpac 5401=none.csv", "dpac: none.csv: can't open"},
      {"build out.dpac 5401=empty.csv", "dpac: build: no rows in the CSV files"},
      {"build out.dpac 5401=ok.csv 5402=zero.csv", "dpac: zero.csv:1: no header line"},
      {"build out.dpac 5401=ok.csv 5401=ok.csv", "dpac: build: code 5401 twice"},
      {"build out.dpac 5401=ok.csv --name 5401=とても長い名前の会社", "dpac: build: name of 5401 over 12 bytes in Shift-JIS: とても長い名前の会社"},
      {"build out.dpac 5401=ok.csv --name 5402=見本", "dpac: build: a name for code 5402 without a CSV file"},
      {"build out.dpac 5401=ok.csv --name 5401=\xF0\x9F\x98\x80", "dpac: build: name of 5401 has characters Shift-JIS cannot hold"},
      {"build out.dpac x=ok.csv", "dpac: build: not CODE=FILE.csv (CODE 1..2559999): x=ok.csv"},
      {"build out.dpac", "dpac: build: usage: dpac build OUT.dpac CODE=FILE.csv ... [--name CODE=NAME ...]"},
  };
  // clang-format on
  for (const row &r : rows) expect_refused(r.args, r.message);
  fixture::run_result res = dpac("build out.dpac 5401=ok.csv --name 5401=六文字の名前");
  EXPECT_EQ(res.exit_code, 0) << res.out; // 12 bytes fit
  // a refusal leaves a file already there as it was
  std::string before = fixture::read_text(dir + "/out.dpac");
  res = dpac("build out.dpac 5401=twice.csv");
  EXPECT_EQ(res.exit_code, 1);
  EXPECT_EQ(fixture::read_text(dir + "/out.dpac"), before);
  EXPECT_FALSE(exists(dir + "/out.dpac.part"));
}

// A damaged file is refused in the game's words; only the parts a dump shows must be whole.
TEST_F(DpacTool, DumpRefusesDamagedFiles) {
  using fixture::stock;
  const std::vector<uint8_t> good = fixture::dpac_bytes(
      {960101, 960102},
      {stock{5401, "N", {{5, 5, 5, 5, 1}, {6, 6, 6, 6, 2}}}, stock{5402, "M", {{7, 7, 7, 7, 3}}}});
  auto cut = [&](size_t size) {
    return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(size));
  };
  std::vector<uint8_t> before = good;
  before[4] = 0x00;
  before[5] = 0x80; // extra size -32768
  struct row {
    std::vector<uint8_t> bytes;
    const char *args;
    int exit_code;
    const char *out;
  };
  const row rows[] = {
      {{1, 0, 0, 0, 0, 0}, "", 1, "dpac: bad.dpac: not a dpac file the game can read (1 codes, 0 days)\n"},
      {{1, 0}, "", 1, "dpac: bad.dpac: damaged: the header runs past the end of the file\n"},
      {cut(6 + 5), " 5401", 1, "dpac: bad.dpac: damaged: the date table runs past the end of the file\n"},
      {cut(6 + 6 + 5), "", 1, "dpac: bad.dpac: damaged: the code table runs past the end of the file\n"},
      {cut(good.size() - 9), "", 1,
       "dpac: bad.dpac: damaged: the block of stock 5402 runs past the end of the file\n"},
      {cut(good.size() - 9), " 5402", 1,
       "dpac: bad.dpac: damaged: the block of stock 5402 runs past the end of the file\n"},
      {cut(good.size() - 9), " 5401", 0,
       "Date,Open,High,Low,Close,Volume\n1996-01-01,5,5,5,5,1\n1996-01-02,6,6,6,6,2\n"},
      {before, " 5401", 1,
       "dpac: bad.dpac: damaged: the block of stock 5401 starts before the beginning of the file\n"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.out);
    fixture::write_file(dir + "/bad.dpac", r.bytes);
    fixture::run_result res = dpac(std::string("dump bad.dpac") + r.args);
    EXPECT_EQ(res.out, r.out);
    EXPECT_EQ(res.exit_code, r.exit_code);
  }
  ASSERT_EQ(mkdir((dir + "/d").c_str(), 0755), 0); // a directory opens, but holds no file to read
  fixture::run_result res = dpac("dump d");
  EXPECT_EQ(res.out, "dpac: d: can't open\n");
  EXPECT_EQ(res.exit_code, 1);
}

// The dump reads the header, the tables and the blocks it shows, never the whole file: a small
// file padded to a gigabyte is dumped within a quarter of that in address space.
TEST_F(DpacTool, DumpReadsOnlyWhatItShows) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
  fixture::write_dpac(dir + "/big.dpac", {960101, 960102},
                      {fixture::stock{5401, "N", {{5, 5, 5, 5, 1}, {6, 6, 6, 6, 2}}}});
  ASSERT_EQ(truncate((dir + "/big.dpac").c_str(), 1 << 30), 0); // sparse: no disk taken
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  struct rlimit limit = saved;
  limit.rlim_cur = 256 << 20; // the tool started from here inherits it
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
  fixture::run_result all = dpac("dump big.dpac"), one = dpac("dump big.dpac 5401");
  ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
  EXPECT_EQ(all.exit_code, 0);
  EXPECT_EQ(all.out,
            "big.dpac: 1 codes, 2 days, extra 0, 1073741824 bytes\ndates 1996-01-01 .. 1996-01-02\n5401 N\n");
  EXPECT_EQ(one.exit_code, 0);
  EXPECT_EQ(one.out, "Date,Open,High,Low,Close,Volume\n1996-01-01,5,5,5,5,1\n1996-01-02,6,6,6,6,2\n");
}

// The sample: the same bytes every time, a list in date order, and for each played stock a
// history that gives a daily, a weekly and a monthly game at the default width.
TEST_F(DpacTool, SampleData) {
  ASSERT_EQ(dpac("sample s1").exit_code, 0);
  ASSERT_EQ(dpac("sample s2").exit_code, 0);
  EXPECT_EQ(
      system(
          ("diff -r " + fixture::shell_quote(dir + "/s1") + " " + fixture::shell_quote(dir + "/s2")).c_str()),
      0); // every file
  std::string list = fixture::read_text(dir + "/s1/RDD.CFG");
  std::string expected;
  for (int y = 1980; y <= 2000; y++) expected += std::to_string(y) + ".dpac\n";
  EXPECT_EQ(list, expected);
  fixture::run_result r = dpac("dump s1/1990.dpac");
  EXPECT_NE(r.out.find("5403 見本製鋼\n"), std::string::npos);
  // Each played stock in turn: the clock whose first draw is that code (the game's generator).
  for (int32_t code = 5401; code <= 5406; code++) {
    int clock = 0;
    for (;; clock++) {
      seed_random(static_cast<uint32_t>(clock));
      if (5401 + random_number() * 6 / 32768 == code) break;
    }
    for (const char *period : {"", "-W", "-M"}) {
      fixture::run_result g = fixture::run_game(
          dir + "/s1", "--headless --print-bars --clock=" + std::to_string(clock) + " " + period);
      ASSERT_EQ(g.exit_code, 0) << period << " " << clock << g.out;
      EXPECT_EQ(g.out.substr(0, 5), std::to_string(code) + ",") << period;
      size_t lines = static_cast<size_t>(std::count(g.out.begin(), g.out.end(), '\n'));
      EXPECT_GE(lines, 2u + 247u) << code << " " << period;
      EXPECT_LE(lines, 2u + 5120u) << code << " " << period;
      if (*period != '\0') continue;
      // Daily bars: fewer than the 5096 market days (a few days without trading), closes in the
      // range of ordinary stocks, and a few ex-rights drops (an open a third or more below the
      // last close).
      EXPECT_LT(lines, 2u + 5096u) << code;
      std::istringstream in(g.out);
      std::string line;
      std::getline(in, line);
      std::getline(in, line);
      long last_close = 0, lowest = LONG_MAX, highest = 0;
      int drops = 0;
      while (std::getline(in, line)) {
        long d, o, h, l, c, v;
        ASSERT_EQ(sscanf(line.c_str(), "%ld,%ld,%ld,%ld,%ld,%ld", &d, &o, &h, &l, &c, &v), 6) << line;
        if (last_close > 0 && o * 3 <= last_close * 2) drops++;
        last_close = c;
        lowest = std::min(lowest, c);
        highest = std::max(highest, c);
      }
      EXPECT_GE(lowest, 50) << code;
      EXPECT_LE(highest, 3500) << code;
      EXPECT_GE(drops, 2) << code;
      EXPECT_LE(drops, 3) << code;
    }
  }
}
