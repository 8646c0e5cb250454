// Shift-JIS <-> UTF-8 as the terminal sees the game's texts.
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
