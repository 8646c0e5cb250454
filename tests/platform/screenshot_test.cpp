// SHOT= pictures and TEXT= dumps: a 640 x 400 paletted PNG of the composed screen with the
// 16 colours, and the text rows in UTF-8.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/backend.h"
#include "platform/palette.h"
#include "platform/planes.h"
#include "platform_fixture.h"
#include "support/fixture.h"

using screenshot = headless_screen;

// A failed read leaves fields at these defaults. Palette and rows are filled only after libpng has
// decoded the whole picture, so a test must check the sizes before it indexes them.
struct decoded_png {
  png_uint_32 width = 0, height = 0;
  int color_type = -1;
  std::vector<png_color> palette;
  std::vector<std::vector<uint8_t>> rows; // one colour index per pixel
};

static std::string file_bytes(const std::string &path);

static decoded_png read_png(const std::string &path) {
  decoded_png d;
  std::string bytes = file_bytes(path);
  // The 8-byte signature and the IHDR chunk (4 length, 4 type, 13 data, 4 CRC) make 33 bytes. Its
  // data starts at 16 with two 4-byte sizes and the bit depth, which puts the colour type at 25.
  // It is taken from the raw bytes because the simplified libpng API does not report it.
  if (bytes.size() < 33) return d;
  d.color_type = static_cast<uint8_t>(bytes[25]); // in the IHDR chunk
  png_image img;
  // libpng's simplified API requires a zeroed struct with the version set before the first call.
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return d;
  d.width = img.width;
  d.height = img.height;
  // With a colormap format libpng gives one byte per pixel holding a palette index, however
  // tightly the file packs them, so tests can compare colour numbers directly.
  img.format = PNG_FORMAT_RGB_COLORMAP;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(img));
  std::vector<uint8_t> colormap(PNG_IMAGE_COLORMAP_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, colormap.data())) return d;
  for (unsigned i = 0; i < img.colormap_entries; i++)
    d.palette.push_back(png_color{colormap[3 * i], colormap[3 * i + 1], colormap[3 * i + 2]});
  // The row stride passed above was 0, meaning rows without padding: row 2 of a 640-wide picture
  // is bytes 1280 to 1919.
  for (png_uint_32 y = 0; y < img.height; y++)
    d.rows.emplace_back(pixels.begin() + y * img.width, pixels.begin() + (y + 1) * img.width);
  return d;
}

static std::string file_bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(screenshot, is_a_paletted_640x400_png_of_the_composed_screen) {
  // Sixteen bars of 40 pixels fill the width, colour 15 ending at 639. They start at y = 100 so
  // that the first text row keeps colour 0 behind its glyph.
  for (int c = 0; c < 16; c++) {
    setfillstyle(FILL_SOLID, c);
    bar(c * 40, 100, c * 40 + 39, 399);
  }
  console_printf("A"); // row 1: a white glyph over colour 0
  std::string dir = fixture::make_temp_dir("shot");
  ASSERT_TRUE(write_screenshot((dir + "/s.png").c_str()));
  decoded_png d = read_png(dir + "/s.png");
  ASSERT_EQ(d.width, 640u);
  ASSERT_EQ(d.height, 400u);
  EXPECT_EQ(d.color_type, PNG_COLOR_TYPE_PALETTE);
  // Levels are 4-bit; multiplying by 17 spreads 0..15 over 0..255, so 12 becomes 204 and 15
  // becomes 255.
  const int rgb[16][3] = {{0, 0, 0},   {0, 0, 12},   {0, 12, 0},  {0, 12, 12}, {12, 0, 0}, {12, 0, 12},
                          {12, 12, 0}, {11, 11, 11}, {4, 4, 4},   {8, 8, 15},  {8, 15, 8}, {8, 15, 15},
                          {15, 8, 8},  {15, 8, 15},  {15, 15, 8}, {15, 15, 15}};
  ASSERT_EQ(d.palette.size(), 16u);
  for (int c = 0; c < 16; c++) {
    EXPECT_EQ(d.palette[c].red, rgb[c][0] * 17) << c;
    EXPECT_EQ(d.palette[c].green, rgb[c][1] * 17) << c;
    EXPECT_EQ(d.palette[c].blue, rgb[c][2] * 17) << c;
    // Samples the middle of each bar: colour 3 covers x 120 to 159 and is read at 140.
    EXPECT_EQ(d.rows[200][c * 40 + 20], c);
  }
  const uint8_t *a = glyph_single('A');
  ASSERT_NE(a, nullptr);
  // Bit 0x80 of a glyph byte is the leftmost pixel, and each of the 16 bytes is one pixel row.
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 8; x++) EXPECT_EQ(d.rows[y][x], (a[y] & (0x80 >> x)) ? 15 : 0) << x << "," << y;
  std::string bytes = file_bytes(dir + "/s.png");
  EXPECT_EQ(bytes.find("tIME"), std::string::npos); // nothing that changes from run to run
  ASSERT_TRUE(write_screenshot((dir + "/t.png").c_str()));
  EXPECT_EQ(file_bytes(dir + "/t.png"), bytes);
}

TEST_F(screenshot, text_dump_is_25_utf8_rows_without_trailing_blanks) {
  // The cursor moves to row 2, column 3, then prints one double-byte character, 0x5C and a 5. The
  // literal is split before the 5 because a hex escape takes every hex digit that follows it.
  console_printf(
      "\x1b[2;3H\x8C\x9A\x5C"
      "5   \x1b[25;1Hend");
  std::string dir = fixture::make_temp_dir("text");
  ASSERT_TRUE(write_text_dump((dir + "/t.txt").c_str()));
  // Row 1 is empty, the skipped columns of row 2 become two spaces, and 0x5C comes out as the yen
  // sign (C2 A5). With 22 empty rows for 3 to 24 and the last row, that makes 25 newlines.
  std::string want =
      "\n  \xE5\xBB\xBA\xC2\xA5"
      "5\n" +
      std::string(22, '\n') + "end\n";
  EXPECT_EQ(fixture::read_bytes(dir + "/t.txt"), want);
  // A path that cannot be opened is reported through the return value, which the caller has to
  // check.
  EXPECT_FALSE(write_text_dump("/nonexistent/dir/t.txt"));
  EXPECT_FALSE(write_screenshot("/nonexistent/dir/t.png"));
}

// The word the game gives for auto-play: a backend puts it over the composed screen, at the
// right of the bottom row, and nowhere else; a screenshot never has it, nor a screen without
// graphics or without a word.
TEST_F(screenshot, autoplay_word_goes_over_the_composed_screen_only) {
  static uint8_t plain[SCREEN_H][SCREEN_W], shown[SCREEN_H][SCREEN_W];
  // Colour 2 differs from both the word's 15 and the empty 0, so it shows where the background
  // comes through the glyphs.
  setfillstyle(FILL_SOLID, 2);
  bar(0, 0, 639, 399);
  compose_screen(plain);
  std::string dir = fixture::make_temp_dir("autoplay-word");
  ASSERT_TRUE(write_screenshot((dir + "/before.png").c_str()));
  set_autoplay_word("AUTO");
  compose_screen(shown);
  add_autoplay_word(shown);
  // The four letters end one cell before the right edge, hence the extra 1 in the column.
  const int left = (TEXT_COLS - 1 - 4) * CELL_W, top = (TEXT_ROWS - 1) * CELL_H;
  int changed = 0;
  for (int y = 0; y < SCREEN_H; y++)
    for (int x = 0; x < SCREEN_W; x++) {
      if (shown[y][x] == plain[y][x]) continue;
      changed++;
      EXPECT_TRUE(x >= left && x < left + 4 * CELL_W && y >= top) << x << "," << y;
      EXPECT_EQ(shown[y][x], 15);
    }
  // Without this the loop above would also pass if no word had been drawn.
  EXPECT_GT(changed, 0);
  const uint8_t *a = glyph_single('A');
  ASSERT_NE(a, nullptr);
  // Unset glyph bits must leave the 2 underneath: the word is drawn without a background box.
  for (int y = 0; y < CELL_H; y++)
    for (int x = 0; x < 8; x++) EXPECT_EQ(shown[top + y][left + x], (a[y] & (0x80 >> x)) ? 15 : 2);
  ASSERT_TRUE(write_screenshot((dir + "/after.png").c_str()));
  EXPECT_EQ(file_bytes(dir + "/after.png"), file_bytes(dir + "/before.png"));
  // The word is still set here; only the graphics are off. One pixel row of the bottom text row is
  // sampled.
  closegraph();
  compose_screen(shown);
  add_autoplay_word(shown);
  for (int x = left; x < SCREEN_W; x++) EXPECT_EQ(shown[top + 4][x], 0);
  graphics_start();
  set_autoplay_word(nullptr);
  // The screen has been closed and started again since the first composition, so the reference
  // picture must be composed anew.
  compose_screen(plain);
  compose_screen(shown);
  add_autoplay_word(shown);
  EXPECT_EQ(std::memcmp(shown, plain, sizeof plain), 0);
}
