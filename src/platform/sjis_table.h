// CP932 as two tables, written at build time by sjis_table_gen from the build machine's iconv:
// the game converts without iconv when it runs, the same way on every platform, and the
// build's literal converter uses the same tables. Also the UTF-8 steps they all share.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int SJIS_LEADS = 60;   // 0x81..0x9F and 0xE0..0xFC
constexpr int SJIS_TRAILS = 188; // 0x40..0xFC without 0x7F

// Unicode of each double-byte code at lead index * SJIS_TRAILS + trail index; 0: none
extern const uint16_t SJIS_DOUBLE_UNICODE[SJIS_LEADS * SJIS_TRAILS];

// Shift-JIS of every character above ASCII that has one, by Unicode; code is a single byte
// (below 0x100), lead << 8 | trail, or SJIS_DROPPED for the characters iconv passes over
// without a byte (the tag characters). Several characters may share a code.
struct sjis_of_unicode {
  uint32_t unicode;
  uint16_t code;
};
constexpr uint16_t SJIS_DROPPED = 0xFFFF;
extern const sjis_of_unicode SJIS_OF_UNICODE[];
extern const size_t SJIS_OF_UNICODE_COUNT;

// Unicode of a double-byte code; 0 if the bytes are no pair or the code has no character.
inline uint32_t sjis_double_unicode(uint8_t lead, uint8_t trail) {
  int l = lead >= 0x81 && lead <= 0x9F ? lead - 0x81 : lead >= 0xE0 && lead <= 0xFC ? lead - 0xC1 : -1;
  int t = trail >= 0x40 && trail <= 0x7E ? trail - 0x40 : trail >= 0x80 && trail <= 0xFC ? trail - 0x41 : -1;
  if (l < 0 || t < 0) return 0;
  return SJIS_DOUBLE_UNICODE[l * SJIS_TRAILS + t];
}

// Shift-JIS code of a character above ASCII (see sjis_of_unicode); -1 if it has none.
inline int sjis_code_of(uint32_t unicode) {
  const sjis_of_unicode *end = SJIS_OF_UNICODE + SJIS_OF_UNICODE_COUNT;
  const sjis_of_unicode *it = std::lower_bound(
      SJIS_OF_UNICODE, end, unicode, [](const sjis_of_unicode &e, uint32_t u) { return e.unicode < u; });
  return it != end && it->unicode == unicode ? it->code : -1;
}

// Bytes of the UTF-8 character that starts with b (1 to 4); 0 for a byte none starts with.
inline size_t utf8_length(uint8_t b) {
  return b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
}

// The character of the len bytes at s (len from utf8_length); -1 if they are no sound UTF-8:
// a byte that does not continue it, an overlong form, a surrogate, beyond U+10FFFF.
inline int32_t utf8_char(const char *s, size_t len) {
  uint32_t cp = static_cast<uint8_t>(s[0]) & (0x7Fu >> len);
  for (size_t k = 1; k < len; k++) {
    uint8_t t = static_cast<uint8_t>(s[k]);
    if ((t & 0xC0) != 0x80) return -1;
    cp = cp << 6 | (t & 0x3Fu);
  }
  static const uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (len == 0 || len > 4 || cp < smallest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return static_cast<int32_t>(cp);
}

inline void append_utf8(std::string *out, uint32_t cp) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
    return;
  }
  static const uint8_t first[4] = {0, 0xC0, 0xE0, 0xF0};
  int more = cp < 0x800 ? 1 : cp < 0x10000 ? 2 : 3;
  *out += static_cast<char>(first[more] | (cp >> (6 * more)));
  for (int k = more - 1; k >= 0; k--) *out += static_cast<char>(0x80 | ((cp >> (6 * k)) & 0x3F));
}
