// The load of one stock from a large data set: 19 yearly dpac files (1980 .. 1998, every
// weekday a market day, 4,959 days in all) of 3,000 stocks each, some 130 MB, written once
// into the benchmark's build directory. The stock loaded is the last of every code table, so
// each file's table is searched to its end; the daily bars are made from its history.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "market/market.h"
#include "platform/platform.h"

namespace {

constexpr int STOCKS = 3000, FIRST_YEAR = 1980, LAST_YEAR = 1998;
constexpr int32_t LAST_CODE = 1000 + STOCKS - 1;

// 0 Sunday .. 6 Saturday
int weekday(int y, int m, int d) {
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y--;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

int month_days(int y, int m) {
  static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : len[m - 1];
}

void put16(std::vector<uint8_t> &b, int v) {
  b.push_back(uint8_t(v & 0xFF));
  b.push_back(uint8_t((v >> 8) & 0xFF));
}

// One year's file: every stock walks from its own price, a record per weekday.
void write_year(const std::string &path, int year, uint32_t &seed) {
  std::vector<int32_t> dates;
  for (int m = 1; m <= 12; m++)
    for (int d = 1; d <= month_days(year, m); d++) {
      int wd = weekday(year, m, d);
      if (wd != 0 && wd != 6) dates.push_back((year - 1900) * 10000 + m * 100 + d);
    }
  std::vector<uint8_t> b;
  put16(b, STOCKS);
  put16(b, int(dates.size()));
  put16(b, 0);
  for (int32_t d : dates) {
    b.push_back(uint8_t(d / 10000 - 70));
    b.push_back(uint8_t(d / 100 % 100));
    b.push_back(uint8_t(d % 100));
  }
  for (int s = 0; s < STOCKS; s++) {
    int32_t code = 1000 + s;
    put16(b, code % 10000);
    b.push_back(uint8_t(code / 10000));
  }
  put16(b, 0);
  for (int s = 0; s < STOCKS; s++) {
    char name[14];
    std::snprintf(name, sizeof name, "STOCK%-8d", 1000 + s);
    b.insert(b.end(), name, name + 13);
    int low = 300 + s % 700; // price codes: whole yen below 1,000
    for (size_t i = 0; i < dates.size(); i++) {
      seed = seed * 22695477u + 1;
      int step = int((seed >> 16) % 21) - 10;
      low = low + step < 50 ? 50 : low + step > 990 ? 990 : low + step;
      b.push_back(uint8_t((seed >> 8) % 8));     // open
      b.push_back(uint8_t(8 + (seed >> 4) % 8)); // high
      put16(b, low);                             // low
      b.push_back(uint8_t((seed >> 12) % 8));    // close
      uint32_t volume = 100000 + (seed >> 10) % 5000000;
      for (int k = 0; k < 4; k++) b.push_back(uint8_t(volume >> (8 * k)));
    }
  }
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(b.data(), 1, b.size(), f) != b.size() || std::fclose(f) != 0)
    throw std::runtime_error("bench: can't write " + path);
}

// The data set in LARGE_DATA_DIR, written once (a complete RDD.CFG marks it done).
void make_data_set() {
  std::string dir = LARGE_DATA_DIR;
  std::string cfg = dir + "/RDD.CFG";
  struct stat st;
  if (stat(cfg.c_str(), &st) == 0) return;
  mkdir(dir.c_str(), 0777);
  std::string list;
  uint32_t seed = 1;
  for (int y = FIRST_YEAR; y <= LAST_YEAR; y++) {
    std::string name = std::to_string(y) + ".dpac";
    write_year(dir + "/" + name, y, seed);
    list += name + "\n";
  }
  std::string part = cfg + ".part";
  FILE *f = std::fopen(part.c_str(), "w");
  if (!f || std::fputs(list.c_str(), f) < 0 || std::fclose(f) != 0 || rename(part.c_str(), cfg.c_str()) != 0)
    throw std::runtime_error("bench: can't write " + cfg);
}

void load_one_stock(benchmark::State &state) {
  make_data_set();
  if (chdir(LARGE_DATA_DIR) != 0) throw std::runtime_error("bench: no data set");
  platform_open(headless_backend(), "bench");
  alloc_chart_area();
  for (auto _ : state) {
    load_stock(LAST_CODE, 0);
    benchmark::DoNotOptimize(cp[bar_count - 1]);
  }
  state.counters["bars"] = bar_count;
  state.counters["files"] = LAST_YEAR - FIRST_YEAR + 1;
  free_chart_area();
}

BENCHMARK(load_one_stock)->Unit(benchmark::kMillisecond);

} // namespace
