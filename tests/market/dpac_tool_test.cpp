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

// True for a folder or FIFO as much as for a plain file. Any failure of stat, not just a missing
// file, reads as absent.
bool exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Each test gets a fresh folder of its own and runs the tool from inside it, so the file names in
// arguments and in expected messages are relative ones such as in.csv. Paths the test itself opens
// need dir in front, since the test process does not change its own working folder.
class DpacTool : public ::testing::Test {
protected:
  std::string dir;
  void SetUp() override { dir = fixture::make_temp_dir("dpac"); }
  // Recursive, because the tests leave folders, a FIFO and whole sample sets here as well as plain
  // files.
  void TearDown() override { system(("rm -rf " + fixture::shell_quote(dir)).c_str()); }
  void csv(const std::string &name, const std::string &text) { fixture::write_text(dir + "/" + name, text); }
  // The arguments go to a shell as they stand, so a blank splits them and a redirection works.
  // Both streams come back joined in out, which lets a test compare a refusal there but not tell
  // which stream it came on; dpac_apart does that.
  fixture::run_result dpac(const std::string &args) { return fixture::run_dpac(dir, args + " 2>&1"); }
  // Standard output and standard error apart.
  struct outputs {
    int exit_code;
    std::string out, err;
  };
  // The redirection creates stderr.txt in the folder the tool runs in, and it is read back only
  // once the tool has ended. Each call overwrites it, so the returned struct holds its own copy of
  // the text.
  outputs dpac_apart(const std::string &args) {
    fixture::run_result r = fixture::run_dpac(dir, args + " 2>stderr.txt");
    return outputs{r.exit_code, r.out, fixture::read_bytes(dir + "/stderr.txt")};
  }
  // The tool says why, ends with exit code 1 and writes no out.dpac.
  void expect_refused(const std::string &args, const std::string &message) {
    // Needs a folder without out.dpac, as a file left by an earlier good build would fail the last
    // check. The streams are joined and compared whole, so an extra line on either one fails too.
    // The checks are EXPECTs, so a table of cases runs on to its end after a failure.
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
  // Prices from 1000 up are kept here in steps of 10 and lower ones in steps of 1. So 1239.4
  // becomes 1240, 1234 becomes 1230, and 1004.9 becomes 1000 while 1005, being halfway, goes up to
  // 1010. Below 1000, 998.6 becomes 999 and 999.5 goes up to 1000.
  csv("a.csv",
      "Date,Volume,close,OPEN,Adj Close,High,Low\r\n"
      "1996-03-29,1200000,1234,1200,99,1239.4,1195\r\n"
      "1996-04-01,0,1004.9,1005,99,1010,1000\r\n"
      "1996-04-02,35000,999.5,999,99,1000,998.6\r\n");
  // The later date comes first, so the build has to sort the rows itself. One date, 1996-04-01, is
  // shared with a.csv.
  csv("b.csv",
      "date,open,high,low,close,volume\n2000-01-04,5000,5100,4900,5050,10000\n1996-04-01,3,4,2,3,7\n");
  fixture::run_result r = dpac("build out.dpac 5403=a.csv 5404=b.csv --name 5403=見本製鋼");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  r = dpac("dump out.dpac");
  EXPECT_EQ(r.exit_code, 0);
  // The date table is the union of both files' dates: three from a.csv and two from b.csv with one
  // in common, 3 + 2 - 1 = 4.
  EXPECT_NE(r.out.find("2 codes, 4 days, extra 0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("dates 1996-03-29 .. 2000-01-04"), std::string::npos) << r.out;
  // A stock without a name still gets the blank after its code, hence the space before the second
  // line end.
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
  // Dates count the year from 1900, so 2000-01-04 is 1000104. A stock with no row on a date has a
  // record of zeros there: 5404 spells its missing days out, while 5403 gives three days for four
  // dates. Both names are passed at the full 13 bytes, with explicit lengths so that the NUL bytes
  // are kept and the fixture has nothing to pad with blanks.
  std::vector<uint8_t> expected = fixture::dpac_bytes(
      {960329, 960401, 960402, 1000104},
      {fixture::stock{
           5403,
           name,
           {{1200, 1240, 1200, 1230, 1200000}, {1010, 1010, 1000, 1000, 0}, {999, 1000, 999, 1000, 35000}}},
       fixture::stock{5404,
                      none,
                      {{0, 0, 0, 0, 0}, {3, 4, 2, 3, 7}, {0, 0, 0, 0, 0}, {5000, 5100, 4900, 5050, 10000}}}});
  // Compares the whole file, so a change in the layout, the rounding or the padding of either
  // writer shows up here even when the dump still reads well.
  EXPECT_EQ(fixture::read_bytes(dir + "/out.dpac"), std::string(expected.begin(), expected.end()));
  r = dpac("dump out.dpac 5405");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "dpac: out.dpac: no stock 5405\n");
}

// The CSV files people have, each through build and back through dump: separators, date forms,
// rows without prices, quoted fields, tickers and files named by themselves, scaled prices.
TEST_F(DpacTool, CsvFilesPeopleHave) {
  // One CSV file and what must come of it. The build's two streams are compared exactly, so an
  // empty err also demands that the build gives no warning. The text in listed must match a whole
  // line, which is why an unnamed stock is written with its trailing blank, as in "5401 ".
  struct variant {
    const char *name;
    const char *file, *text, *args;
    const char *out, *err; // of the build
    const char *listed;    // the stock's line in dump FILE
    const char *code;      // for dump FILE CODE
    const char *days;      // its rows
  };
  // clang-format off
  const variant variants[] = {
      {"an export with Adj Close and null rows", "in.csv",
       "Date,Open,High,Low,Close,Adj Close,Volume\n"
       "2019-10-01,225.070007,228.220001,224.199997,224.589996,222.1,34805800\n"
       "2019-10-02,null,null,null,null,null,null\n"
       "2019-10-03,218.429993,220.960007,215.130005,220.820007,218.4,28606500\n",
       "build out.dpac 5401=in.csv", "", "dpac: in.csv: 1 row without prices skipped\n", "5401 ", "5401",
       "2019-10-01,225,228,224,225,34805800\n2019-10-03,218,221,215,221,28606500\n"},
      {"semicolons, decimal commas, YYYY/MM/DD, an empty row", "in.csv",
       "Date;Open;High;Low;Close;Volume\r\n2019/10/01;1234,5;1250;1220;1240,4;1500000\r\n2019/10/02;;;;;0\r\n"
       "2019/10/03;NaN;NaN;NaN;NaN;NaN\r\n",
       "build out.dpac 5401=in.csv", "", "dpac: in.csv: 2 rows without prices skipped\n", "5401 ", "5401",
       "2019-10-01,1230,1250,1220,1240,1500000\n"},
      {"lines ended by a carriage return alone", "in.csv",
       "Date,Open,High,Low,Close,Volume\r2019-10-01,110,120,109,111,20000\r2019-10-02,111,121,110,115,30000\r",
       "build out.dpac 5401=in.csv", "", "", "5401 ", "5401",
       "2019-10-01,110,120,109,111,20000\n2019-10-02,111,121,110,115,30000\n"},
      {"tabs, YYYYMMDD, a quoted header", "in.csv",
       "\"Date\"\t\"Open\"\t\"High\"\t\"Low\"\t\"Close\"\t\"Volume\"\n20191001\t110\t120\t109\t111\t20000\n",
       "build out.dpac 5401=in.csv", "", "", "5401 ", "5401", "2019-10-01,110,120,109,111,20000\n"},
      {"a quoted field that holds the separator", "in.csv",
       "Date,Name,Open,High,Low,Close,Volume\n2019-10-01,\"Acme, \"\"the\"\" firm\",110,120,109,111,20000\n",
       "build out.dpac 5401=in.csv", "", "", "5401 ", "5401", "2019-10-01,110,120,109,111,20000\n"},
      {"a ticker: a free code and its own name", "in.csv",
       "Date,Open,High,Low,Close,Volume\n2019-10-01,110,120,109,111,20000\n",
       "build out.dpac ACME=in.csv", "ACME is code 9001 (in.csv)\n", "", "9001 ACME", "9001",
       "2019-10-01,110,120,109,111,20000\n"},
      {"a ticker with --name", "in.csv",
       "Date,Open,High,Low,Close,Volume\n2019-10-01,110,120,109,111,20000\n",
       "build out.dpac ACME=in.csv --name ACME=架空商事", "ACME is code 9001 (in.csv)\n", "", "9001 架空商事",
       "9001", "2019-10-01,110,120,109,111,20000\n"},
      {"a file named by its code", "7203.csv",
       "Date,Open,High,Low,Close,Volume\n2019-10-01,7010,7100,6990,7050,20000\n",
       "build out.dpac 7203.csv --name 0007203=架空自動車", "", "", "7203 架空自動車", "7203",
       "2019-10-01,7010,7100,6990,7050,20000\n"},
      {"a file named by its ticker, in a folder", "GC=F.csv",
       "Date,Open,High,Low,Close,Volume\n2019-10-01,1470,1480,1460,1475,20000\n",
       "build out.dpac ./GC=F.csv", "GC=F is code 9001 (./GC=F.csv)\n", "", "9001 GC=F", "9001",
       "2019-10-01,1470,1480,1460,1480,20000\n"},
      {"scaled prices", "in.csv",
       "Date,Open,High,Low,Close,Volume\n2019-10-01,12.34,12.50,12.30,12.41,20000\n",
       "build out.dpac 5401=in.csv --scale=100", "", "", "5401 ", "5401", "2019-10-01,1230,1250,1230,1240,20000\n"},
      {"prices too small for three digits", "in.csv",
       "Date,Open,High,Low,Close,Volume\n2019-10-01,12.34,12.50,12.30,12.41,5000\n",
       "build out.dpac 5401=in.csv", "",
       "dpac: in.csv: prices below 100 keep fewer than three digits in whole units; --scale=100 keeps more\n"
       "dpac: in.csv: 1 day of less than 10,000 shares: the game counts volume in 10,000 shares and makes no "
       "bar of a day without\n",
       "5401 ", "5401", "2019-10-01,12,13,12,12,5000\n"},
  };
  // clang-format on
  for (const variant &v : variants) {
    SCOPED_TRACE(v.name);
    // Without this, a build that wrote nothing could pass on the file of the variant before it. On
    // the first round there is nothing to remove, so the result is not looked at.
    unlink((dir + "/out.dpac").c_str());
    csv(v.file, v.text);
    outputs built = dpac_apart(v.args);
    // Ends the whole test and not just this variant, since the dumps below have nothing to read
    // after a failed build.
    ASSERT_EQ(built.exit_code, 0) << built.err;
    EXPECT_EQ(built.out, v.out);
    EXPECT_EQ(built.err, v.err);
    outputs listed = dpac_apart("dump out.dpac");
    // The line end put in front keeps the text from matching the middle of a line. It can be
    // relied on because the listing starts with lines about the file and its dates, so no stock
    // stands on the first line.
    EXPECT_NE(listed.out.find(std::string("\n") + v.listed + "\n"), std::string::npos) << listed.out;
    // Shows the order of scaling and rounding: 12.34 with a scale of 100 becomes 1234 and only
    // then 1230, while without a scale it is 12 and 12.50 goes up to 13. A decimal comma is read
    // as a point, so 1234,5 is 1234.5 and ends as 1230.
    EXPECT_EQ(dpac_apart(std::string("dump out.dpac ") + v.code).out,
              std::string("Date,Open,High,Low,Close,Volume\n") + v.days);
  }
  // tickers take the free codes from 9001 on, past the codes given, in the order of the tickers
  csv("a.csv", "Date,Open,High,Low,Close,Volume\n2019-10-01,110,120,109,111,20000\n");
  // The codes 9001 and 9003 are taken by number, which leaves 9002, 9004 and 9005 for AAA, BBB and
  // CCC in that order. The messages follow the command line instead, so BBB with 9004 is told
  // first. One CSV file may serve several stocks.
  outputs both = dpac_apart("build out.dpac BBB=a.csv 9001=a.csv 9003=a.csv AAA=a.csv CCC=a.csv");
  EXPECT_EQ(both.exit_code, 0) << both.err;
  EXPECT_EQ(both.out, "BBB is code 9004 (a.csv)\nAAA is code 9002 (a.csv)\nCCC is code 9005 (a.csv)\n")
      << "in the order of the tickers, whatever the order of the files";
}

TEST_F(DpacTool, RefusesWhatTheFormatCannotHold) {
  const char *const header = "Date,Open,High,Low,Close,Volume\n";
  // In the first table lines holds the rows that follow the header; in the second it is the whole
  // file, header included. A row that leaves options out gets the empty string, not a null
  // pointer, so it can be appended without a check.
  struct row {
    const char *lines;
    const char *message;
    const char *options = "";
  };
  // clang-format off
  const row rows[] = {
      {"1970-12-31,10,10,10,10,1", "in.csv:2: year outside 1971..2225: 1970-12-31"},
      {"2226-01-01,10,10,10,10,1", "in.csv:2: year outside 1971..2225: 2226-01-01"},
      {"1999-02-29,10,10,10,10,1", "in.csv:2: no such date: 1999-02-29"},
      {"1999-13-01,10,10,10,10,1", "in.csv:2: no such date: 1999-13-01"},
      {"19990230,10,10,10,10,1", "in.csv:2: no such date: 19990230"},
      {"99-01-01,10,10,10,10,1", "in.csv:2: date not in the form YYYY-MM-DD, YYYY/MM/DD, YYYYMMDD, DD.MM.YYYY, DD/MM/YYYY or MM/DD/YYYY: \"99-01-01\""},
      {"1999-01-04 10:00,10,10,10,10,1",
       "in.csv:2: date not in the form YYYY-MM-DD, YYYY/MM/DD, YYYYMMDD, DD.MM.YYYY, DD/MM/YYYY or MM/DD/YYYY: \"1999-01-04 10:00\""},
      {"1999-01-04,10,10,10,10,1\n1999/01/05,10,10,10,10,1",
       "in.csv:3: date \"1999/01/05\" not in the form YYYY-MM-DD of the file's first row"},
      {"1999-01-04,null,null,null,null,null\n19990105,10,10,10,10,1",
       "in.csv:3: date \"19990105\" not in the form YYYY-MM-DD of the file's first row"},
      {"1999-01-04,100,400,100,300,1", "in.csv:2: high and low more than 255 price codes apart"},
      {"1999-01-04,100,120,110,115,1", "in.csv:2: the open 100 outside the day's low..high 110..120"},
      {"1999-01-04,121,120,110,115,1", "in.csv:2: the open 121 outside the day's low..high 110..120"},
      {"1999-01-04,115,120,110,120.5,1", "in.csv:2: the close 120.5 outside the day's low..high 110..120"},
      {"1999-01-04,115,120,121,115,1", "in.csv:2: the low 121 above the high 120"},
      {"1999-01-04,10,10,10,10,1000000000000001", "in.csv:2: a volume above 10^15 shares: \"1000000000000001\""},
      {"1999-01-04,10,10,10,10,99999999999999999999", "in.csv:2: a volume above 10^15 shares: \"99999999999999999999\""},
      {"1999-01-04,10,10,10,10,1.5X", "in.csv:2: malformed row: the volume is not a whole number: \"1.5X\""},
      {"1999-01-04,10,10,10,10,-5", "in.csv:2: malformed row: the volume is not a whole number: \"-5\""},
      {"1999-01-04,10,10,10,10,1.5", "in.csv:2: malformed row: the volume is not a whole number: \"1.5\""},
      {"1999-01-04,10,10,10,10,5\n1999-01-05,10,10,10,10,null", "in.csv:3: malformed row: the volume is missing"},
      {"1999-01-04,10,x,10,10,1", "in.csv:2: malformed row: the high is not a number: \"x\""},
      {"1999-01-04,10,-10,10,10,1", "in.csv:2: malformed row: the high is not a number: \"-10\""},
      {"1999-01-04,10,,10,10,1", "in.csv:2: malformed row: no high (a row gives all its prices or none)"},
      {"1999-01-04,10,null,NULL,10,1", "in.csv:2: malformed row: no high, low (a row gives all its prices or none)"},
      {"1999-01-04,\"10,10,10,10,1", "in.csv:2: malformed row: a quote is not closed"},
      {"1999-01-04,\"10\"0,10,10,10,1", "in.csv:2: malformed row: text after a quoted field"},
      {"1999-01-04,3000000000,3000000000,3000000000,3000000000,1",
       "in.csv:2: a price below 0 or above 2147000000 yen"},
      {"1999-01-04,30000,30000,30000,30000,1",
       "in.csv:2: a price below 0 or above 2147000000 yen once multiplied by the scale", "--scale=100000"},
      {"1999-01-04,10,10,10", "in.csv:2: malformed row: too few fields"},
      {"1999-01-04,10,10,10,10,1\n1999-01-04,10,10,10,10,1", "in.csv:3: date 1999-01-04 twice"},
      {"1999-01-04,null,null,null,null,null", "in.csv: no day with prices (1 row without them)"},
      {"", "in.csv: no day with prices: no rows after the header"},
  };
  // clang-format on
  for (const row &r : rows) {
    // A case with empty lines gives the header followed by one blank line, which must count as no
    // row at all.
    csv("in.csv", std::string(header) + r.lines + "\n");
    SCOPED_TRACE(r.lines);
    // Several cases sit on a limit worth keeping in mind. Lows and highs of 100 and 400 are 300
    // price codes apart, more than the 255 a one-byte offset can hold. 30000 times 100000 is
    // 3000000000, above the 2147000000 allowed, though the price alone would pass. The 20-digit
    // volume does not fit in 64 bits, so it also tests that reading the number cannot wrap round
    // to a small one.
    expect_refused(std::string("build out.dpac 5401=in.csv ") + r.options, std::string("dpac: ") + r.message);
  }
  // headers
  const row headers[] = {
      {"Date,Open,Low,Close,Volume\n", "in.csv:1: no high column in the header"},
      {"Date;Open;High;Close\n", "in.csv:1: no low column in the header"},
      {"Date,Open,High,Low,Volume\n",
       "in.csv:1: no close column in the header (nor Price, Last or Close/Last)"},
      {"Date,Open,High,Low,close,Volume,CLOSE\n", "in.csv:1: column close twice"},
      {"Time,Value\n", "in.csv:1: the header names none of the columns Date, Open, High, Low, Close, Volume"},
      {"\xFF\xFE"
       "D\0a\0t\0e\0",
       "in.csv:1: a text in UTF-16: save it as CSV in UTF-8"},
      {"", "in.csv:1: no header line"},
  };
  for (const row &r : headers) {
    // The text passes through a const char pointer and ends at its first NUL byte. For the UTF-16
    // case the file is therefore just FF FE and the letter D, and the refusal has to come from
    // those bytes. That literal is written in two pieces because the D would otherwise be taken as
    // a further digit of the \xFE escape.
    csv("in.csv", r.lines);
    SCOPED_TRACE(r.lines);
    expect_refused("build out.dpac 5401=in.csv", std::string("dpac: ") + r.message);
  }
}

TEST_F(DpacTool, RefusesBadArgumentsAndHeaders) {
  csv("ok.csv", "Date,Open,High,Low,Close,Volume\n1999-01-04,10,10,10,10,1\n");
  // Starts with a line end because it is appended to a message, and has none at its end because
  // expect_refused adds it. Only some refusals carry it: a missing file, a repeated code or a
  // scale of 0 gets its message alone.
  const std::string usage =
      "\nusage: dpac build OUT.dpac [CODE=|TICKER=]FILE.csv ... [--name KEY=NAME ...] [--scale=N] [--dates=dmy|mdy]";
  // The message is a std::string here because some rows join it to usage. The upper limit on codes
  // follows from their two parts, a high byte and a remainder below 10000: 255 * 10000 + 9999 =
  // 2559999. Codes are compared as numbers, so 05401 repeats 5401.
  struct row {
    const char *args;
    std::string message;
  };
  // clang-format off
  const row rows[] = {
      {"build out.dpac 5401=none.csv", "dpac: none.csv: can't open"},
      {"build out.dpac 5401=ok.csv 5401=ok.csv", "dpac: build: code 5401 twice"},
      {"build out.dpac 5401=ok.csv 05401=ok.csv", "dpac: build: code 5401 twice"},
      {"build out.dpac ACME=ok.csv ACME=ok.csv", "dpac: build: ticker ACME twice"},
      {"build out.dpac 0=ok.csv", "dpac: build: code 0 outside 1..2559999: 0=ok.csv"},
      {"build out.dpac 2560000=ok.csv", "dpac: build: code 2560000 outside 1..2559999: 2560000=ok.csv"},
      {"build out.dpac =ok.csv", "dpac: build: no code or ticker for =ok.csv"},
      {"build out.dpac 5401=ok.csv --name 5401=とても長い名前の会社", "dpac: build: name of 5401 over 12 bytes in Shift-JIS: とても長い名前の会社"},
      {"build out.dpac ABCDEFGHIJKLM=ok.csv", "dpac: build: name of ABCDEFGHIJKLM over 12 bytes in Shift-JIS: ABCDEFGHIJKLM (give a shorter one with --name ABCDEFGHIJKLM=NAME)"},
      {"build out.dpac 5401=ok.csv --name 5402=見本", "dpac: build: a name for 5402 without a CSV file"},
      {"build out.dpac ok.csv --name okk=x", "dpac: build: a name for okk without a CSV file"},
      {"build out.dpac 5401=ok.csv --name 5401=\xF0\x9F\x98\x80", "dpac: build: name of 5401 has characters Shift-JIS cannot hold"},
      {"build out.dpac 5401=ok.csv --scale=0", "dpac: build: --scale=N takes a number above 0: --scale=0"},
      {"build out.dpac 5401=ok.csv --scale=-1", "dpac: build: --scale=N takes a number above 0: --scale=-1"},
      {"build out.dpac 5401=ok.csv --scale=", "dpac: build: --scale=N takes a number above 0: --scale="},
      {"build out.dpac 5401=ok.csv --scale=1e3", "dpac: build: --scale=N takes a number above 0: --scale=1e3"},
      {"build out.dpac", "dpac: build: no CSV file given" + usage},
      {"build", "dpac: build: no output file given" + usage},
      {"build --scale=10 out.dpac ok.csv", "dpac: build: no output file given before --scale=10" + usage},
      {"build out.dpac 5401=ok.csv --bogus", "dpac: build: no such option: --bogus" + usage},
      {"build out.dpac 5401=", "dpac: build: no CSV file in 5401=" + usage},
      {"build out.dpac 5401=ok.csv --name", "dpac: build: --name needs CODE=NAME or TICKER=NAME" + usage},
      {"build out.dpac 5401=ok.csv --name 5401", "dpac: build: --name needs CODE=NAME or TICKER=NAME: 5401" + usage},
  };
  // clang-format on
  for (const row &r : rows) expect_refused(r.args, r.message);
  // Six characters of two bytes each fill the 12 bytes exactly. This build has to come after the
  // refusals above, which insist that no out.dpac exists, and it leaves the file that the next
  // check needs.
  fixture::run_result res = dpac("build out.dpac 5401=ok.csv --name 5401=六文字の名前");
  EXPECT_EQ(res.exit_code, 0) << res.out; // 12 bytes fit
  // a refusal leaves a file already there as it was
  csv("twice.csv", "Date,Open,High,Low,Close,Volume\n1999-01-04,10,10,10,10,1\n1999-01-04,10,10,10,10,1\n");
  // Read before the refused build, so that the comparison afterwards would show any byte changed,
  // and a file cut to nothing as well.
  std::string before = fixture::read_bytes(dir + "/out.dpac");
  res = dpac("build out.dpac 5401=twice.csv");
  EXPECT_EQ(res.exit_code, 1);
  EXPECT_EQ(fixture::read_bytes(dir + "/out.dpac"), before);
  // A refused build must not leave a partial file beside the old one either.
  EXPECT_FALSE(exists(dir + "/out.dpac.part"));
  // the skipped rows of a file are said only when every file could be read
  csv("nulls.csv",
      "Date,Open,High,Low,Close,Volume\n1999-01-04,null,null,null,null,null\n1999-01-05,10,10,10,10,1\n");
  // The first file is good and has one row to skip, the second is refused. The exact comparison
  // below fails if the note on nulls.csv is printed before twice.csv has been read.
  outputs o = dpac_apart("build out.dpac 5401=nulls.csv 5402=twice.csv");
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.err, "dpac: twice.csv:3: date 1999-01-04 twice\n");
}

// --help on standard output with exit code 0; a command line the tool cannot read gets the usage
// on standard error and exit code 1.
TEST_F(DpacTool, HelpAndUsage) {
  const std::string usage =
      "usage: dpac build OUT.dpac [CODE=|TICKER=]FILE.csv ... [--name KEY=NAME ...] [--scale=N] [--dates=dmy|mdy]\n"
      "       dpac import OUTDIR [CODE=|TICKER=]FILE.csv ... [--name KEY=NAME ...] [--scale=N] [--dates=dmy|mdy]\n"
      "       dpac dump FILE [CODE]\n"
      "       dpac sample DIR\n"
      "       dpac [COMMAND] --help\n";
  outputs o = dpac_apart("--help");
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_EQ(o.out, usage);
  EXPECT_EQ(o.err, "");
  for (const char *command : {"build", "import", "dump", "sample"}) {
    SCOPED_TRACE(command);
    o = dpac_apart(std::string(command) + " --help");
    EXPECT_EQ(o.exit_code, 0);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix and not for the text somewhere in the output.
    EXPECT_EQ(o.out.rfind(std::string("usage: dpac ") + command + " ", 0), 0u) << o.out;
    EXPECT_EQ(o.err, "");
    // Help has to win over the other arguments wherever it stands. For dump the exit code alone
    // proves it, since there is no file x here to read.
    o = dpac_apart(std::string(command) + " x -h");
    EXPECT_EQ(o.exit_code, 0);
  }
  o = dpac_apart("build --help");
  for (const char *word : {"--scale=N", "--name KEY=NAME", "TICKER=FILE.csv", "YYYYMMDD", "null"})
    EXPECT_NE(o.out.find(word), std::string::npos) << word;
  o = dpac_apart("");
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, usage);
  o = dpac_apart("frob");
  EXPECT_EQ(o.exit_code, 1);
  // An unknown command gets the usage of the whole tool, while a known command with wrong
  // arguments, as in the two cases below, gets only its own line.
  EXPECT_EQ(o.err, "dpac: frob: no such command\n" + usage);
  o = dpac_apart("dump");
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.err, "dpac: dump: no file given\nusage: dpac dump FILE [CODE]\n");
  o = dpac_apart("sample a b");
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(o.err, "dpac: sample: more than one folder given\nusage: dpac sample DIR\n");
}

// A damaged file is refused in the game's words; only the parts a dump shows must be whole.
TEST_F(DpacTool, DumpRefusesDamagedFiles) {
  using fixture::stock;
  // The file is 82 bytes long: a header of 6, two dates and two codes of 3 bytes each, 2 more
  // bytes, then two blocks of 31, each a 13-byte name and two 9-byte days. The cuts below are
  // worked out from these sizes. Stock 5402 gives one day for two dates, but its block has the
  // full length all the same.
  const std::vector<uint8_t> good = fixture::dpac_bytes(
      {960101, 960102},
      {stock{5401, "N", {{5, 5, 5, 5, 1}, {6, 6, 6, 6, 2}}}, stock{5402, "M", {{7, 7, 7, 7, 3}}}});
  auto cut = [&](size_t size) {
    // The size must not be above that of the good file, or the range would run past its end.
    return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(size));
  };
  std::vector<uint8_t> before = good;
  // The word is stored low byte first, so 00 80 reads as 0x8000. The first block would normally
  // start at byte 20 and is now placed at 20 - 32768, before the file.
  before[4] = 0x00;
  before[5] = 0x80; // extra size -32768
  struct row {
    std::vector<uint8_t> bytes;
    const char *args;
    int exit_code;
    const char *out;
  };
  // A cut of 6 + 5 bytes stops one byte short of the date table's end, and 6 + 6 + 5 one short of
  // the code table's. Taking 9 bytes off the end removes the last day of 5402, the last block in
  // the file. The listing then fails although both names are still there, as does a dump of 5402,
  // while 5401 is untouched and still dumps. The arguments start with a blank because they are
  // appended to the file name.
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
  // a directory opens, but holds no file to read; a FIFO would keep the dump waiting
  ASSERT_EQ(mkdir((dir + "/d").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dir + "/f").c_str(), 0600), 0);
  for (const char *name : {"d", "f"}) {
    fixture::run_result res = dpac(std::string("dump ") + name);
    EXPECT_EQ(res.out, std::string("dpac: ") + name + ": can't open\n");
    EXPECT_EQ(res.exit_code, 1);
  }
}

// The dump reads the header, the tables and the blocks it shows, never the whole file: a small
// file padded to a gigabyte is dumped within a quarter of that in address space.
TEST_F(DpacTool, DumpReadsOnlyWhatItShows) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
  // The real content is under a hundred bytes; the padding after the last block is not damage to
  // the reader.
  fixture::write_dpac(dir + "/big.dpac", {960101, 960102},
                      {fixture::stock{5401, "N", {{5, 5, 5, 5, 1}, {6, 6, 6, 6, 2}}}});
  ASSERT_EQ(truncate((dir + "/big.dpac").c_str(), 1 << 30), 0); // sparse: no disk taken
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  struct rlimit limit = saved;
  // Only the soft limit is lowered, so the process may raise it again without special rights. 256
  // << 20 is 268435456 bytes, a quarter of the file's 1 << 30, so a tool that loaded or mapped the
  // whole file would fail.
  limit.rlim_cur = 256 << 20; // the tool started from here inherits it
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
  // Both runs sit between setting and restoring the limit, and nothing here can return early. An
  // ASSERT on the results at this point could leave the limit on the test process and on every
  // tool started after it.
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
  // diff ends with 0 only if both folders hold the same files with the same bytes; a file present
  // in just one of them counts as a difference.
  EXPECT_EQ(
      system(
          ("diff -r " + fixture::shell_quote(dir + "/s1") + " " + fixture::shell_quote(dir + "/s2")).c_str()),
      0); // every file
  std::string list = fixture::read_bytes(dir + "/s1/RDD.CFG");
  std::string expected;
  // The order matters to the reader: it keeps only days later than the last one kept, so a later
  // year listed first would shut out the earlier ones.
  for (int y = 1980; y <= 2000; y++) expected += std::to_string(y) + ".dpac\n";
  EXPECT_EQ(list, expected);
  fixture::run_result r = dpac("dump s1/1990.dpac");
  EXPECT_NE(r.out.find("5403 見本製鋼\n"), std::string::npos);
  // Each played stock in turn: the clock whose first draw is that code (the game's generator).
  for (int32_t code = 5401; code <= 5406; code++) {
    // Tries clocks from 0 upwards until the first draw picks the wanted code. A draw of 16384, for
    // example, gives 16384 * 6 / 32768 = 3 and so 5404. The formula has to stay the same as the
    // game's own choice, and the first check on the output below shows if it does not.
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
      // Counts line ends, the first two of which belong to lines that hold no bar; hence the 2u in
      // each limit.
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
      // Steps over the same two lines, so that the loop meets only bars.
      std::getline(in, line);
      std::getline(in, line);
      // A last close of 0 means no bar has been seen yet, which keeps the first day from counting
      // as a drop. The lowest starts at the largest value there is so that the first close
      // replaces it.
      long last_close = 0, lowest = LONG_MAX, highest = 0;
      int drops = 0;
      while (std::getline(in, line)) {
        long d, o, h, l, c, v;
        ASSERT_EQ(sscanf(line.c_str(), "%ld,%ld,%ld,%ld,%ld,%ld", &d, &o, &h, &l, &c, &v), 6) << line;
        // Compares an open with two thirds of the last close without dividing. After a close of
        // 900, an open of 600 counts, as 1800 <= 1800, and one of 601 does not, as 1803 is above
        // it.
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
