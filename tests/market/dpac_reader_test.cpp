// The dpac reader on fixture files: the merge of several files, names, limits, odd headers.
#include "market/dpac_format.h"
#include "market/market.h"
#include "platform/backend.h"
#include "support/fixture.h"
#include "support/real_calendar.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

using fixture::stock;

// A backend whose files are not at hand (as the page's sample): each listed file is there at
// its size but filled with 0xA5, and need() copies the parts asked for from the whole file of
// the same name in whole/, keeping what each call asked for. A part of a file named in fails
// is not had.
struct by_parts : quiet_backend {
  std::vector<std::vector<std::string>> calls; // "path offset size" of each call's parts
  std::string fails;
  bool at_hand(const char *) override { return false; }
  bool need(const file_part *parts, size_t count) override {
    calls.emplace_back();
    for (size_t i = 0; i < count; i++) {
      const file_part &p = parts[i];
      if (p.path == fails) return false;
      calls.back().push_back(std::string(p.path) + " " + std::to_string(p.offset) + " " +
                             std::to_string(p.size));
      std::string whole = fixture::read_bytes(std::string("whole/") + p.path);
      int64_t end = std::min<int64_t>(p.offset + p.size, static_cast<int64_t>(whole.size()));
      if (p.offset < 0 || p.offset >= end) continue;
      FILE *f = fopen(p.path, "r+b");
      if (!f) continue;
      fseek(f, static_cast<long>(p.offset), SEEK_SET);
      fwrite(whole.data() + p.offset, 1, static_cast<size_t>(end - p.offset), f);
      fclose(f);
    }
    return true;
  }
  // name as the game reads it by parts: its bytes in whole/, a file of 0xA5 in its place
  static void put(const std::string &name, const std::vector<uint8_t> &bytes) {
    mkdir("whole", 0755);
    fixture::write_file("whole/" + name, bytes);
    fixture::write_file(name, std::vector<uint8_t>(bytes.size(), 0xA5));
  }
};

// Every calendar day from first, count of them.

class Reader : public ::testing::Test {
protected:
  std::string dir, home;
  void SetUp() override {
    char buf[4096];
    home = getcwd(buf, sizeof buf);
    dir = fixture::make_temp_dir("reader");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    snprintf(rdd_name, sizeof rdd_name, "RDD.CFG");
    alloc_chart_area();
  }
  void TearDown() override {
    free_chart_area();
    ASSERT_EQ(chdir(home.c_str()), 0);
    std::string cmd = "rm -rf " + fixture::shell_quote(dir);
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  static void write(const std::string &name, const std::vector<int32_t> &dates,
                    const std::vector<stock> &stocks, int16_t extra = 0) {
    fixture::write_dpac(name, dates, stocks, extra);
  }
  void list(const std::vector<std::string> &paths) { fixture::write_rdd_cfg(dir, paths); }
};

} // namespace

TEST_F(Reader, MergeKeepsOnlyDaysLaterThanTheLastKept) {
  std::vector<int32_t> march = fixture::calendar_days(950301, 31),
                       spring = fixture::calendar_days(950315, 47); // to 30 April
  write("march.dpac", march, {fixture::flat_stock(5401, "A", march.size(), 100)});
  write("spring.dpac", spring, {fixture::flat_stock(5401, "A", spring.size(), 200)});

  list({"march.dpac", "spring.dpac"});
  load_stock(5401, 0);
  ASSERT_EQ(bar_count, 61);
  EXPECT_EQ(date[0], 950301);
  EXPECT_EQ(date[60], 950430);
  EXPECT_EQ(cp[30], 100); // 31 March from the first file
  EXPECT_EQ(cp[31], 200);

  list({"spring.dpac", "march.dpac"});
  load_stock(5401, 0);
  ASSERT_EQ(bar_count, 47);
  EXPECT_EQ(date[0], 950315);
  for (int i = 0; i < 47; i++) EXPECT_EQ(cp[i], 200) << i;
}

TEST_F(Reader, FileWithoutTheStockAddsNothingAndKeepsTheName) {
  std::vector<int32_t> d = fixture::calendar_days(950301, 5);
  write("other.dpac", d,
        {fixture::flat_stock(5402, "OTHER", 5, 300), fixture::flat_stock(15401, "HIGHPART", 5, 300)});
  list({"other.dpac"});
  snprintf(stock_name, sizeof stock_name, "kept");
  load_stock(5401, 0);
  EXPECT_EQ(bar_count, 0);
  EXPECT_STREQ(stock_name, "kept");
  load_stock(15401, 0); // high part 1, low part 5401
  EXPECT_EQ(bar_count, 5);
  EXPECT_STREQ(stock_name, "HIGHPART    "); // the fixture pads names with blanks
}

TEST_F(Reader, NameIsTwelveBytesAndTheLastFileDecides) {
  std::vector<int32_t> a = fixture::calendar_days(950301, 3), b = fixture::calendar_days(950304, 3);
  write("a.dpac", a, {fixture::flat_stock(5403, "ABCDEFGHIJKLM", 3, 100)});
  write("b.dpac", b, {fixture::flat_stock(5403, "見本製鋼", 3, 100)});
  write("c.dpac", b, {fixture::flat_stock(5404, "NOT IT", 3, 100)});
  list({"a.dpac"});
  load_stock(5403, 0);
  EXPECT_STREQ(stock_name, "ABCDEFGHIJKL");
  list({"a.dpac", "b.dpac", "c.dpac"});
  load_stock(5403, 0);
  // the fixture pads names with blanks; the 13th byte is cut
  EXPECT_EQ(std::string(stock_name), std::string("\x8C\xA9\x96\x7B\x90\xBB\x8D\x7C    "));
}

TEST_F(Reader, OffsetsCountInCodesAndVolumeIsInTenThousands) {
  std::vector<int32_t> d = fixture::calendar_days(950301, 3);
  std::vector<uint8_t> bytes = fixture::dpac_bytes(d, {fixture::flat_stock(5401, "A", 3, 100)});
  size_t rec = fixture::dpac_block_offset(3, 1, 0, 0) + 13;
  // clang-format off
  const uint8_t days[3][9] = {
      {2, 255, 0xE7, 0x03, 1, 0x0F, 0x27, 0, 0},          // low code 999, volume 9999: no trading
      {2, 255, 0xE7, 0x03, 1, 0xA8, 0x61, 0, 0},          // volume 25000
      {0, 2, 0xE8, 0x03, 2, 0xF0, 0xD8, 0xFF, 0xFF},      // low code 1000, close 1002; volume -10000
  };
  // clang-format on
  memcpy(bytes.data() + rec, days, sizeof days);
  fixture::write_file("odd.dpac", bytes);
  list({"odd.dpac"});
  load_stock(5401, 0);
  ASSERT_EQ(bar_count, 2);
  EXPECT_EQ(op[0], 1010); // code 1001
  EXPECT_EQ(hp[0], 3540); // code 1254
  EXPECT_EQ(lp[0], 999);
  EXPECT_EQ(cp[0], 1000);
  EXPECT_EQ(vol[0], 2);
  EXPECT_EQ(cp[1], 1020); // code 1002
  EXPECT_EQ(lp[1], 1000);
  EXPECT_EQ(vol[1], -1);
}

TEST_F(Reader, ThirtyTwoWordsLoad) {
  std::vector<std::string> paths;
  for (int i = 0; i < 32; i++) {
    std::vector<int32_t> d = fixture::calendar_days(fixture::real_date_after(950101, 3 * i), 3);
    std::string name = "f" + std::to_string(i) + ".dpac";
    write(name, d, {fixture::flat_stock(5401, "A", 3, 100 + i)});
    paths.push_back(name);
  }
  list(paths);
  EXPECT_EQ(read_rdd_cfg(), 32);
  EXPECT_STREQ(dpac_file[31], "f31.dpac");
  load_stock(5401, 0);
  EXPECT_EQ(bar_count, 96);
  EXPECT_EQ(cp[95], 131);
}

TEST_F(Reader, WordsAreSeparatedByAnyWhiteSpace) {
  fixture::write_text("RDD.CFG", "a.dpac\tb.dpac\r\n  c.dpac\n\n\fd.dpac  e.dpac");
  ASSERT_EQ(read_rdd_cfg(), 5);
  EXPECT_STREQ(dpac_file[0], "a.dpac");
  EXPECT_STREQ(dpac_file[2], "c.dpac");
  EXPECT_STREQ(dpac_file[4], "e.dpac");
  fixture::write_text("RDD.CFG", std::string(63, 'x') + "\n");
  ASSERT_EQ(read_rdd_cfg(), 1);
  EXPECT_EQ(strlen(dpac_file[0]), 63u);
  fixture::write_text("RDD.CFG", "");
  EXPECT_EQ(read_rdd_cfg(), 0);
  load_stock(5401, 0);
  EXPECT_EQ(bar_count, 0);
}

TEST_F(Reader, DataListIsFoundAlongPath) {
  std::string elsewhere = dir + "/lists";
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
  std::vector<int32_t> d = fixture::calendar_days(950301, 4);
  write("p.dpac", d, {fixture::flat_stock(5401, "A", 4, 100)});
  fixture::write_rdd_cfg(elsewhere, {"p.dpac"}); // its paths are still opened from here
  const char *path = getenv("PATH");
  std::string saved = path ? path : "";
  setenv("PATH", ("/nonexistent::" + elsewhere + ":/usr/bin").c_str(), 1);
  load_stock(5401, 0);
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(bar_count, 4);
}

TEST_F(Reader, ExactlyMaxdataDaysLoad) {
  std::vector<int32_t> first = fixture::calendar_days(800101, 2560),
                       second = fixture::calendar_days(fixture::real_date_after(800101, 2560), 2560);
  write("one.dpac", first, {fixture::flat_stock(5401, "A", 2560, 100)});
  write("two.dpac", second, {fixture::flat_stock(5401, "A", 2560, 200)});
  list({"one.dpac", "two.dpac"});
  load_stock(5401, 0);
  EXPECT_EQ(bar_count, 5120);
  EXPECT_EQ(cp[5119], 200);
}

// Tables past the first page of the file and past the part read with the header, whichever
// entry of them the stock has.
TEST_F(Reader, LongCodeTablesLoad) {
  std::vector<int32_t> d = fixture::calendar_days(950301, 2);
  for (int32_t count : {1400, 6000}) {
    SCOPED_TRACE(count);
    std::vector<stock> stocks;
    for (int32_t k = 0; k < count; k++)
      stocks.push_back(fixture::flat_stock(1000 + k, std::to_string(k), 2, 100 + k % 800));
    write("long.dpac", d, stocks);
    list({"long.dpac"});
    for (int32_t k : {0, count / 2, count - 1}) {
      load_stock(1000 + k, 0);
      ASSERT_EQ(bar_count, 2) << k;
      EXPECT_EQ(cp[1], 100 + k % 800); // yen below 1000 are whole codes
      EXPECT_EQ(std::string(stock_name).substr(0, std::to_string(k).size()), std::to_string(k));
    }
  }
}

TEST_F(Reader, YearByteZeroEndsTheDateTable) {
  write("z.dpac", {950301, 950302, 950303, 950306, 700315, 950308, 950309},
        {fixture::flat_stock(5401, "A", 7, 100)});
  write("first.dpac", {700105, 950301}, {fixture::flat_stock(5402, "B", 2, 100)});
  list({"z.dpac"});
  load_stock(5401, 0);
  ASSERT_EQ(bar_count, 4); // day 4 (700315) is older than day 3; days 5 and 6 have date 0
  EXPECT_EQ(date[3], 950306);
  list({"first.dpac"});
  load_stock(5402, 0);
  ASSERT_EQ(bar_count, 1);
  EXPECT_EQ(date[0], 700105);
}

TEST_F(Reader, StockBlockOffset) {
  EXPECT_EQ(fixture::dpac_block_offset(100, 5, 10, 2), 2159u);
  std::vector<int32_t> d = fixture::calendar_days(950101, 100);
  std::vector<stock> stocks;
  for (int k = 0; k < 5; k++)
    stocks.push_back(fixture::flat_stock(5401 + k, "S" + std::to_string(k), 100, 100 * (k + 1)));
  std::vector<uint8_t> bytes = fixture::dpac_bytes(d, stocks, 10);
  EXPECT_EQ(bytes[2159], 'S');
  EXPECT_EQ(bytes[2160], '2');
  fixture::write_file("block.dpac", bytes);
  list({"block.dpac"});
  load_stock(5403, 0);
  EXPECT_STREQ(stock_name, "S2          ");
  ASSERT_EQ(bar_count, 100);
  EXPECT_EQ(cp[0], 300);
  EXPECT_EQ(cp[99], 300);
}

void patch16(std::vector<uint8_t> &b, size_t at, int16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// A file cut short, or whose header places a part past its end, is refused by name whichever
// stock is sought: nothing is played on a partial history. So is a record that cannot be (in
// the chosen stock's block: the others are not read) and a date table out of order; a year
// byte of 0 still ends the table.
TEST_F(Reader, DamagedFilesAreRefused) {
  std::vector<int32_t> d = fixture::calendar_days(950301, 10);
  const std::vector<uint8_t> good = fixture::dpac_bytes(
      d, {fixture::flat_stock(5401, "A", 10, 100), fixture::flat_stock(5402, "B", 10, 200)});
  const size_t second = fixture::dpac_block_offset(10, 2, 0, 1);
  auto cut = [&](size_t size) {
    return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(size));
  };
  std::vector<uint8_t> padded = good;
  padded.resize(good.size() + 1000, 0xEE);
  auto patched = [&](size_t at, int16_t v) {
    std::vector<uint8_t> b = good;
    patch16(b, at, v);
    return b;
  };
  // day i (from 0) of stock k: open, high and close offsets over the low code
  auto record = [&](int k, int i, uint16_t low, uint8_t open, uint8_t high, uint8_t close) {
    std::vector<uint8_t> b = good;
    size_t at = fixture::dpac_block_offset(10, 2, 0, k) + 13 + 9 * static_cast<size_t>(i);
    b[at] = open, b[at + 1] = high, b[at + 4] = close;
    patch16(b, at + 2, static_cast<int16_t>(low));
    return b;
  };
  auto dated = [&](int i, uint8_t year, uint8_t month, uint8_t day) {
    std::vector<uint8_t> b = good;
    b[6 + 3 * static_cast<size_t>(i)] = year, b[7 + 3 * static_cast<size_t>(i)] = month;
    b[8 + 3 * static_cast<size_t>(i)] = day;
    return b;
  };
  struct row {
    const char *what;
    std::vector<uint8_t> bytes;
    int32_t code;
    const char *damage; // after "is damaged: "; nullptr when the file loads
    int16_t bars;
  };
  const std::string block_1 = "the block of stock 5401 runs past the end of the file",
                    block_2 = "the block of stock 5402 runs past the end of the file",
                    blocks = "the stock blocks run past the end of the file",
                    outside = "a price code outside the price table on day 3 of the file (1995-03-03)",
                    high = "the high below the open or the close on day 10 of the file (1995-03-10)";
  const row rows[] = {
      {"cut in the second block's days", cut(second + 13 + 9 * 6 + 4), 5402, block_2.c_str(), 0},
      {"the same file, the first stock", cut(second + 13 + 9 * 6 + 4), 5401, blocks.c_str(), 0},
      {"the same file, a stock it does not hold", cut(second + 13 + 9 * 6 + 4), 5403, blocks.c_str(), 0},
      {"bytes after the last block", padded, 5402, nullptr, 10},
      {"cut in the second block's name", cut(second + 5), 5402, block_2.c_str(), 0},
      {"cut after the tables", cut(6 + 30 + 6 + 2), 5401, block_1.c_str(), 0},
      {"the same file, a stock it does not hold", cut(6 + 30 + 6 + 2), 5403, blocks.c_str(), 0},
      {"a low code past the price table", record(0, 2, 7548, 0, 0, 0), 5401, outside.c_str(), 0},
      {"an open past the price table", record(0, 2, 7547, 1, 1, 0), 5401, outside.c_str(), 0},
      {"offsets that would wrap past code 65535", record(0, 2, 65535, 2, 2, 2), 5401, outside.c_str(), 0},
      {"the last price code there is", record(0, 2, 7400, 0, 147, 147), 5401, nullptr, 10},
      {"a high below the open", record(1, 9, 100, 5, 4, 0), 5402, high.c_str(), 0},
      {"a high below the close", record(1, 9, 100, 0, 4, 5), 5402, high.c_str(), 0},
      {"the other stock's bad day", record(1, 9, 100, 0, 4, 5), 5401, nullptr, 10},
      {"a day of zero prices, as of no trading", record(0, 4, 0, 0, 0, 0), 5401, nullptr, 10},
      {"a date before the one ahead of it", dated(4, 25, 3, 2), 5403,
       "the dates out of order on day 5 of the file (1995-03-02), after 1995-03-04", 0},
      {"a date twice", dated(9, 25, 3, 9), 5401,
       "the dates out of order on day 10 of the file (1995-03-09), after 1995-03-09", 0},
      {"a year byte of 0 ends the table", dated(4, 0, 3, 1), 5401, nullptr, 4},
      {"cut in the code table", cut(6 + 30 + 4), 5403, "the code table runs past the end of the file", 0},
      {"cut in the date table", cut(6 + 3 * 4 + 1), 5403, "the date table runs past the end of the file", 0},
      {"cut in the header", cut(5), 5401, "the header runs past the end of the file", 0},
      {"an empty file", cut(0), 5401, "the header runs past the end of the file", 0},
      {"more codes than the file holds", patched(0, 32767), 5401,
       "the code table runs past the end of the file", 0},
      {"more days than the file holds", patched(2, 32767), 5401,
       "the date table runs past the end of the file", 0},
      {"a huge extra size", patched(4, 32767), 5401, block_1.c_str(), 0},
      {"a block before the file", patched(4, -32768), 5402,
       "the block of stock 5402 starts before the beginning of the file", 0},
      {"no days", patched(2, 0), 5401, "the header counts 0 days", 0},
      {"a negative day count", patched(2, -32768), 5401, "the header counts -32768 days", 0},
      {"no codes", patched(0, 0), 5401, "the header counts 0 codes", 0},
      {"a negative code count", patched(0, -7), 5401, "the header counts -7 codes", 0},
  };
  // each file whole, and read by the parts the reader asks for: the same refusal
  by_parts parts;
  for (const row &r : rows)
    for (bool by_part : {false, true}) {
      SCOPED_TRACE(std::string(r.what) + (by_part ? ", by parts" : ""));
      if (by_part)
        by_parts::put("cut.dpac", r.bytes);
      else
        fixture::write_file("cut.dpac", r.bytes);
      list({"cut.dpac"});
      platform_open(by_part ? &parts : nullptr, "");
      if (!r.damage) {
        load_stock(r.code, 0);
        EXPECT_EQ(bar_count, r.bars);
      } else {
        EXPECT_EXIT(
            {
              dup2(2, 1);
              load_stock(r.code, 0);
            },
            ::testing::ExitedWithCode(1),
            ::testing::Eq("error : dpac_file[] (cut.dpac) is damaged: " + std::string(r.damage) + "\n"));
      }
      platform_open(nullptr, "");
    }
}

// Files read by parts give the history whole files give, every byte read having been asked for
// (the rest of each file is 0xA5): the headers and tables of all files, then the blocks of the
// stock of all files, each step in one call. A part that cannot be had ends the run at its
// file, in the list's order.
TEST_F(Reader, FilesReadByPartsLoadAsWholeFiles) {
  std::vector<int32_t> first = fixture::calendar_days(950301, 40),
                       second = fixture::calendar_days(950410, 30);
  std::vector<std::vector<uint8_t>> files = {
      fixture::dpac_bytes(first,
                          {fixture::walk_stock(5401, "A", 40, 1), fixture::walk_stock(5402, "B", 40, 2),
                           fixture::walk_stock(5403, "C", 40, 3)}),
      fixture::dpac_bytes(second,
                          {fixture::walk_stock(5403, "C", 30, 4), fixture::walk_stock(5401, "A", 30, 5)}),
  };
  const char *names[] = {"a.dpac", "b.dpac"};
  struct loaded {
    std::vector<int32_t> series;
    std::string name;
    std::vector<int32_t> codes;
  };
  auto load = [&](int32_t code) {
    load_stock(code, 0);
    loaded l{{}, stock_name, data_codes()};
    for (int i = 0; i < bar_count; i++)
      l.series.insert(l.series.end(), {date[i], op[i], hp[i], lp[i], cp[i], vol[i]});
    return l;
  };
  list({names[0], names[1]});
  by_parts parts;
  for (int32_t code : {5401, 5402, 5403, 5404}) {
    SCOPED_TRACE(code);
    for (int f = 0; f < 2; f++) fixture::write_file(names[f], files[f]);
    snprintf(stock_name, sizeof stock_name, "none");
    loaded whole = load(code);
    for (int f = 0; f < 2; f++) by_parts::put(names[f], files[f]);
    snprintf(stock_name, sizeof stock_name, "none");
    parts.calls.clear();
    platform_open(&parts, "");
    loaded read = load(code);
    platform_open(nullptr, "");
    EXPECT_EQ(read.series, whole.series);
    EXPECT_EQ(read.name, whole.name);
    EXPECT_EQ(read.codes, whole.codes);
    ASSERT_GE(parts.calls.size(), 2u);
    EXPECT_EQ(parts.calls[0], (std::vector<std::string>{"a.dpac 0 6", "b.dpac 0 6"}));
    // the blocks of the files that hold the stock, together
    int holding = code == 5401 || code == 5403 ? 2 : code == 5402 ? 1 : 0;
    if (holding > 0) {
      EXPECT_EQ(parts.calls[2].size(), static_cast<size_t>(holding));
    }
  }
  parts.fails = "b.dpac";
  for (int f = 0; f < 2; f++) by_parts::put(names[f], files[f]);
  platform_open(&parts, "");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        load_stock(5401, 0);
      },
      ::testing::ExitedWithCode(1), ::testing::Eq("error : can't read dpac_file[] (b.dpac)\n"));
  platform_open(nullptr, "");
}

// Header words the file does not match but that keep every part inside it: the blocks read
// from the tables are nonsense, refused as damage or read safely, never anything else.
TEST_F(Reader, OddHeaderWordsDoNoHarm) {
  std::vector<int32_t> d = fixture::calendar_days(950301, 5);
  std::vector<uint8_t> good = fixture::dpac_bytes(d, {fixture::flat_stock(5401, "A", 5, 100)});
  for (int16_t extra : {-1, -2, -8}) { // blocks shifted into the tables
    SCOPED_TRACE(extra);
    std::vector<uint8_t> b = good;
    patch16(b, 4, extra);
    fixture::write_file("odd.dpac", b);
    list({"odd.dpac"});
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      load_stock(5401, 0);
      printf("%d bars\n", bar_count);
      fflush(stdout);
      _exit(0);
    }
    close(out[1]);
    std::string said;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    int bars = -1;
    bool loaded = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                  sscanf(said.c_str(), "%d bars", &bars) == 1 && bars >= 0 && bars <= 5;
    bool refused = WIFEXITED(status) && WEXITSTATUS(status) == 1 &&
                   said.rfind("error : dpac_file[] (odd.dpac) is damaged: ", 0) == 0;
    EXPECT_TRUE(loaded || refused) << said;
  }
}

// Failed allocations end the run with the area's name; the message goes where the console
// writes, here standard output, so the child points it at stderr for the check.
TEST_F(Reader, AllocationFailuresNameTheArea) {
  std::vector<int32_t> d = fixture::calendar_days(950301, 5);
  write("a.dpac", d, {fixture::flat_stock(5401, "A", 5, 100)});
  list({"a.dpac"});
  // clang-format off
  const char *const load_msgs[] = {
      "error : can't alloc \\[rdd_date\\] area\\.", "error : can't alloc \\[rdd_op\\] area\\.",
      "error : can't alloc \\[rdd_hp\\] area\\.",   "error : can't alloc \\[rdd_lp\\] area\\.",
      "error : can't alloc \\[rdd_cp\\] area\\.",   "error : can't alloc \\[rdd_vol\\] area\\.",
      "error : can't alloc DATA area",              "error : can't alloc buf in read_dpac_date\\(\\)",
      "error : can't alloc buf in read_dpac_ptr\\(\\)", "error : can't alloc buf in read_dpac_data\\(\\)",
  };
  // clang-format on
  for (int k = 0; k < 10; k++)
    EXPECT_EXIT(
        {
          dup2(2, 1);
          area_fail_countdown = k;
          load_stock(5401, 0);
        },
        ::testing::ExitedWithCode(1), load_msgs[k]);
  const char *const chart_msgs[] = {"date", "op", "hp", "lp", "cp", "vol"};
  for (int k = 0; k < 6; k++)
    EXPECT_EXIT(
        {
          dup2(2, 1);
          area_fail_countdown = k;
          alloc_chart_area();
        },
        ::testing::ExitedWithCode(1), std::string("error : can't alloc \\[") + chart_msgs[k] + "\\] area\\.");
}

// The code search compares an entry's three bytes: a code beyond what the table can hold is in
// no entry, though its low part and its high byte cut to 8 bits would match one.
TEST(FindCode, FirstEntryOfTheCodeOrNone) {
  uint8_t table[4 * DPAC_CODE_SIZE];
  const int32_t codes[] = {1234, 5401, 2551234, 5401};
  for (int k = 0; k < 4; k++) put_dpac_code(codes[k], table + DPAC_CODE_SIZE * k);
  struct row {
    int32_t code;
    int16_t index;
  };
  const row rows[] = {{1234, 0}, {5401, 1}, {2551234, 2}, {1235, 4}, {2561234, 4}, {-1234, 4}, {0, 4}};
  for (const row &r : rows) EXPECT_EQ(dpac_find_code(table, 4, r.code), r.index) << r.code;
  EXPECT_EQ(dpac_find_code(table, 0, 1234), 0);
}
