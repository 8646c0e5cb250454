// dpac dump FILE [CODE]: what a dpac file holds, read the way the game reads it: the header, the
// tables and the blocks it shows, each sought and read on its own, never the whole file.
#include "dpac_tool.h"

#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

std::string name_text(const uint8_t *name) {
  std::string sjis;
  for (int i = 0; i < 12 && name[i] != 0; i++) sjis += static_cast<char>(name[i]);
  std::string utf8 = sjis_to_utf8(sjis);
  while (!utf8.empty() && utf8.back() == ' ') utf8.pop_back();
  return utf8;
}

// The bytes of one part of the file, or the refusal of a damaged file.
std::vector<uint8_t> read_part(FILE *f, const std::string &path, int64_t offset, int64_t size, dpac_part part,
                               int32_t code = 0) {
  std::vector<uint8_t> b(static_cast<size_t>(size));
  if (!read_dpac_bytes(f, offset, b.data(), b.size()))
    stop(path, "damaged: " + dpac_damage(part, code, offset));
  return b;
}

} // namespace

int dpac_dump(int argc, char **argv) {
  if (argc < 1 || argc > 2) usage_fault("dump", argc < 1 ? "no file given" : "more than FILE and CODE given");
  std::string path = argv[0];
  // a regular file only: a FIFO (not waited for: it opens at once) or a device is no dpac file
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st;
  FILE *f = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fdopen(fd, "rb") : nullptr;
  if (!f) stop(path, "can't open");
  dpac_header h = get_dpac_header(read_part(f, path, 0, DPAC_HEADER_SIZE, DPAC_HEADER_PART).data());
  int16_t codes = h.code_count, days = h.day_count;
  if (codes <= 0 || days <= 0) {
    stop(path, "not a dpac file the game can read (" + std::to_string(codes) + " codes, " +
                   std::to_string(days) + " days)");
  }
  std::vector<uint8_t> date_table =
      read_part(f, path, DPAC_DATE_TABLE, DPAC_DATE_SIZE * static_cast<int64_t>(days), DPAC_DATE_PART);
  std::vector<uint8_t> code_table =
      read_part(f, path, dpac_code_table(h), DPAC_CODE_SIZE * static_cast<int64_t>(codes), DPAC_CODE_PART);
  // The date table ends at an entry whose year byte is 0; that entry still counts as a day.
  std::vector<int32_t> dates(static_cast<size_t>(days), 0);
  for (int i = 0; i < days; i++) {
    const uint8_t *e = &date_table[DPAC_DATE_SIZE * static_cast<size_t>(i)];
    dates[i] = get_dpac_date(e);
    if (dpac_date_ends_table(e)) break;
  }
  auto code_entry = [&](int k) { return &code_table[DPAC_CODE_SIZE * static_cast<size_t>(k)]; };
  if (argc == 1) {
    // Every block is shown by its name, so every block must be whole.
    int64_t file_size = fseeko(f, 0, SEEK_END) == 0 ? ftello(f) : -1;
    for (int k = 0; k < codes; k++) {
      int64_t block = dpac_block_offset(h, k);
      if (block < 0 || block + dpac_block_size(h) > file_size)
        stop(path, "damaged: " + dpac_damage(DPAC_BLOCK_PART, get_dpac_code(code_entry(k)), block));
    }
    printf("%s: %d codes, %d days, extra %d, %lld bytes\n", path.c_str(), codes, days, h.extra_size,
           static_cast<long long>(file_size));
    printf("dates %s .. %s\n", date_text(dates.front()).c_str(), date_text(dates.back()).c_str());
    for (int k = 0; k < codes; k++) {
      int32_t code = get_dpac_code(code_entry(k));
      std::vector<uint8_t> name =
          read_part(f, path, dpac_block_offset(h, k), DPAC_NAME_SIZE, DPAC_BLOCK_PART, code);
      printf("%d %s\n", code, name_text(name.data()).c_str());
    }
    fclose(f);
    return 0;
  }
  std::string code_arg = argv[1];
  char *end = nullptr;
  long code = strtol(code_arg.c_str(), &end, 10);
  if (code_arg.empty() || *end != '\0' || code < 1 || code > MAX_CODE)
    stop("dump", "not a stock code: " + code_arg);
  int k = dpac_find_code(code_entry(0), static_cast<int16_t>(codes), static_cast<int32_t>(code));
  if (k == codes) stop(path, "no stock " + code_arg);
  std::vector<uint8_t> block = read_part(f, path, dpac_block_offset(h, k), dpac_block_size(h),
                                         DPAC_BLOCK_PART, static_cast<int32_t>(code));
  fclose(f);
  printf("Date,Open,High,Low,Close,Volume\n");
  for (int i = 0; i < days; i++) {
    const uint8_t *b = &block[DPAC_NAME_SIZE + DPAC_RECORD_SIZE * static_cast<size_t>(i)];
    // a date without a row of this stock
    if (std::all_of(b, b + DPAC_RECORD_SIZE, [](uint8_t x) { return x == 0; }) || dates[i] == 0) continue;
    dpac_record r = get_dpac_record(b);
    dpac_prices p = record_prices(r);
    printf("%s,%d,%d,%d,%d,%d\n", date_text(dates[i]).c_str(), p.open, p.high, p.low, p.close, r.volume);
  }
  return 0;
}
