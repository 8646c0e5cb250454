// dpac sample DIR: the sample price data, one dpac file per year and RDD.CFG, the same bytes
// every time.
//
// The played stocks 5401..5406 are listed on every market day from January 1980 to September 2000:
// 249 months (a monthly game at the default width needs 247) in 5096 days (a history holds at
// most 5120). Market days are the weekdays less the fixed holidays below, and a Monday after a
// holiday on a Sunday; so the last year's file ends in September.
#include "dpac_tool.h"

#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr int32_t FIRST_DAY = 800101;
constexpr int32_t LAST_DAY = 1000929;

struct holiday {
  int month, day;
};

// clang-format off
const holiday HOLIDAYS[] = {
    {1, 1},  {1, 2},   {1, 3},   {1, 15},  {2, 11},  {3, 21},  {4, 29},  {5, 3},   {5, 4},  {5, 5},
    {9, 15}, {9, 23},  {10, 10}, {11, 3},  {11, 23}, {12, 23}, {12, 29}, {12, 30}, {12, 31},
};
// clang-format on

// One row per stock: code, name, first and last year listed, base volume in thousands of shares,
// starting price in yen.
struct sample_stock {
  int32_t code;
  const char *name;
  int first_year, last_year;
  int32_t base_volume_k;
  int32_t start_price;
};

// clang-format off
const sample_stock STOCKS[] = {
    {1301, "見本水産", 1980, 2000, 1800, 320},   {1332, "架空漁業", 1980, 2000, 1200, 450},
    {1801, "模擬建設", 1980, 2000, 2600, 780},   {1802, "試験組", 1985, 2000, 900, 1200},
    {2001, "見本製粉", 1980, 1996, 700, 640},    {2002, "架空製糖", 1980, 2000, 1100, 280},
    {2501, "模擬麦酒", 1980, 2000, 3200, 1500},  {2502, "試験飲料", 1988, 2000, 800, 2100},
    {3101, "見本紡績", 1980, 2000, 2400, 190},   {3401, "架空化繊", 1980, 1993, 1500, 360},
    {3402, "模擬繊維", 1980, 2000, 1300, 410},   {4001, "試験化学", 1980, 2000, 2000, 530},
    {4004, "見本化成", 1983, 2000, 1700, 860},   {4501, "架空製薬", 1980, 2000, 900, 2400},
    {4502, "模擬薬品", 1980, 2000, 1000, 1900},  {5001, "試験石油", 1980, 1998, 2200, 700},
    {5101, "見本ゴム", 1980, 2000, 1400, 510},   {5201, "架空硝子", 1980, 2000, 1600, 980},
    {5301, "模擬窯業", 1990, 2000, 600, 1300},   {5401, "架空製鉄", 1980, 2000, 6000, 180},
    {5402, "見本鋼管", 1980, 2000, 4500, 240},   {5403, "見本製鋼", 1980, 2000, 3000, 310},
    {5404, "試験金属", 1980, 2000, 2500, 420},   {5405, "模擬鋼業", 1980, 2000, 2000, 650},
    {5406, "仮想特殊鋼", 1980, 2000, 1500, 1200}, {5701, "試験非鉄", 1980, 2000, 1900, 370},
    {5801, "見本電線", 1980, 2000, 1700, 590},   {6301, "架空機械", 1980, 2000, 2800, 880},
    {6501, "模擬電機", 1980, 2000, 5000, 1100},  {6502, "試験電器", 1980, 2000, 4200, 760},
    {7201, "見本自動車", 1980, 2000, 3500, 1400}, {7203, "架空車両", 1986, 2000, 3800, 1650},
    {8001, "模擬商事", 1980, 2000, 2300, 450},   {8301, "試験銀行", 1980, 1999, 2100, 620},
    {9001, "見本鉄道", 1980, 2000, 1800, 520},   {9501, "架空電力", 1980, 2000, 2700, 1750},
};
// clang-format on

bool is_holiday(int m, int d) {
  for (const holiday &h : HOLIDAYS)
    if (h.month == m && h.day == d) return true;
  return false;
}

// Every market day from FIRST_DAY to LAST_DAY as yymmdd. 1 January 1980 was a Tuesday.
std::vector<int32_t> market_days() {
  std::vector<int32_t> out;
  int wd = 2;
  bool yesterday_holiday = false;
  for (int y = 1980;; y++)
    for (int m = 1; m <= 12; m++)
      for (int d = 1; d <= month_length(y, m); d++, wd = (wd + 1) % 7) {
        int32_t ymd = (y - 1900) * 10000 + m * 100 + d;
        if (ymd > LAST_DAY) return out;
        bool hol = is_holiday(m, d);
        bool closed = wd == 0 || wd == 6 || hol || (wd == 1 && yesterday_holiday);
        yesterday_holiday = hol && wd == 0;
        if (!closed && ymd >= FIRST_DAY) out.push_back(ymd);
      }
}

int32_t centred() { return random_number() - 16384; } // -16384 .. 16383

// A random walk in milli-yen: moves of about 2 % a day (three uniform draws summed), pulled
// back into 100..3000 yen, a few days without trading and three ex-rights drops.
std::vector<dpac_record> walk(const sample_stock &s, const std::vector<int32_t> &dates) {
  seed_random(static_cast<uint32_t>(s.code));
  std::vector<dpac_record> days;
  int64_t close = static_cast<int64_t>(s.start_price) * 1000;
  size_t n = dates.size();
  size_t drops[3] = {n / 4 + static_cast<size_t>(s.code % 97), n / 2 + static_cast<size_t>(s.code % 89),
                     3 * n / 4 + static_cast<size_t>(s.code % 83)};
  for (size_t i = 0; i < n; i++) {
    int64_t open = close + close * centred() * 40 / 16384 / 10000; // a gap of up to 0.4 %
    for (int k = 0; k < 3; k++)
      if (i == drops[k]) open = close * (k == 1 ? 1 : 2) / (k == 1 ? 2 : 3); // rights off the price
    int64_t move_bp = (centred() + centred() + centred()) * 200 / 16384;
    if (open > 2500000) move_bp -= 40;
    if (open < 250000) move_bp += 40;
    int64_t next_close = open + open * move_bp / 10000;
    int64_t top = std::max(open, next_close), bottom = std::min(open, next_close);
    int64_t high = top + top * std::abs(centred()) * 100 / 16384 / 10000;
    int64_t low = bottom - bottom * std::abs(centred()) * 100 / 16384 / 10000;
    int64_t volume = static_cast<int64_t>(s.base_volume_k) * (500 + random_number() * 1500 / 32768);
    if (std::abs(move_bp) > 400) volume *= 3; // a big move draws a crowd
    if (random_number() < 80) {               // a day without trading: the last close stands
      open = high = low = next_close = close;
      volume = 0;
    }
    if (low < 50000) low = 50000;
    open = std::max(open, low);
    next_close = std::max(next_close, low);
    high = std::max({high, open, next_close});
    dpac_record rec;
    std::string why;
    if (!make_record(open / 1000.0, high / 1000.0, low / 1000.0, next_close / 1000.0, volume, &rec, &why))
      stop("sample " + std::to_string(s.code), why);
    days.push_back(rec);
    close = next_close;
  }
  return days;
}

} // namespace

int dpac_sample(int argc, char **argv) {
  if (argc != 1) usage_fault("sample", argc < 1 ? "no folder given" : "more than one folder given");
  std::string dir = argv[0];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::vector<int32_t> dates = market_days();
  std::vector<std::vector<dpac_record>> walks;
  for (const sample_stock &s : STOCKS) walks.push_back(walk(s, dates));
  std::string list;
  std::string err;
  for (int year = 1980; year <= 1900 + LAST_DAY / 10000; year++) {
    dpac_image image;
    size_t first = 0;
    while (first < dates.size() && dates[first] / 10000 + 1900 < year) first++;
    size_t last = first;
    while (last < dates.size() && dates[last] / 10000 + 1900 == year) last++;
    image.dates.assign(dates.begin() + static_cast<long>(first), dates.begin() + static_cast<long>(last));
    for (size_t k = 0; k < std::size(STOCKS); k++) {
      const sample_stock &s = STOCKS[k];
      if (year < s.first_year || year > s.last_year) continue; // not listed this year
      image.stocks.push_back(
          dpac_stock{s.code, s.name,
                     std::vector<dpac_record>(walks[k].begin() + static_cast<long>(first),
                                              walks[k].begin() + static_cast<long>(last))});
    }
    std::string name = std::to_string(year) + ".dpac";
    if (!write_whole_file(dir + "/" + name, dpac_bytes(image), &err)) {
      fprintf(stderr, "dpac: %s\n", err.c_str());
      return 1;
    }
    list += name + "\n";
  }
  std::vector<uint8_t> cfg(list.begin(), list.end());
  if (!write_whole_file(dir + "/RDD.CFG", cfg, &err)) {
    fprintf(stderr, "dpac: %s\n", err.c_str());
    return 1;
  }
  return 0;
}
