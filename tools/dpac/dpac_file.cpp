// A dpac file's bytes from its dates and stocks, and the pricing of a day into codes.
#include "dpac_tool.h"

#include "market/market.h"

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

// Lays out a dpac file as bytes in file order: header, date table, code table, then one block per
// stock, handing each piece to a callback that can stop the writing by returning false. dpac_bytes
// runs this same writer over an image in memory and gathers the pieces into one vector, the form
// write_whole_file takes. make_record prices a single day into the record such a block holds.
bool put_dpac(const std::vector<int32_t> &dates, const std::vector<int32_t> &codes, int16_t extra_size,
              const std::function<void(size_t, uint8_t *)> &fill,
              const std::function<bool(const uint8_t *, size_t)> &put) {
  dpac_header h{static_cast<int16_t>(codes.size()), static_cast<int16_t>(dates.size()), extra_size};
  std::vector<uint8_t> b(static_cast<size_t>(dpac_block_offset(h, 0)), 0);
  put_dpac_header(h, b.data());
  for (size_t i = 0; i < dates.size(); i++) put_dpac_date(dates[i], &b[DPAC_DATE_TABLE + DPAC_DATE_SIZE * i]);
  for (size_t k = 0; k < codes.size(); k++)
    put_dpac_code(codes[k], &b[static_cast<size_t>(dpac_code_table(h)) + DPAC_CODE_SIZE * k]);
  if (!put(b.data(), b.size())) return false;
  // the blocks a few at a time, so that a file of any size is written in little memory
  const size_t block = static_cast<size_t>(dpac_block_size(h)),
               per_piece = std::max<size_t>(1, (1 << 20) / block);
  // With blocks of 300,000 bytes, 1048576 / 300000 gives 3 a piece, so 7 stocks go out as 3, 3 and
  // 1. A block over 1 MiB would give 0 and the loop would never advance, hence the minimum of 1.
  for (size_t k = 0; k < codes.size(); k += per_piece) {
    size_t n = std::min(per_piece, codes.size() - k);
    // Zeroed again for each piece, or bytes of the previous stocks would show wherever fill writes
    // nothing.
    b.assign(block * n, 0);
    for (size_t j = 0; j < n; j++) fill(k + j, &b[block * j]);
    if (!put(b.data(), b.size())) return false;
  }
  return true;
}

// Writes no padding after a short name, so the block must already be zeroed.
void put_block_name(const std::string &name, uint8_t *block) {
  std::copy_n(name.begin(), std::min(name.size(), static_cast<size_t>(DPAC_NAME_SIZE)), block);
}

std::vector<uint8_t> dpac_bytes(const dpac_image &image) {
  std::vector<int32_t> codes;
  for (const dpac_stock &s : image.stocks) codes.push_back(s.code);
  std::vector<uint8_t> bytes;
  put_dpac(
      image.dates, codes, image.extra_size,
      [&](size_t k, uint8_t *block) {
        const dpac_stock &s = image.stocks[k];
        put_block_name(s.name, block);
        // A stock with fewer days than the file keeps zero records for the rest.
        for (size_t i = 0; i < image.dates.size() && i < s.days.size(); i++)
          put_dpac_record(s.days[i], block + DPAC_NAME_SIZE + DPAC_RECORD_SIZE * i);
      },
      [&](const uint8_t *piece, size_t size) {
        bytes.insert(bytes.end(), piece, piece + size);
        return true;
      });
  return bytes;
}

bool write_whole_file(const std::string &path, const std::vector<uint8_t> &bytes, std::string *err) {
  std::string temp = path + ".part";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the one test below catches a failed open, write
    // or flush.
    f.close();
    if (!f) {
      unlink(temp.c_str());
      *err = "can't write " + path;
      return false;
    }
  }
  // The temporary file is in the target's directory, so the rename stays on one file system and
  // replaces an old file in one step.
  if (rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    *err = "can't write " + path;
    return false;
  }
  return true;
}

// Only the low keeps its full price code; the others are stored as steps above it. Codes 510, 520,
// 500, 505 become 10, 20, 500, 5. *rec is untouched on failure.
bool make_record(double open, double high, double low, double close, int64_t volume, dpac_record *rec,
                 std::string *why) {
  uint16_t o, h, l, c;
  if (!encode_price(open, &o) || !encode_price(high, &h) || !encode_price(low, &l) ||
      !encode_price(close, &c)) {
    *why = "a price below 0 or above 2147000000 yen";
    return false;
  }
  // Must be ruled out here: a negative difference would pass the 255 test and wrap in the cast to
  // uint8_t.
  if (o < l || h < l || c < l) {
    *why = "open, high or close below the low";
    return false;
  }
  if (o - l > 255 || h - l > 255 || c - l > 255) {
    *why = "high and low more than 255 price codes apart";
    return false;
  }
  // NO_VOLUME is refused here too, so a caller has to put a nominal volume in its place first.
  if (volume < 0 || volume > INT32_MAX) {
    *why = "a volume below 0 or beyond 32 bits";
    return false;
  }
  *rec = dpac_record{static_cast<uint8_t>(o - l), static_cast<uint8_t>(h - l), l, static_cast<uint8_t>(c - l),
                     static_cast<int32_t>(volume)};
  return true;
}

// The year part counts from 1900: 1240315 gives 124, 3 and 15, so 2024-03-15.
std::string date_text(int32_t d) {
  char buf[32];
  snprintf(buf, sizeof buf, "%04d-%02d-%02d", 1900 + d / 10000, d / 100 % 100, d % 100);
  return buf;
}

// month must be 1 to 12, as it indexes the table unchecked. 2000 is a leap year, 1900 is not.
int month_length(int year, int month) {
  static const int len[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : len[month];
}

// exit does not unwind the stack, so destructors of the callers' local objects do not run.
void stop(const std::string &where, const std::string &why) {
  fprintf(stderr, "dpac: %s: %s\n", where.c_str(), why.c_str());
  exit(1);
}
