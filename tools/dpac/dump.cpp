// dpac dump FILE [CODE]: what a dpac file holds, read the way the game reads it.
#include "dpac_tool.h"

#include "market/market.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct reader {
  std::vector<uint8_t> bytes;
  // Bytes past the end read as zeros, a header word past the end as -1, as in the game.
  uint8_t at(int64_t off) const {
    return off >= 0 && off < static_cast<int64_t>(bytes.size()) ? bytes[off] : 0;
  }
  int16_t word(int64_t off) const {
    if (off + 2 > static_cast<int64_t>(bytes.size())) return -1;
    return static_cast<int16_t>(at(off) | at(off + 1) << 8);
  }
};

std::string name_text(const reader &r, int64_t block) {
  std::string sjis;
  for (int i = 0; i < 12 && r.at(block + i) != 0; i++) sjis += static_cast<char>(r.at(block + i));
  std::string utf8 = sjis_to_utf8(sjis);
  while (!utf8.empty() && utf8.back() == ' ') utf8.pop_back();
  return utf8;
}

} // namespace

int dpac_dump(int argc, char **argv) {
  if (argc < 1 || argc > 2) stop("dump", "usage: dpac dump FILE [CODE]");
  std::string path = argv[0];
  reader r;
  if (!read_whole_file(path, &r.bytes)) stop(path, "can't open");
  int16_t codes = r.word(0), days = r.word(2), extra = r.word(4);
  if (codes <= 0 || days <= 0) {
    stop(path, "not a dpac file the game can read (" + std::to_string(codes) + " codes, " +
                   std::to_string(days) + " days)");
  }
  // The date table ends at an entry whose year byte is 0; that entry still counts as a day.
  std::vector<int32_t> dates(static_cast<size_t>(days), 0);
  for (int i = 0; i < days; i++) {
    int64_t e = 6 + 3 * static_cast<int64_t>(i);
    dates[i] = (r.at(e) + 70) * 10000 + r.at(e + 1) * 100 + r.at(e + 2);
    if (r.at(e) == 0) break;
  }
  int64_t table = 6 + 3 * static_cast<int64_t>(days);
  int64_t first_block = table + 3 * static_cast<int64_t>(codes) + static_cast<int64_t>(extra) + 2;
  int64_t block_size = 13 + 9 * static_cast<int64_t>(days);
  if (argc == 1) {
    printf("%s: %d codes, %d days, extra %d, %zu bytes\n", path.c_str(), codes, days, extra, r.bytes.size());
    printf("dates %s .. %s\n", date_text(dates.front()).c_str(), date_text(dates.back()).c_str());
    for (int k = 0; k < codes; k++) {
      int64_t e = table + 3 * static_cast<int64_t>(k);
      int32_t code = r.at(e + 2) * 10000 + (r.at(e) | r.at(e + 1) << 8);
      printf("%d %s\n", code, name_text(r, first_block + k * block_size).c_str());
    }
    return 0;
  }
  std::string code_arg = argv[1];
  char *end = nullptr;
  long code = strtol(code_arg.c_str(), &end, 10);
  if (code_arg.empty() || *end != '\0' || code < 1 || code > MAX_CODE)
    stop("dump", "not a stock code: " + code_arg);
  int k = 0;
  for (; k < codes; k++) {
    int64_t e = table + 3 * static_cast<int64_t>(k);
    if ((r.at(e) | r.at(e + 1) << 8) == code % 10000 && r.at(e + 2) == code / 10000) break;
  }
  if (k == codes) stop(path, "no stock " + code_arg);
  printf("Date,Open,High,Low,Close,Volume\n");
  int64_t block = first_block + k * block_size + 13;
  for (int i = 0; i < days; i++) {
    int64_t p = block + 9 * static_cast<int64_t>(i);
    uint8_t b[9];
    bool any = false;
    for (int j = 0; j < 9; j++) any |= (b[j] = r.at(p + j)) != 0;
    if (!any || dates[i] == 0) continue; // a date without a row of this stock
    uint16_t low = static_cast<uint16_t>(b[2] | b[3] << 8);
    int32_t volume =
        static_cast<int32_t>(static_cast<uint32_t>(b[5]) | static_cast<uint32_t>(b[6]) << 8 |
                             static_cast<uint32_t>(b[7]) << 16 | static_cast<uint32_t>(b[8]) << 24);
    printf("%s,%d,%d,%d,%d,%d\n", date_text(dates[i]).c_str(),
           decode_price(static_cast<uint16_t>(low + b[0])), decode_price(static_cast<uint16_t>(low + b[1])),
           decode_price(low), decode_price(static_cast<uint16_t>(low + b[4])), volume);
  }
  return 0;
}
