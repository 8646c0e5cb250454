// The dpac file layout as the game reads it, and the pricing of a day into codes.
#include "dpac_tool.h"

#include "market/market.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>

static void put16(std::vector<uint8_t> &b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

std::vector<uint8_t> dpac_bytes(const dpac_image &image) {
  std::vector<uint8_t> b;
  put16(b, static_cast<uint16_t>(image.stocks.size()));
  put16(b, static_cast<uint16_t>(image.dates.size()));
  put16(b, static_cast<uint16_t>(image.extra_size));
  for (int32_t d : image.dates) {
    b.push_back(static_cast<uint8_t>(d / 10000 - 70));
    b.push_back(static_cast<uint8_t>(d / 100 % 100));
    b.push_back(static_cast<uint8_t>(d % 100));
  }
  for (const dpac_stock &s : image.stocks) {
    put16(b, static_cast<uint16_t>(s.code % 10000));
    b.push_back(static_cast<uint8_t>(s.code / 10000));
  }
  b.insert(b.end(), static_cast<size_t>(image.extra_size) + 2, 0);
  for (const dpac_stock &s : image.stocks) {
    std::string name = s.name;
    name.resize(13, '\0');
    b.insert(b.end(), name.begin(), name.end());
    for (size_t i = 0; i < image.dates.size(); i++) {
      dpac_record r = i < s.days.size() ? s.days[i] : dpac_record{0, 0, 0, 0, 0};
      b.push_back(r.open_off);
      b.push_back(r.high_off);
      put16(b, r.low_code);
      b.push_back(r.close_off);
      uint32_t v = static_cast<uint32_t>(r.volume);
      for (int k = 0; k < 4; k++) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
    }
  }
  return b;
}

bool write_whole_file(const std::string &path, const std::vector<uint8_t> &bytes, std::string *err) {
  std::string temp = path + ".part";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    f.close();
    if (!f) {
      unlink(temp.c_str());
      *err = "can't write " + path;
      return false;
    }
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    *err = "can't write " + path;
    return false;
  }
  return true;
}

bool read_whole_file(const std::string &path, std::vector<uint8_t> *bytes) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  bytes->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return !f.bad();
}

bool nearest_code(double yen, uint16_t *code) {
  if (!(yen >= 0) || yen > static_cast<double>(MAX_PRICE_YEN)) return false;
  // The codes up to the last exact one rise with the price: the largest code not above it.
  int lo = 0, hi = 7547;
  while (lo < hi) {
    int mid = (lo + hi + 1) / 2;
    if (decode_price(static_cast<uint16_t>(mid)) <= yen)
      lo = mid;
    else
      hi = mid - 1;
  }
  int c = lo;
  if (c < 7547 &&
      yen - decode_price(static_cast<uint16_t>(c)) >= decode_price(static_cast<uint16_t>(c + 1)) - yen)
    c++;
  *code = static_cast<uint16_t>(c);
  return true;
}

bool make_record(double open, double high, double low, double close, int64_t volume, dpac_record *rec,
                 std::string *why) {
  uint16_t o, h, l, c;
  if (!nearest_code(open, &o) || !nearest_code(high, &h) || !nearest_code(low, &l) ||
      !nearest_code(close, &c)) {
    *why = "a price below 0 or above 2147000000 yen";
    return false;
  }
  if (o < l || h < l || c < l) {
    *why = "open, high or close below the low";
    return false;
  }
  if (o - l > 255 || h - l > 255 || c - l > 255) {
    *why = "high and low more than 255 price codes apart";
    return false;
  }
  if (volume < 0 || volume > INT32_MAX) {
    *why = "a volume below 0 or beyond 32 bits";
    return false;
  }
  *rec = dpac_record{static_cast<uint8_t>(o - l), static_cast<uint8_t>(h - l), l, static_cast<uint8_t>(c - l),
                     static_cast<int32_t>(volume)};
  return true;
}

std::string date_text(int32_t d) {
  char buf[32];
  snprintf(buf, sizeof buf, "%04d-%02d-%02d", 1900 + d / 10000, d / 100 % 100, d % 100);
  return buf;
}

int month_length(int year, int month) {
  static const int len[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : len[month];
}

void stop(const std::string &where, const std::string &why) {
  fprintf(stderr, "dpac: %s: %s\n", where.c_str(), why.c_str());
  exit(1);
}
