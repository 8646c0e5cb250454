// The game's own PNG writer, read back by decoders that are not ours: zlib inflates its deflate
// streams and checks its sums, libpng decodes its pictures.
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/png.h"
#include "platform_fixture.h"

namespace {

std::vector<uint8_t> random_bytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> v(n);
  for (uint8_t &b : v) b = uint8_t(gen());
  return v;
}

std::vector<uint8_t> repeated(const std::vector<uint8_t> &block, int times) {
  std::vector<uint8_t> v;
  for (int i = 0; i < times; i++) v.insert(v.end(), block.begin(), block.end());
  return v;
}

// What zlib makes of a stream; false when it refuses it (a bad code, a bad Adler-32).
bool inflate_all(const std::vector<uint8_t> &z, size_t expected, std::vector<uint8_t> *out) {
  out->assign(expected + 16, 0xAA);
  uLongf len = uLongf(out->size());
  int rc = uncompress(out->data(), &len, z.data(), uLong(z.size()));
  out->resize(len);
  return rc == Z_OK;
}

struct stream_case {
  const char *what;
  std::vector<uint8_t> data;
  double most_ratio; // compressed size / input size at most (1.2: anything, random bytes grow a little)
};

std::vector<stream_case> stream_cases() {
  std::string text;
  for (int i = 0; i < 300; i++)
    text += "   買日付   株価   約定値 |    売日付   株価 " + std::to_string(i * 7919 % 1000) + "\n";
  std::vector<uint8_t> steps(70000);
  for (size_t i = 0; i < steps.size(); i++) steps[i] = uint8_t(i / 300 % 7);
  return {
      {"nothing", {}, 100},
      {"one byte", {0x42}, 100},
      {"two bytes", {0, 0}, 100},
      {"three equal bytes", {7, 7, 7}, 100},
      {"four equal bytes", {7, 7, 7, 7}, 100},
      {"a short repeat", {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2}, 100},
      {"zeros past many longest matches", std::vector<uint8_t>(100000, 0), 0.01},
      {"random bytes", random_bytes(50000, 1), 1.2},
      {"a random block again and again", repeated(random_bytes(1000, 2), 50), 0.05},
      {"a block repeated at the farthest distance", repeated(random_bytes(32768, 3), 2), 0.7},
      {"a block repeated one byte too far", repeated(random_bytes(32769, 4), 2), 1.2},
      {"text", std::vector<uint8_t>(text.begin(), text.end()), 0.5},
      {"runs of a few values", steps, 0.02},
      {"random bits over runs",
       [] {
         std::vector<uint8_t> v(60000, 0);
         std::mt19937 gen(5);
         for (int i = 0; i < 3000; i++) v[gen() % v.size()] = uint8_t(gen() % 16);
         return v;
       }(),
       0.3},
  };
}

} // namespace

TEST(png_writer, zlib_inflates_every_stream_to_its_input) {
  for (const stream_case &c : stream_cases()) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> z = zlib_compress(c.data.data(), c.data.size());
    std::vector<uint8_t> back;
    ASSERT_TRUE(inflate_all(z, c.data.size(), &back));
    EXPECT_EQ(back, c.data);
    EXPECT_LE(double(z.size()), c.most_ratio * double(c.data.size()) + 16) << z.size();
    EXPECT_EQ(zlib_compress(c.data.data(), c.data.size()), z); // the same bytes every time
  }
}

TEST(png_writer, sums_are_zlibs) {
  std::vector<std::vector<uint8_t>> inputs = {{},
                                              {0},
                                              random_bytes(7, 6),
                                              random_bytes(100000, 7),
                                              std::vector<uint8_t>(100000, 0xFF)}; // Adler-32's worst case
  for (const std::vector<uint8_t> &v : inputs) {
    SCOPED_TRACE(v.size());
    EXPECT_EQ(crc32_update(0, v.data(), v.size()), uint32_t(crc32(0, v.data(), uInt(v.size()))));
    EXPECT_EQ(adler32_update(1, v.data(), v.size()), uint32_t(adler32(1, v.data(), uInt(v.size()))));
  }
  const char *check = "123456789"; // the published check values
  EXPECT_EQ(crc32_update(0, reinterpret_cast<const uint8_t *>(check), 9), 0xCBF43926u);
  EXPECT_EQ(adler32_update(1, reinterpret_cast<const uint8_t *>(check), 9), 0x091E01DEu);
}

// An odd width leaves half of each row's last byte over; libpng (which checks every chunk's
// CRC) gives back the colour numbers and the palette.
TEST(png_writer, libpng_reads_the_picture_back) {
  const int W = 5, H = 3;
  const uint8_t pixels[H][W] = {{0, 1, 2, 3, 4}, {15, 14, 13, 12, 11}, {7, 7, 8, 8, 9}};
  std::vector<uint8_t> png = png_paletted_4bit(&pixels[0][0], W, H, PALETTE, 16);
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&img, png.data(), png.size())) << img.message;
  EXPECT_EQ(img.width, unsigned(W));
  EXPECT_EQ(img.height, unsigned(H));
  EXPECT_EQ(img.colormap_entries, 16u);
  img.format = PNG_FORMAT_RGB_COLORMAP;
  std::vector<uint8_t> out(PNG_IMAGE_SIZE(img)), map(PNG_IMAGE_COLORMAP_SIZE(img));
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, out.data(), 0, map.data())) << img.message;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) EXPECT_EQ(out[size_t(y * W + x)], pixels[y][x]) << x << "," << y;
  for (int c = 0; c < 16; c++) {
    EXPECT_EQ(map[size_t(3 * c)], PALETTE[c].r);
    EXPECT_EQ(map[size_t(3 * c + 1)], PALETTE[c].g);
    EXPECT_EQ(map[size_t(3 * c + 2)], PALETTE[c].b);
  }
}
