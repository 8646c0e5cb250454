// Every way the price data can stop a run, through the real binary: the exact line on standard
// output and exit code 1.
#include "support/fixture.h"
#include "support/real_calendar.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using fixture::stock;

stock flat(int32_t code, size_t count) { return fixture::flat_stock(code, "X", count, 100); }

// Every code 5401..5406 with count days from first.
std::vector<uint8_t> six_stock_bytes(int32_t first, int count) {
  std::vector<stock> stocks;
  for (int32_t c = 5401; c <= 5406; c++) stocks.push_back(flat(c, static_cast<size_t>(count)));
  return fixture::dpac_bytes(fixture::calendar_days(first, count), stocks);
}

void six_stocks(const std::string &path, int32_t first, int count) {
  fixture::write_file(path, six_stock_bytes(first, count));
}

void patch16(std::vector<uint8_t> &b, size_t at, int16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

class Failures : public ::testing::Test {
protected:
  std::string dir;
  void SetUp() override { dir = fixture::make_temp_dir("fail"); }
  void TearDown() override { system(("rm -rf " + fixture::shell_quote(dir)).c_str()); }
  std::string at(const std::string &name) const { return dir + "/" + name; }
  void expect_failure(const std::string &args, const std::string &message) {
    fixture::run_result r = fixture::run_game(dir, "--headless --print-bars --clock=1 " + args);
    EXPECT_EQ(r.exit_code, 1) << args;
    EXPECT_EQ(r.out, message) << args;
  }
};

} // namespace

TEST_F(Failures, NoDataList) { expect_failure("", "error : can't open RDD.CFG\n"); }

TEST_F(Failures, ThirtyThirdWord) {
  std::vector<std::string> paths;
  for (int i = 0; i < 33; i++) paths.push_back("f" + std::to_string(i) + ".dpac"); // none exists
  fixture::write_rdd_cfg(dir, paths);
  expect_failure("", "error : too many dpac data\n");
}

// A word too long for a name is refused by the part of it that fits the message: a word of
// any length is read in little memory, and the line stays short.
TEST_F(Failures, WordLongerThan63Characters) {
  std::string word(64, 'w');
  fixture::write_rdd_cfg(dir, {word});
  expect_failure("", "error : dpac_file[] name over 63 characters (" + word + ")\n");
  fixture::write_rdd_cfg(dir, {word + std::string(1 << 20, 'x')});
  expect_failure("", "error : dpac_file[] name over 63 characters (" + word + "...)\n");
}

// Cut at its NUL byte, the word would name another file, here one that exists.
TEST_F(Failures, WordWithANulByte) {
  six_stocks(at("a.dpac"), 950101, 300);
  fixture::write_text(at("RDD.CFG"), std::string("a.dpac\0x\n", 9));
  expect_failure("", "error : dpac_file[] name with a NUL byte in it (a.dpac...)\n");
}

TEST_F(Failures, ListedFileMissing) {
  six_stocks(at("a.dpac"), 950101, 300);
  fixture::write_rdd_cfg(dir, {"a.dpac", "missing.dpac"});
  expect_failure("", "error : can't open dpac_file[] (missing.dpac)\n");
}

// A directory opens on this system but holds no file to read: it is not a dpac file.
TEST_F(Failures, ListedDirectory) {
  six_stocks(at("a.dpac"), 950101, 300);
  ASSERT_EQ(mkdir(at("d").c_str(), 0755), 0);
  fixture::write_rdd_cfg(dir, {"a.dpac", "d"});
  expect_failure("", "error : can't open dpac_file[] (d)\n");
}

// A FIFO or a device is no file of prices: refused at once, where reading would wait for ever.
TEST_F(Failures, ListedFifoOrDevice) {
  six_stocks(at("a.dpac"), 950101, 300);
  ASSERT_EQ(mkfifo(at("f.fifo").c_str(), 0600), 0);
  for (const char *listed : {"f.fifo", "/dev/zero"}) {
    fixture::write_rdd_cfg(dir, {"a.dpac", listed});
    fixture::run_result r = fixture::run_in(
        dir, "timeout", "10 " + fixture::shell_quote(fixture::game_bin()) + " --headless --print-bars");
    EXPECT_EQ(r.exit_code, 1) << listed;
    EXPECT_EQ(r.out, "error : can't open dpac_file[] (" + std::string(listed) + ")\n");
  }
  fixture::write_rdd_cfg(dir, {"a.dpac"});
  ASSERT_EQ(rename(at("RDD.CFG").c_str(), at("list").c_str()), 0);
  ASSERT_EQ(mkfifo(at("RDD.CFG").c_str(), 0600), 0); // the list itself
  fixture::run_result r = fixture::run_in(
      dir, "timeout", "10 " + fixture::shell_quote(fixture::game_bin()) + " --headless --print-bars");
  EXPECT_EQ(r.out, "error : can't open RDD.CFG\n");
}

// Bytes written over a stock's days (here 2,000 of a fixed seed) make days that cannot be: the
// file is refused, where its prices would have jumped to hundreds of millions of yen and been
// played. A file cut after the stock's block is refused too.
TEST_F(Failures, RandomBytesOrACutAfterTheBlockAreDamage) {
  std::vector<uint8_t> b = six_stock_bytes(950101, 300);
  fixture::write_rdd_cfg(dir, {"a.dpac"});
  std::vector<uint8_t> noise = b;
  uint32_t seed = 12345;
  size_t first = fixture::dpac_block_offset(300, 6, 0, 0) + 13;
  for (size_t i = first; i < first + 2000; i++) {
    seed = seed * 1103515245 + 12345;
    noise[i] = static_cast<uint8_t>(seed >> 16);
  }
  fixture::write_file(at("a.dpac"), noise);
  fixture::run_result r = fixture::run_game(dir, "--headless --print-bars --clock=1 --codes=5401");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out.rfind("error : dpac_file[] (a.dpac) is damaged: ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(" of the file (1995-"), std::string::npos) << r.out;
  b.resize(fixture::dpac_block_offset(300, 6, 0, 1) + 10);
  fixture::write_file(at("a.dpac"), b);
  expect_failure("--codes=5401",
                 "error : dpac_file[] (a.dpac) is damaged: the stock blocks run past the end of the file\n");
}

// A header that describes no data, or a file too short for its header, is damaged; so is a file
// of zeros of any size. The "can't alloc" messages are kept for allocations that fail.
TEST_F(Failures, HeaderWithoutDataIsDamaged) {
  std::vector<uint8_t> good = fixture::dpac_bytes(fixture::calendar_days(950101, 3), {flat(5401, 3)});
  fixture::write_rdd_cfg(dir, {"bad.dpac"});
  const std::string damaged = "error : dpac_file[] (bad.dpac) is damaged: ";
  struct row {
    size_t at;
    int16_t value;
    const char *message;
  };
  // clang-format off
  const row rows[] = {
      {2, 0, "the header counts 0 days"},      {2, -1, "the header counts -1 days"},
      {2, -32768, "the header counts -32768 days"}, {0, 0, "the header counts 0 codes"},
      {0, -7, "the header counts -7 codes"},
  };
  // clang-format on
  for (const row &r : rows) {
    std::vector<uint8_t> b = good;
    patch16(b, r.at, r.value);
    fixture::write_file(at("bad.dpac"), b);
    expect_failure("", damaged + r.message + "\n");
  }
  fixture::write_file(at("bad.dpac"), {1, 0, 3}); // the file ends inside the day count
  expect_failure("", damaged + "the header runs past the end of the file\n");
  fixture::write_file(at("bad.dpac"), {});
  expect_failure("", damaged + "the header runs past the end of the file\n");
  fixture::write_file(at("bad.dpac"), {});
  ASSERT_EQ(truncate(at("bad.dpac").c_str(), 1 << 30), 0); // 1 GiB of zeros, sparse
  expect_failure("", damaged + "the header counts 0 days\n");
}

// A cut file is refused whichever stock was drawn, once its tables are cut.
TEST_F(Failures, CutFileIsDamaged) {
  std::vector<uint8_t> b = six_stock_bytes(950101, 300);
  fixture::write_rdd_cfg(dir, {"a.dpac"});
  b.resize(6 + 3 * 300 + 3 * 6 - 1);
  fixture::write_file(at("a.dpac"), b);
  expect_failure("",
                 "error : dpac_file[] (a.dpac) is damaged: the code table runs past the end of the file\n");
  // --codes=all reads every file's tables first, and refuses them in the same words
  expect_failure("--codes=all",
                 "error : dpac_file[] (a.dpac) is damaged: the code table runs past the end of the file\n");
  b.resize(6 + 3 * 300 - 1);
  fixture::write_file(at("a.dpac"), b);
  expect_failure("--codes=all",
                 "error : dpac_file[] (a.dpac) is damaged: the date table runs past the end of the file\n");
}

// 5121 days end the run, and only after every file was read (a missing file after them
// speaks first).
TEST_F(Failures, MoreThanMaxdataDays) {
  six_stocks(at("one.dpac"), 800101, 2560);
  six_stocks(at("two.dpac"), fixture::real_date_after(800101, 2560), 2561);
  const std::string too_many =
      "error : too many dpac data.\n        it should be less than MAXDATA (=5120)\n";
  fixture::write_rdd_cfg(dir, {"one.dpac", "two.dpac"});
  expect_failure("", too_many);
  fixture::write_rdd_cfg(dir, {"one.dpac", "two.dpac", "missing.dpac"});
  expect_failure("", "error : can't open dpac_file[] (missing.dpac)\n");
}

// Far more days than a 16-bit count holds still give the message: the count does not wrap.
TEST_F(Failures, DayCountDoesNotWrap) {
  std::vector<std::string> paths;
  int32_t first = 710101;
  for (int i = 0; i < 32; i++) {
    std::string name = "y" + std::to_string(i) + ".dpac";
    fixture::write_dpac(at(name), fixture::calendar_days(first, 1100), {flat(5401, 1100)});
    first = fixture::real_date_after(first, 1100);
    paths.push_back(name);
  }
  fixture::write_rdd_cfg(dir, paths);
  expect_failure("", "error : too many dpac data.\n        it should be less than MAXDATA (=5120)\n");
}

// No code of the pool gives a game: the line says what was asked for and what the data holds.
TEST_F(Failures, NoStockHasBarsEnoughForTheChart) {
  six_stocks(at("a.dpac"), 950101, 246);
  fixture::write_file(at("b.dpac"),
                      fixture::dpac_bytes(fixture::calendar_days(950101, 246), {flat(1301, 246)}));
  fixture::write_rdd_cfg(dir, {"a.dpac", "b.dpac"});
  const std::string six = "the data holds 7 codes: 1301, 5401, 5402, 5403, 5404, 5405, 5406\n";
  struct row {
    const char *args;
    std::string message;
  };
  const row rows[] = {
      {"",
       "error : no stock has enough bars for this chart (247 needed, 246 at most) among the codes 5401..5406; " +
           six},
      {"-G1",
       "error : no stock has enough bars for this chart (981 needed, 246 at most) among the codes 5401..5406; " +
           six},
      {"-M",
       "error : no stock has enough bars for this chart (247 needed, 9 at most) among the codes 5401..5406; " +
           six},
      {"--codes=5402,1301,9999",
       "error : no stock has enough bars for this chart (247 needed, 246 at most) among the codes 5402, 1301, 9999; " +
           six},
      {"--codes=all",
       "error : no stock has enough bars for this chart (247 needed, 246 at most) among the data's 7 codes\n"},
      {"--codes=7203", "error : no stock of the code 7203 is in the data; " + six},
      {"--codes=1,2,3,4,5,6,7,8,9,10",
       "error : no stock of the codes 1, 2, 3, 4, 5, 6, 7, 8 and 2 more is in the data; " + six},
  };
  for (const row &r : rows) expect_failure(r.args, r.message);
  fixture::run_result r = fixture::run_game(dir, "--headless --print-bars --clock=1 -G7");
  EXPECT_EQ(r.exit_code, 0); // 100 + 880 / 7 + 1 = 226 bars are enough

  // a data set without the game's own codes: the line tells how to play the others
  fixture::write_rdd_cfg(dir, {"b.dpac"});
  expect_failure("",
                 "error : no stock of the codes 5401..5406 is in the data; the data holds 1 code: 1301 "
                 "(--codes=all draws from them)\n");
  fixture::write_rdd_cfg(dir, {});
  expect_failure("",
                 "error : no stock of the codes 5401..5406 is in the data; the data holds no stock at all\n");
  expect_failure("--codes=all", "error : the data holds no stock to draw from\n");
}

TEST_F(Failures, CandleWidthBelowOne) {
  // clang-format off
  const char *const rows[][2] = {
      {"-G0", "error : candle width must be 1 or more (-G0)\n"},
      {"-G-5", "error : candle width must be 1 or more (-G-5)\n"},
      {"-G 8", "error : candle width must be 1 or more (-G0)\n"},
      {"-G32768", "error : candle width must be 1 or more (-G-32768)\n"},
  };
  // clang-format on
  for (const auto &row : rows) expect_failure(row[0], row[1]);
}
