// The text plane's glyphs: Unifont forms for single bytes (0x5C as the yen sign, half-width
// katakana) and double-byte characters, white over whatever the graphics hold.
#include <iconv.h>

#include <cstring>

#include "platform/backend.h"
#include "platform/planes.h"
#include "platform/sjis.h"
#include "platform_fixture.h"

using glyphs = headless_screen;

static void hex_rows(const char *hex, uint8_t *out, int n) {
  for (int i = 0; i < n; i++) {
    char two[3] = {hex[2 * i], hex[2 * i + 1], 0};
    out[i] = static_cast<uint8_t>(std::strtol(two, nullptr, 16));
  }
}

TEST_F(glyphs, single_bytes_have_their_unifont_forms) {
  struct glyph_case {
    uint8_t code;
    const char *hex;
  };
  // clang-format off
    const glyph_case cases[] = {
        {0x5C, "00000000412214087F087F0808080000"},     // the yen sign, not a backslash
        {0xB1, "00007F01090A0A080808081010202000"},     // half-width katakana A
        {'A', "0000000018242442427E424242420000"},
    };
  // clang-format on
  for (const glyph_case &c : cases) {
    uint8_t want[16];
    hex_rows(c.hex, want, 16);
    const uint8_t *g = glyph_single(c.code);
    ASSERT_NE(g, nullptr) << int(c.code);
    EXPECT_EQ(std::memcmp(g, want, 16), 0) << int(c.code);
  }
  for (int c = 0x20; c < 0x7F; c++) EXPECT_NE(glyph_single(static_cast<uint8_t>(c)), nullptr) << c;
  for (int c = 0xA1; c <= 0xDF; c++) EXPECT_NE(glyph_single(static_cast<uint8_t>(c)), nullptr) << c;
}

TEST_F(glyphs, every_jis_x_0208_character_has_a_glyph) {
  uint8_t want[32];
  hex_rows("00003FFE0220022002201FFC12241224122412241FFC0220022002207FFF0000", want, 32); // 亜
  const uint8_t *a = glyph_double(0x88, 0x9F);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(std::memcmp(a, want, 32), 0);
  // rows 1..8 (symbols, kana, Greek, Cyrillic, box drawing) and the kanji rows 16..84, as
  // far as the code table has a character there
  // clang-format off
    const struct { uint8_t lead, first, last; } ranges[] = {
        {0x81, 0x40, 0x7E}, {0x82, 0x9F, 0xF1}, {0x83, 0x40, 0x96}, {0x84, 0x40, 0x60},
        {0x88, 0x9F, 0xFC}, {0x89, 0x40, 0x7E}, {0x98, 0x40, 0x72}, {0x98, 0x9F, 0xFC},
        {0xEA, 0x40, 0x7E}, {0xEA, 0x80, 0xA4},
    };
  // clang-format on
  for (const auto &r : ranges)
    for (int t = r.first; t <= r.last; t++)
      if (t != 0x7F) {
        EXPECT_NE(glyph_double(r.lead, static_cast<uint8_t>(t)), nullptr)
            << std::hex << int(r.lead) << " " << t;
      }
  EXPECT_EQ(glyph_double(0x85, 0x40), nullptr); // an empty row
  EXPECT_EQ(glyph_double(0x41, 0x40), nullptr); // not a lead byte
}

// The C library's SHIFT_JIS table is JIS X 0208 and nothing else: each of its 6879
// double-byte characters must have a glyph of the text plane.
TEST_F(glyphs, the_whole_jis_x_0208_table_has_glyphs) {
  iconv_t cd = iconv_open("UTF-32LE", "SHIFT_JIS");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int characters = 0;
  for (int lead = 0x81; lead <= 0xFC; lead++)
    for (int trail = 0x40; trail <= 0xFC; trail++) {
      if (!sjis_lead(static_cast<uint8_t>(lead)) || !sjis_trail(static_cast<uint8_t>(trail))) continue;
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      uint32_t cp = 0;
      char *ip = in, *op = reinterpret_cast<char *>(&cp);
      size_t il = 2, ol = 4;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) continue;
      characters++;
      EXPECT_NE(glyph_double(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)), nullptr)
          << std::hex << lead << " " << trail << " U+" << cp;
    }
  iconv_close(cd);
  EXPECT_EQ(characters, 6879);
}

TEST_F(glyphs, text_is_white_over_the_graphics) {
  setfillstyle(FILL_SOLID, 1);
  bar(0, 0, 639, 399);
  console_printf("\x1b[2;1H\x8C\x9A\x5C"); // 建 over cells 1-2, then the yen sign
  static uint8_t out[SCREEN_H][SCREEN_W];
  compose_screen(out);
  const uint8_t *ken = glyph_double(0x8C, 0x9A);
  const uint8_t *yen = glyph_single(0x5C);
  ASSERT_NE(ken, nullptr);
  for (int y = 0; y < 16; y++) {
    for (int x = 0; x < 16; x++) {
      bool set = ken[2 * y + x / 8] & (0x80 >> (x % 8));
      EXPECT_EQ(out[16 + y][x], set ? 15 : 1) << x << "," << y;
    }
    for (int x = 0; x < 8; x++)
      EXPECT_EQ(out[16 + y][16 + x], (yen[y] & (0x80 >> x)) ? 15 : 1) << x << "," << y;
  }
  EXPECT_EQ(out[0][0], 1);           // blank cells let the graphics show
  EXPECT_EQ(screen_pixel(0, 16), 1); // the graphics plane itself is unchanged
}
