// Shift-JIS <-> UTF-8 as the terminal sees the game's texts.
#include <iconv.h>

#include "platform/sjis.h"
#include "platform/sjis_table.h"
#include "platform_fixture.h"

TEST(sjis, converts_both_ways) {
  struct pair {
    const char *sjis, *utf8;
  };
  // clang-format off
    const pair cases[] = {
        {"abc 123", "abc 123"},
        {"\x5C" "1,000", "\xC2\xA5" "1,000"},              // 0x5C is the yen sign
        {"\x8C\x9A\x94\x83", "\xE5\xBB\xBA\xE8\xB2\xB7"},  // 建買
        {"\xB1\xDF", "\xEF\xBD\xB1\xEF\xBE\x9F"},          // half-width katakana
        {"\x81\x40", "\xE3\x80\x80"},                      // ideographic space
        {"\x1b[2J\n", "\x1b[2J\n"},
    };
  // clang-format on
  for (const pair &p : cases) {
    EXPECT_EQ(sjis_to_utf8(p.sjis), p.utf8) << p.utf8;
    bool ok = false;
    EXPECT_EQ(utf8_to_sjis(p.utf8, &ok), p.sjis) << p.utf8;
    EXPECT_TRUE(ok) << p.utf8;
  }
}

TEST(sjis, unknown_bytes_become_question_marks) {
  struct pair {
    std::string sjis, utf8;
  };
  // clang-format off
    const pair cases[] = {
        {"\x80", "?"},
        {"\xFF" "a", "?a"},
        {"\x8C", "?"},                                     // lead byte at the end
        {"\x8C" "\x0A", "?\n"},                            // lead byte without a second half
        {"\x85\x40", "?"},                                  // an empty row of the code table
    };
  // clang-format on
  for (const pair &p : cases) EXPECT_EQ(sjis_to_utf8(p.sjis), p.utf8);
  bool ok = true;
  EXPECT_EQ(utf8_to_sjis("a\xF0\x9F\x98\x80"
                         "b",
                         &ok),
            "a?b"); // no Shift-JIS for it
  EXPECT_FALSE(ok);
  ok = true;
  EXPECT_EQ(utf8_to_sjis("\xE5\xBB", &ok), "??"); // cut UTF-8: each byte
  EXPECT_FALSE(ok);
}

// What the game did before its tables: iconv's CP932 on each double-byte code and on the
// UTF-8 of each character, the rest as the conversions still do it. The tables must give the
// same bytes for every input.
namespace iconv_reference {

std::string convert(iconv_t cd, const char *in, size_t n, bool *ok) {
  char buf[16];
  char *ip = const_cast<char *>(in), *op = buf;
  size_t il = n, ol = sizeof buf;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  *ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0;
  return *ok ? std::string(buf, static_cast<size_t>(op - buf)) : "";
}

std::string sjis_to_utf8(iconv_t cd, const std::string &sjis) {
  std::string out;
  for (size_t i = 0; i < sjis.size(); i++) {
    uint8_t b = static_cast<uint8_t>(sjis[i]);
    bool ok = false;
    if (b == 0x5C) {
      out += "\xC2\xA5";
    } else if (b < 0x80) {
      out += static_cast<char>(b);
    } else if (b >= 0xA1 && b <= 0xDF) {
      append_utf8(&out, 0xFF61 + (b - 0xA1u));
    } else if (sjis_lead(b) && i + 1 < sjis.size() && sjis_trail(static_cast<uint8_t>(sjis[i + 1]))) {
      std::string u = convert(cd, sjis.data() + i, 2, &ok);
      out += ok ? u : "?";
      i++;
    } else {
      out += '?';
    }
  }
  return out;
}

std::string utf8_to_sjis(iconv_t cd, const std::string &utf8, bool *all) {
  std::string out;
  *all = true;
  for (size_t i = 0; i < utf8.size();) {
    uint8_t b = static_cast<uint8_t>(utf8[i]);
    size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    bool one = false;
    if (len == 0 || i + len > utf8.size()) {
      out += '?';
      *all = false;
      i++;
      continue;
    }
    if (len == 1) {
      out += static_cast<char>(b);
    } else if (len == 2 && b == 0xC2 && static_cast<uint8_t>(utf8[i + 1]) == 0xA5) {
      out += '\x5C';
    } else {
      std::string s = convert(cd, utf8.data() + i, len, &one);
      out += one ? s : "?";
      *all = *all && one;
    }
    i += len;
  }
  return out;
}

} // namespace iconv_reference

TEST(sjis, tables_give_the_bytes_iconv_gave) {
  iconv_t to_utf8 = iconv_open("UTF-8", "CP932"), to_sjis = iconv_open("CP932", "UTF-8");
  ASSERT_NE(to_utf8, reinterpret_cast<iconv_t>(-1));
  ASSERT_NE(to_sjis, reinterpret_cast<iconv_t>(-1));
  int differ = 0;
  auto same_to_utf8 = [&](const std::string &sjis) {
    if (sjis_to_utf8(sjis) == iconv_reference::sjis_to_utf8(to_utf8, sjis)) return;
    if (++differ <= 10) ADD_FAILURE() << "Shift-JIS " << testing::PrintToString(sjis);
  };
  auto same_to_sjis = [&](const std::string &utf8) {
    bool ok = false, ok_before = false;
    if (utf8_to_sjis(utf8, &ok) == iconv_reference::utf8_to_sjis(to_sjis, utf8, &ok_before) &&
        ok == ok_before)
      return;
    if (++differ <= 10) ADD_FAILURE() << "UTF-8 " << testing::PrintToString(utf8);
  };

  // every single- and double-byte code, and every code before a lone byte
  for (int a = 0; a < 256; a++) {
    same_to_utf8(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; b++) same_to_utf8({static_cast<char>(a), static_cast<char>(b)});
  }
  same_to_utf8("\x82\xA0\x82");
  // the UTF-8 of every character (JIS X 0208 and all the others), surrogates included
  for (uint32_t cp = 0; cp <= 0x10FFFF; cp++) {
    std::string u;
    append_utf8(&u, cp);
    if (cp >= 0xD800 && cp <= 0xDFFF) // as three bytes, which UTF-8 forbids
      u = {static_cast<char>(0xED), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
           static_cast<char>(0x80 | (cp & 0x3F))};
    same_to_sjis(u);
  }
  // every one-, two- and three-byte sequence: cut, overlong and broken ones too
  for (int a = 0; a < 256; a++) {
    for (int b = 0; b < 256; b++) {
      same_to_sjis({static_cast<char>(a), static_cast<char>(b)});
      if (a >= 0xE0 && a <= 0xEF)
        for (int c = 0; c < 256; c++)
          same_to_sjis({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
    }
  }
  // four bytes: every first two, the others at the edges of a continuation byte
  const char edges[] = {'\x00', '\x41', '\x7F', '\x80', '\x9F', '\xA0', '\xBF', '\xC0', '\xFF'};
  for (int a = 0xF0; a <= 0xF7; a++)
    for (int b = 0; b < 256; b++)
      for (char c : edges)
        for (char d : edges) same_to_sjis({static_cast<char>(a), static_cast<char>(b), c, d});
  EXPECT_EQ(differ, 0);
  iconv_close(to_utf8);
  iconv_close(to_sjis);
}
