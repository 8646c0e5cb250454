// The dpac reader on any bytes: load_stock reads them as the only file of RDD.CFG.
//
// Input: byte 0 the period (0 daily, 1 weekly, 2 monthly, 3 one the game does not know),
// bytes 1-3 the stock code (low part 16 bits, high part 8 bits), the rest the dpac file.
// Inputs that end the run by design are left out: a day or code count of 0 or less (the
// "can't alloc" messages) and files long enough to hold more than MAXDATA days.
#include "market/market.h"

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static void check(bool ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "broken: %s\n", what);
    abort();
  }
}

static int16_t header_word(const uint8_t *file, size_t size, size_t at) {
  if (at + 2 > size) return -1; // as the reader reads a word past the end
  return static_cast<int16_t>(file[at] | file[at + 1] << 8);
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
  if (header_word(file, file_size, 0) <= 0 || header_word(file, file_size, 2) <= 0) return 0;
  int16_t period = static_cast<int16_t>(data[0] % 4);
  int32_t code = data[3] * 10000 + (data[1] | data[2] << 8) % 10000;

  FILE *f = fopen(file_path.c_str(), "wb");
  if (!f) abort();
  if (file_size) fwrite(file, 1, file_size, f);
  fclose(f);

  int16_t before = bar_count;
  load_stock(code, period);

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
