// The icons are the square of the game's own picture they were cut from: at its own size pixel
// for pixel, smaller each pixel the mean of the pixels it covers (in linear light), and the
// scalable one the square's pixels themselves.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/png_read.h"
#include "support/fixture.h"

namespace {

// Checks the packaged icons against the shot they are cut from. square_of_shot takes the square
// out of chart.png through the palette; the first test averages it down and compares the result
// with the PNG icons that read_rgb loads, and the second redraws the SVG's rectangles and compares
// that picture with the same square. Colours are held as 0xRRGGBB throughout, so the pictures
// compare directly.
const std::string ICONS = std::string(TEST_PACKAGING_DIR) + "/icons/";

struct rgb_picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels; // 0xRRGGBB
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Any PNG through libpng's own conversion to RGB.
bool read_rgb(const std::string &path, rgb_picture *p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format has to be set between the two read calls: PNG_IMAGE_SIZE and the conversion both go
  // by it, three bytes a pixel here.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return false;
  p->width = int(image.width);
  p->height = int(image.height);
  p->pixels.clear();
  for (size_t i = 0; i + 2 < bytes.size(); i += 3)
    p->pixels.push_back(uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2]);
  return true;
}

// Undoes the sRGB curve of a 0..255 channel, giving 0..1, so that adding values adds light.
double linear(uint32_t v) {
  double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The way back from linear light to a rounded 0..255 channel: one black and one white pixel have
// the mean 0.5, which gives 188, not 128.
int encoded(double c) {
  return int(std::lround(255 * (c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055)));
}

// The square of the shot, as 0xRRGGBB.
rgb_picture square_of_shot() {
  screen_shot shot;
  EXPECT_TRUE(read_shot(ICONS + "chart.png", &shot));
  std::istringstream in(TEST_ICON_SQUARE);
  int x0 = 0, y0 = 0, side = 0;
  in >> x0 >> y0 >> side;
  rgb_picture square;
  square.width = square.height = side;
  for (int y = 0; y < side; y++)
    for (int x = 0; x < side; x++) square.pixels.push_back(palette_rgb(shot.at(x0 + x, y0 + y)));
  return square;
}

} // namespace

TEST(Icons, AreTheSquareOfTheGamesPicture) {
  rgb_picture square = square_of_shot();
  // Ends the test unless the side is 256, since the loops below index the square by that size.
  ASSERT_EQ(square.width, 256);
  int coloured = 0;
  for (uint32_t c : square.pixels) coloured += c != 0;
  EXPECT_GT(coloured, 256 * 256 / 10) << "the square holds little of the chart";
  for (int size : {256, 128, 64, 32, 16}) { // a whole number of the square's pixels to one
    SCOPED_TRACE(size);
    rgb_picture icon;
    ASSERT_TRUE(read_rgb(ICONS + std::to_string(size) + "/travekon.png", &icon));
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    int n = 256 / size, wrong = 0;
    for (int v = 0; v < size; v++)
      for (int u = 0; u < size; u++)
        for (int shift : {16, 8, 0}) {
          double sum = 0;
          // With size 64, n is 4: icon pixel (1, 2) covers columns 4 to 7 and rows 8 to 11 of the
          // square.
          for (int y = 0; y < n; y++)
            for (int x = 0; x < n; x++) sum += linear(square.at(u * n + x, v * n + y) >> shift & 0xFF);
          int want = encoded(sum / (n * n)), got = int(icon.at(u, v) >> shift & 0xFF);
          wrong += std::abs(want - got) > 1;
        }
    EXPECT_EQ(wrong, 0);
  }
  // 256 is no multiple of these, so only their loading and their size are checked.
  for (int size : {22, 24, 48}) {
    rgb_picture icon;
    EXPECT_TRUE(read_rgb(ICONS + std::to_string(size) + "/travekon.png", &icon) && icon.width == size &&
                icon.height == size)
        << size;
  }
}

TEST(Icons, ScalableOneIsTheSquaresPixels) {
  rgb_picture square = square_of_shot();
  std::ifstream in(ICONS + "travekon.svg");
  std::stringstream svg;
  svg << in.rdbuf();
  std::string text = svg.str();
  EXPECT_NE(text.find("viewBox=\"0 0 256 256\""), std::string::npos);
  rgb_picture drawn;
  drawn.width = drawn.height = 256;
  drawn.pixels.assign(256 * 256, 0); // the black ground
  std::regex rect("<rect x=\"(\\d+)\" y=\"(\\d+)\" width=\"(\\d+)\" height=\"1\" fill=\"#([0-9a-f]{6})\"/>");
  int rects = 0;
  for (std::sregex_iterator m(text.begin(), text.end(), rect), end; m != end; ++m, rects++) {
    int x = std::stoi((*m)[1]), y = std::stoi((*m)[2]), w = std::stoi((*m)[3]);
    // Both bounds are checked before the write below, which could otherwise run into the next row
    // or past the end.
    ASSERT_LE(x + w, 256);
    ASSERT_LT(y, 256);
    for (int i = 0; i < w; i++)
      drawn.pixels[size_t(y) * 256 + size_t(x + i)] = uint32_t(std::stoul((*m)[4], nullptr, 16));
  }
  EXPECT_GT(rects, 100);
  EXPECT_TRUE(drawn.pixels == square.pixels);
}
