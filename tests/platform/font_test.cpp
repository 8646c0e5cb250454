// The stroked chart font at sizes 4 and 5: height, advance, placement by the top-left corner.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/planes.h"
#include "platform_fixture.h"

using stroked_font = headless_screen;

static void lit_bounds(int *left, int *top, int *right, int *bottom) {
  *left = SCREEN_W, *top = SCREEN_H, *right = -1, *bottom = -1;
  for (int y = 0; y < SCREEN_H; y++)
    for (int x = 0; x < SCREEN_W; x++)
      if (screen_pixel(x, y)) {
        *left = std::min(*left, x), *right = std::max(*right, x);
        *top = std::min(*top, y), *bottom = std::max(*bottom, y);
      }
}

TEST_F(stroked_font, capitals_stand_7_pixels_at_size_4_and_5_4_of_that_at_size_5) {
  struct size_case {
    int size, cap_rows, digit_advance;
  };
  const size_case cases[] = {{4, 8, 6},
                             {5, 10, 8}}; // 6 and 7.5 pixels a digit  // rows from the top to the baseline
  for (const size_case &c : cases) {
    cleardevice();
    settextstyle(FONT_SMALL, TEXT_HORIZ, c.size);
    setcolor(14);
    outtextxy(100, 50, "H");
    int l, t, r, b;
    lit_bounds(&l, &t, &r, &b);
    EXPECT_EQ(t, 50) << c.size; // placed by the top-left corner
    EXPECT_EQ(b - t + 1, c.cap_rows) << c.size;
    EXPECT_GE(l, 100) << c.size;
    EXPECT_EQ(screen_pixel(l, t), 14);
    EXPECT_EQ(text_width("0"), c.digit_advance) << c.size;
  }
  settextstyle(FONT_SMALL, TEXT_HORIZ, 4);
  int w4 = text_width("12345");
  settextstyle(FONT_SMALL, TEXT_HORIZ, 5);
  EXPECT_NEAR(text_width("12345"), w4 * 5 / 4.0, 1.0);
}

TEST_F(stroked_font, the_layer_line_fits_between_30_and_600) {
  // clang-format off
    const char *lines[] = {
        "[F1]:DATE=OFF  [F2]:PRICE=OFF  [F3]:AVG=OFF  [F4]:RCI=OFF  [F5]:DATA=OFF  ",
        "[F1]:DATE=ON   [F2]:PRICE=ON   [F3]:AVG=ON   [F4]:RCI=ON   [F5]:DATA=ON   ",
    };
  // clang-format on
  for (const char *text : lines) {
    cleardevice();
    setcolor(14);
    outtextxy(30, 292, text);
    int l, t, r, b;
    lit_bounds(&l, &t, &r, &b);
    EXPECT_GE(l, 30);
    EXPECT_LT(r, 600) << text;
    EXPECT_LE(30 + text_width(text), 600) << text;
  }
}

TEST_F(stroked_font, descenders_and_every_character_stay_near_the_line) {
  setcolor(15);
  std::string all;
  for (int c = 0x20; c < 0x7F; c++) all += static_cast<char>(c);
  outtextxy(0, 100, all.substr(0, 47).c_str());
  outtextxy(0, 200, all.substr(47).c_str());
  int l, t, r, b;
  lit_bounds(&l, &t, &r, &b);
  EXPECT_GE(t, 100 - 2);  // brackets reach a little above capitals
  EXPECT_LE(b, 200 + 13); // and descenders below the baseline
  EXPECT_EQ(count_lit(0, 114, 639, 197), 0);
  // text does not move the current position
  moveto(5, 5);
  outtextxy(300, 300, "X");
  cleardevice();
  moveto(5, 5);
  lineto(6, 5);
  EXPECT_EQ(screen_pixel(5, 5), 15);
}

TEST_F(stroked_font, bytes_outside_ascii_draw_as_a_question_mark) {
  setcolor(15);
  outtextxy(10, 10, "\x8C\x9A");
  static uint8_t kanji[SCREEN_H][SCREEN_W];
  std::memcpy(kanji, gfx_plane, sizeof kanji);
  cleardevice();
  outtextxy(10, 10, "??");
  EXPECT_EQ(std::memcmp(kanji, gfx_plane, sizeof kanji), 0);
  outtextxy(10, 10, nullptr); // nothing, and no crash
}

TEST_F(stroked_font, a_very_long_text_is_cut_at_the_screen_edge) {
  std::string big(1000000, 'W');
  setcolor(15);
  outtextxy(-30000, 10, big.c_str());
  EXPECT_GT(count_lit(0, 0, SCREEN_W - 1, 40), 100);
  EXPECT_EQ(text_width(big.c_str()), 7200000); // W is 24 units: 7.2 pixels at size 4
}

// The dots of ":" and "." are one pixel each at both sizes, and the two dots of ":" stand
// apart, so "[F1]:DATE" does not read as "[F1]|DATE".
TEST_F(stroked_font, dots_are_single_pixels_and_a_colon_has_a_gap) {
  for (int size : {4, 5}) {
    settextstyle(FONT_SMALL, TEXT_HORIZ, size);
    for (const char *text : {":", "."}) {
      cleardevice();
      setcolor(14);
      outtextxy(100, 50, text);
      std::vector<int> rows;
      int lit = 0;
      for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++)
          if (screen_pixel(x, y)) {
            lit++;
            rows.push_back(y);
          }
      SCOPED_TRACE(std::string(text) + " size " + std::to_string(size));
      ASSERT_EQ(lit, text[0] == ':' ? 2 : 1);
      if (text[0] == ':') {
        EXPECT_GE(rows[1] - rows[0], 2) << "a blank row between the dots";
      }
    }
  }
}
