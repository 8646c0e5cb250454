// The dpac reader on any bytes: load_stock reads them as the only file of RDD.CFG.
//
// Input: byte 0 the period (0 daily, 1 weekly, 2 monthly, 3 one the game does not know),
// bytes 1-3 the stock code (low part 16 bits, high part 8 bits), the rest the dpac file.
// A damaged file (cut short, a header of no data, dates out of order, a record of the stock that
// cannot be) must be refused with the words worked out here from the layout on their own; any
// other file must load. Files long enough to hold more
// than MAXDATA days are left out: they end the run by design.
#include "market/market.h"

#include "fuzz_support.h"

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static int16_t word_at(const uint8_t *file, size_t at) {
  return static_cast<int16_t>(file[at] | file[at + 1] << 8);
}

static std::string iso(int64_t yymmdd) {
  char text[40];
  snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(1900 + yymmdd / 10000),
           static_cast<long long>(yymmdd / 100 % 100), static_cast<long long>(yymmdd % 100));
  return text;
}

static int64_t date_at(const uint8_t *e) { return (e[0] + 70) * 10000 + e[1] * 100 + e[2]; }

// What the reader must say after "is damaged: ", or "" when the file loads.
static std::string damage_of(const uint8_t *file, size_t size, int32_t code) {
  const std::string past_end = " runs past the end of the file";
  if (size < 6) return "the header" + past_end;
  int64_t codes = word_at(file, 0), days = word_at(file, 2), extra = word_at(file, 4);
  if (days <= 0) return "the header counts " + std::to_string(days) + " days";
  if (codes <= 0) return "the header counts " + std::to_string(codes) + " codes";
  int64_t code_table = 6 + 3 * days, code_end = code_table + 3 * codes;
  if (code_table > static_cast<int64_t>(size)) return "the date table" + past_end;
  // the dates rise up to the entry of year byte 0, which ends the table; the days after it have
  // no date
  std::vector<int64_t> dates(static_cast<size_t>(days), 0);
  for (int64_t i = 0; i < days; i++) {
    const uint8_t *e = file + 6 + 3 * i;
    dates[size_t(i)] = date_at(e);
    if (e[0] == 0) break;
    if (i > 0 && e[-3] != 0 && dates[size_t(i)] <= dates[size_t(i - 1)])
      return "the dates out of order on day " + std::to_string(i + 1) + " of the file (" +
             iso(dates[size_t(i)]) + "), after " + iso(dates[size_t(i - 1)]);
  }
  if (code_end > static_cast<int64_t>(size)) return "the code table" + past_end;
  for (int64_t k = 0; k < codes; k++) {
    const uint8_t *e = file + code_table + 3 * k;
    if ((e[0] | e[1] << 8) != code % 10000 || e[2] != code / 10000) continue;
    int64_t block = code_end + extra + 2 + k * (13 + 9 * days);
    std::string stock = "the block of stock " + std::to_string(code);
    if (block < 0) return stock + " starts before the beginning of the file";
    if (block + 13 + 9 * days > static_cast<int64_t>(size)) return stock + past_end;
    for (int64_t i = 0; i < days; i++) {
      const uint8_t *r = file + block + 13 + 9 * i;
      int low = r[2] | r[3] << 8, open = r[0], high = r[1], close = r[4];
      if (low == 0 && open == 0 && high == 0 && close == 0) continue;
      std::string day = " on day " + std::to_string(i + 1) + " of the file (" +
                        (dates[size_t(i)] == 0 ? std::string("no date") : iso(dates[size_t(i)])) + ")";
      if (low + open > 7547 || low + high > 7547 || low + close > 7547)
        return "a price code outside the price table" + day;
      if (high < open || high < close) return "the high below the open or the close" + day;
    }
    break;
  }
  if (code_end + extra + 2 + codes * (13 + 9 * days) > static_cast<int64_t>(size))
    return "the stock blocks run past the end of the file";
  return "";
}

static std::string file_path;

// A directory of its own, named by absolute paths so the fuzzer's own paths stay as given.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char dir[] = "/tmp/travekon-fuzz-dpac-XXXXXX";
  if (!mkdtemp(dir)) abort();
  file_path = std::string(dir) + "/in.dpac";
  snprintf(rdd_name, sizeof rdd_name, "%s/RDD.CFG", dir);
  FILE *f = fopen(rdd_name, "w");
  if (!f) abort();
  fprintf(f, "%s\n", file_path.c_str());
  fclose(f);
  alloc_chart_area();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 4) return 0;
  const uint8_t *file = data + 4;
  size_t file_size = size - 4;
  // 3 bytes a date: a file shorter than this cannot hold MAXDATA + 1 rising dates.
  if (file_size > 6 + 3 * static_cast<size_t>(MAXDATA)) return 0;
  int16_t period = static_cast<int16_t>(data[0] % 4);
  int32_t code = data[3] * 10000 + (data[1] | data[2] << 8) % 10000;
  std::string damage = damage_of(file, file_size, code);

  FILE *f = fopen(file_path.c_str(), "wb");
  if (!f) abort();
  if (file_size) fwrite(file, 1, file_size, f);
  fclose(f);

  int16_t before = bar_count;
  try {
    load_stock(code, period);
  } catch (const fatal_end &end) {
    if (damage.empty()) fprintf(stderr, "refused: %s", end.what());
    check(!damage.empty(), "a whole file refused");
    std::string expected = "error : dpac_file[] (" + file_path + ") is damaged: " + damage + "\n";
    if (end.what() != expected) fprintf(stderr, "said: %sexpected: %s", end.what(), expected.c_str());
    check(end.what() == expected, "the refusal's words");
    check(rdd_date == nullptr && rdd_vol == nullptr, "merged series kept after a refusal");
    check(bar_count == before, "a refusal changed the bars");
    return 0;
  }
  if (!damage.empty()) fprintf(stderr, "should say: %s\n", damage.c_str());
  check(damage.empty(), "a damaged file loaded");

  check(stock_name[12] == '\0', "stock name without its terminator");
  check(rdd_date == nullptr, "merged series not released");
  check(rdd_count >= 0 && rdd_count <= MAXDATA, "day count");
  if (period == 3) {
    check(bar_count == before, "an unknown period changed the bars");
    return 0;
  }
  check(bar_count >= (period == 1 ? -1 : 0) && bar_count <= rdd_count, "bar count");
  for (int i = 0; i < bar_count; i++) {
    if (period == 0)
      check(vol[i] != 0, "a daily bar without trading");
    else
      check(vol[i] > 0, "a counted bar of no volume");
    if (i > 0) check(date[i] > date[i - 1], "bar dates not rising");
  }
  return 0;
}
