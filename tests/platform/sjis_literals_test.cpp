// The build's literal converter (tools/build/sjis_literals.cpp): which literals change and
// how, and the bytes it gives every character against g++'s own conversion.
#include "sjis_literals.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/sjis_table.h"
#include "sjis_every_char.h"

// Each row gives a piece of source and the exact text expected back, so untouched parts are
// checked too. Many rows turn on one C++ rule: a hex escape has no length limit. Writing あ1 as
// \x82\xA01 would make the last escape A01, so the string is closed and reopened before the digit,
// giving "\x82\xA0" "1". A g is no hex digit and needs no split. A character literal cannot be
// split, so there the digit itself is escaped as \x31.
TEST(sjis_literals, rewrites_only_the_texts_that_need_it) {
  struct row {
    const char *why, *source, *converted;
  };
  // clang-format off
  const row rows[] = {
      {"a string", R"(f("建値");)", R"(f("\x8C\x9A\x92\x6C");)"},
      {"ASCII stays", R"(f("abc\n", 'x');)", R"(f("abc\n", 'x');)"},
      {"a hex digit after an escape", R"("あ1" "あa" "あF")", R"("\x82\xA0" "1" "\x82\xA0" "a" "\x82\xA0" "F")"},
      {"no hex digit after it", R"("あg あ- あ\x41")", R"("\x82\xA0g \x82\xA0- \x82\xA0\x41")"},
      {"the yen sign", R"("¥1,000")", R"("\x5C" "1,000")"},
      {"a backslash stays 0x5C", R"("\\あ\\")", R"("\\\x82\xA0\\")"},
      {"half-width katakana", R"("ｱｲｳ")", R"("\xB1\xB2\xB3")"},
      {"escapes of the source", R"("\x82\xA0\101\n\"あ\"")", R"("\x82\xA0\101\n\"\x82\xA0\"")"},
      {"a \\u escape", R"("\u3042\u00A5" "\u0041\\u3042")", R"("\x82\xA0\x5C" "\u0041\\u3042")"},
      {"a \\u escape before a digit", R"("\u30421")", R"("\x82\xA0" "1")"},
      {"a character literal", R"(c = 'あ'; k = 'ｱ';)", R"(c = '\x82\xA0'; k = '\xB1';)"},
      {"a digit after one in a character", R"('あ1')", R"('\x82\xA0\x31')"},
      {"quotes inside", R"("it's あ" '"' "あ")", R"("it's \x82\xA0" '"' "\x82\xA0")"},
      {"other encodings keep UTF-8", R"--(u8"あ" u"あ" U"あ" L"あ" u8'a' u8R"(あ)")--",
                                     R"--(u8"あ" u"あ" U"あ" L"あ" u8'a' u8R"(あ)")--"},
      {"a name ending in R or u8", R"(TR"あ" xu8"あ")", R"(TR"\x82\xA0" xu8"\x82\xA0")"},
      {"a raw string", R"--(R"(あ)")--", R"--("\x82\xA0")--"},
      {"a raw string cut into pieces", R"--(R"x(a")"あい
b\)x")--", R"--(R"x(a")")x" "\x82\xA0\x82\xA2" R"x(
b\)x")--"},
      {"a raw string in ASCII", R"--(R"(a\n"b)")--", R"--(R"(a\n"b)")--"},
      {"comments", "// \"あ\" 'い'\n/* \"う\" */ \"え\"", "// \"あ\" 'い'\n/* \"う\" */ \"\\x82\\xA6\""},
      {"a comment on over a backslash-newline", "// a \\\n\"あ\"\n\"あ\"", "// a \\\n\"あ\"\n\"\\x82\\xA0\""},
      {"a literal on over a backslash-newline", "\"あ\\\n1\"", "\"\\x82\\xA0\\\n\" \"1\""},
      {"digit separators", R"(n = 1'000'000 + 0x1'F; c = 'あ';)", R"(n = 1'000'000 + 0x1'F; c = '\x82\xA0';)"},
      {"a header name", "#include \"あ.h\"\n#include <い'.h>\n\"あ\"", "#include \"あ.h\"\n#include <い'.h>\n\"\\x82\\xA0\""},
      {"a text in a macro", "#define M \"あ\" \\\n  \"い\"", "#define M \"\\x82\\xA0\" \\\n  \"\\x82\\xA2\""},
      {"an apostrophe in #error", "#error can't\n\"あ\"", "#error can't\n\"\\x82\\xA0\""},
      {"names and other text above ASCII", "int 変数 = 1; // 建", "int 変数 = 1; // 建"},
      {"a suffix", R"("あ1"_s)", R"("\x82\xA0" "1"_s)"},
      {"a character iconv drops", "\"あ\\U000E00411\"", "\"\\x82\\xA0\" \"1\""},
  };
  // clang-format on
  for (const row &r : rows) {
    // Fresh strings for each row keep one row's output or error from showing up in the next.
    std::string out, error;
    EXPECT_TRUE(sjis_literals(r.source, &out, &error)) << r.why << ": " << error;
    // The last row expects U+E0041 to yield no bytes, yet the 1 behind it still has to be split
    // off, since in the output it would directly follow \xA0.
    EXPECT_EQ(out, r.converted) << r.why;
  }
}

TEST(sjis_literals, refuses_what_it_cannot_write) {
  struct row {
    const char *source, *error;
  };
  // clang-format off
  const row rows[] = {
      {"\"¦\"", "1:2: a character Shift-JIS has not"},
      {"a;\n  f(\"ok\", \"\\U0001F600\");", "2:12: a character Shift-JIS has not"},
      {"'\xE3\x81'", "1:2: bytes that are no UTF-8 in a literal"},
      {"\"\xC0\x80\"", "1:2: bytes that are no UTF-8 in a literal"},
      {"\"\\あ\"", "1:2: a backslash before a character above ASCII"},
      {"R\"(\xFF)\"", "1:4: bytes that are no UTF-8 in a literal"},
      {"R\"x(あ)\"", "1:2: a raw string without its end"},
  };
  // clang-format on
  for (const row &r : rows) {
    std::string out, error;
    EXPECT_FALSE(sjis_literals(r.source, &out, &error)) << r.source;
    // The text carries no file name; the launcher's messages have one in front of the same
    // position.
    EXPECT_EQ(error, r.error) << r.source;
  }
}

// The generated list of every character, once through the converter and, built with g++,
// once with -fexec-charset=CP932: each literal the same bytes as the game's own conversion.
TEST(sjis_literals, every_character_gets_the_bytes_of_the_compiler_and_of_the_game) {
  // An empty or truncated table would let the loop pass without testing much, so its size is
  // checked first.
  ASSERT_GT(EVERY_CHAR_CONVERTED_COUNT, 7000u);
  for (size_t i = 0; i < EVERY_CHAR_CONVERTED_COUNT; i++) {
    const every_char &c = EVERY_CHAR_CONVERTED[i];
    std::string utf8;
    // The reference is built from the code point alone, not from either literal, so a literal
    // damaged on its way through the build cannot agree with itself.
    append_utf8(&utf8, c.unicode);
    bool ok = false;
    const std::string game = utf8_to_sjis(utf8, &ok);
    // ASSERT rather than EXPECT ends the test at the first bad character instead of printing
    // thousands of failures.
    ASSERT_TRUE(ok) << std::hex << c.unicode;
    // Comparing with a std::string compares contents up to the terminating NUL, not pointers.
    ASSERT_EQ(c.plain, game) << std::hex << c.unicode;
    ASSERT_EQ(c.escaped, game) << std::hex << c.unicode;
#ifdef SJIS_GCC_REFERENCE
    // Equal counts make index i valid in the second table too. That table is named only inside
    // this block, so a build without the macro links without it.
    ASSERT_EQ(EVERY_CHAR_GCC_COUNT, EVERY_CHAR_CONVERTED_COUNT);
    // Both tables must list the characters in the same order, or the byte comparisons below would
    // pair different characters.
    ASSERT_EQ(EVERY_CHAR_GCC[i].unicode, c.unicode);
    ASSERT_EQ(EVERY_CHAR_GCC[i].plain, game) << std::hex << c.unicode;
    ASSERT_EQ(EVERY_CHAR_GCC[i].escaped, game) << std::hex << c.unicode;
#endif
  }
}
