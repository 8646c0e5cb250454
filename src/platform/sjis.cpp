// Shift-JIS <-> UTF-8 for the terminal. 0x5C is the yen sign on the game's machine, so it
// becomes "¥"; half-width katakana are one byte, the double-byte characters go through the
// CP932 tables made at build time (sjis_table.h).
#include "sjis.h"
#include "platform/platform.h"
#include "sjis_table.h"

bool sjis_lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool sjis_trail(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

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
      append_utf8(&out, 0xFF61 + (b - 0xA1u));
    } else if (sjis_lead(b) && i + 1 < sjis.size() && sjis_trail(static_cast<uint8_t>(sjis[i + 1]))) {
      uint32_t cp = sjis_double_unicode(b, static_cast<uint8_t>(sjis[i + 1]));
      if (cp)
        append_utf8(&out, cp);
      else
        out += '?';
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
    size_t len = utf8_length(b);
    if (len == 0 || i + len > utf8.size()) {
      out += '?';
      all = false;
      i++;
      continue;
    }
    if (len == 1) {
      out += static_cast<char>(b);
    } else {
      int32_t cp = utf8_char(utf8.data() + i, len);
      int code = cp == 0xA5 ? 0x5C
                 : cp < 0   ? -1
                            : sjis_code_of(static_cast<uint32_t>(cp)); // the yen sign is 0x5C
      if (code < 0) {
        out += '?';
        all = false;
      } else if (code > 0xFF && code != SJIS_DROPPED) {
        out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
      } else if (code <= 0xFF) {
        out += static_cast<char>(code);
      }
    }
    i += len;
  }
  if (ok) *ok = all;
  return out;
}
