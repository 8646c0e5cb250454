// Shift-JIS <-> UTF-8 for the terminal. 0x5C is the yen sign on the game's machine, so it
// becomes "¥"; half-width katakana and double-byte characters go through iconv's CP932.
#include <iconv.h>

#include "platform_internal.h"

static std::string convert(iconv_t cd, const char *in, size_t n, bool *ok) {
  char buf[16];
  char *ip = const_cast<char *>(in), *op = buf;
  size_t il = n, ol = sizeof buf;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) {
    *ok = false;
    return "";
  }
  *ok = true;
  return std::string(buf, static_cast<size_t>(op - buf));
}

static iconv_t to_utf8() {
  static iconv_t cd = iconv_open("UTF-8", "CP932");
  return cd;
}

static iconv_t to_sjis() {
  static iconv_t cd = iconv_open("CP932", "UTF-8");
  return cd;
}

std::string sjis_to_utf8(const std::string &sjis) {
  std::string out;
  out.reserve(sjis.size());
  for (size_t i = 0; i < sjis.size(); i++) {
    uint8_t b = static_cast<uint8_t>(sjis[i]);
    if (b == 0x5C) {
      out += "\xC2\xA5";
    } else if (b < 0x80) {
      out += static_cast<char>(b);
    } else if (b >= 0xA1 && b <= 0xDF) { // half-width katakana U+FF61..U+FF9F
      unsigned cp = 0xFF61 + (b - 0xA1u);
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (sjis_lead(b) && i + 1 < sjis.size() && sjis_trail(static_cast<uint8_t>(sjis[i + 1]))) {
      bool ok = false;
      std::string u;
      if (to_utf8() != reinterpret_cast<iconv_t>(-1)) u = convert(to_utf8(), sjis.data() + i, 2, &ok);
      out += ok ? u : "?";
      i++;
    } else {
      out += '?';
    }
  }
  return out;
}

std::string utf8_to_sjis(const std::string &utf8, bool *ok) {
  std::string out;
  bool all = true;
  for (size_t i = 0; i < utf8.size();) {
    uint8_t b = static_cast<uint8_t>(utf8[i]);
    size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > utf8.size()) {
      out += '?';
      all = false;
      i++;
      continue;
    }
    if (len == 1) {
      out += static_cast<char>(b);
    } else if (len == 2 && b == 0xC2 && static_cast<uint8_t>(utf8[i + 1]) == 0xA5) {
      out += '\x5C'; // the yen sign is 0x5C
    } else {
      bool one = false;
      std::string s;
      if (to_sjis() != reinterpret_cast<iconv_t>(-1)) s = convert(to_sjis(), utf8.data() + i, len, &one);
      if (one) {
        out += s;
      } else {
        out += '?';
        all = false;
      }
    }
    i += len;
  }
  if (ok) *ok = all;
  return out;
}
