// icon_cut: the game's icons, cut from one of its own screenshots (a SHOT= of a chart) and
// scaled, so the icon is the game's picture and nothing drawn apart from it.
//
//   icon_cut SHOT.png X Y SIDE OUT.png SIZE    the square X,Y,SIDE of the shot as SIZE x SIZE
//   icon_cut SHOT.png X Y SIDE OUT.svg         the same square as a picture of its pixels
//
// The shot is the game's own PNG (paletted, no interlace, rows unfiltered); the icon is RGB, each
// of its pixels the average of the part of the square it covers, taken in linear light so that
// thin wicks keep their weight. The same shot gives the same bytes.
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct rgb {
  uint8_t r, g, b;
};

struct picture {
  int width = 0, height = 0;
  std::vector<rgb> pixels; // row after row
  rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

[[noreturn]] void fail(const std::string &why) {
  fprintf(stderr, "icon_cut: %s\n", why.c_str());
  exit(1);
}

uint32_t be32(const uint8_t *p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The shot's pixels through its palette.
picture read_shot(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || memcmp(file.data(), SIGNATURE, 8) != 0) fail(path + ": not a PNG file");
  int depth = 0;
  picture p;
  std::vector<rgb> palette;
  std::vector<uint8_t> packed;
  for (size_t at = 8; at + 12 <= file.size();) {
    uint32_t n = be32(&file[at]);
    if (n > file.size() - at - 12) fail(path + ": a chunk runs past the end");
    std::string type(reinterpret_cast<const char *>(&file[at + 4]), 4);
    const uint8_t *data = &file[at + 8];
    if (type == "IHDR" && n == 13) {
      p.width = static_cast<int>(be32(data));
      p.height = static_cast<int>(be32(data + 4));
      depth = data[8];
      if (data[9] != 3 || data[12] != 0 || (depth != 1 && depth != 2 && depth != 4 && depth != 8))
        fail(path + ": not a paletted picture without interlace, as the game writes them");
    } else if (type == "PLTE") {
      for (uint32_t i = 0; i + 3 <= n; i += 3) palette.push_back({data[i], data[i + 1], data[i + 2]});
    } else if (type == "IDAT") {
      packed.insert(packed.end(), data, data + n);
    }
    at += 12 + n;
  }
  if (p.width <= 0 || p.height <= 0 || p.width > 4096 || p.height > 4096) fail(path + ": no picture size");
  size_t row = (static_cast<size_t>(p.width) * depth + 7) / 8 + 1;
  std::vector<uint8_t> raw(row * p.height);
  uLongf size = raw.size();
  if (uncompress(raw.data(), &size, packed.data(), packed.size()) != Z_OK || size != raw.size())
    fail(path + ": the pixels do not unpack");
  p.pixels.resize(static_cast<size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; y++) {
    const uint8_t *r = &raw[y * row];
    if (r[0] != 0) fail(path + ": a filtered row, which the game does not write");
    for (int x = 0; x < p.width; x++) {
      int bit = x * depth;
      int index = (r[1 + bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
      if (index >= static_cast<int>(palette.size())) fail(path + ": a colour outside the palette");
      p.pixels[static_cast<size_t>(y) * p.width + x] = palette[index];
    }
  }
  return p;
}

double to_linear(uint8_t v) {
  double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uint8_t from_linear(double c) {
  double v = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
  return static_cast<uint8_t>(std::lround(std::fmin(1.0, std::fmax(0.0, v)) * 255));
}

// The square of side pixels at x, y as size x size, each pixel the mean of what it covers.
picture scale(const picture &shot, int x0, int y0, int side, int size) {
  picture out;
  out.width = out.height = size;
  double step = static_cast<double>(side) / size;
  for (int v = 0; v < size; v++)
    for (int u = 0; u < size; u++) {
      double sum[3] = {0, 0, 0}, weight = 0;
      double left = u * step, right = (u + 1) * step, top = v * step, bottom = (v + 1) * step;
      for (int y = static_cast<int>(top); y < bottom && y < side; y++)
        for (int x = static_cast<int>(left); x < right && x < side; x++) {
          double w =
              (std::fmin(right, x + 1) - std::fmax(left, x)) * (std::fmin(bottom, y + 1) - std::fmax(top, y));
          rgb c = shot.at(x0 + x, y0 + y);
          sum[0] += w * to_linear(c.r);
          sum[1] += w * to_linear(c.g);
          sum[2] += w * to_linear(c.b);
          weight += w;
        }
      out.pixels.push_back(
          {from_linear(sum[0] / weight), from_linear(sum[1] / weight), from_linear(sum[2] / weight)});
    }
  return out;
}

void put32(std::vector<uint8_t> &out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void chunk(std::vector<uint8_t> &out, const char *type, const std::vector<uint8_t> &data) {
  put32(out, static_cast<uint32_t>(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, static_cast<uint32_t>(crc32(0, &out[start], static_cast<uInt>(out.size() - start))));
}

std::vector<uint8_t> png_rgb(const picture &p) {
  std::vector<uint8_t> rows;
  for (int y = 0; y < p.height; y++) {
    rows.push_back(0);
    for (int x = 0; x < p.width; x++) {
      rgb c = p.at(x, y);
      rows.insert(rows.end(), {c.r, c.g, c.b});
    }
  }
  uLongf size = compressBound(rows.size());
  std::vector<uint8_t> packed(size);
  if (compress2(packed.data(), &size, rows.data(), rows.size(), 9) != Z_OK) fail("the pixels do not pack");
  packed.resize(size);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, head;
  put32(head, static_cast<uint32_t>(p.width));
  put32(head, static_cast<uint32_t>(p.height));
  head.insert(head.end(), {8, 2, 0, 0, 0}); // 8 bits a channel, RGB
  chunk(out, "IHDR", head);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return out;
}

// The square's pixels as rectangles, a run of one colour along a row each, on the black ground.
std::string svg(const picture &shot, int x0, int y0, int side) {
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(side) + " " +
                    std::to_string(side) + "\" shape-rendering=\"crispEdges\">\n<rect width=\"" +
                    std::to_string(side) + "\" height=\"" + std::to_string(side) + "\"/>\n";
  for (int y = 0; y < side; y++)
    for (int x = 0; x < side;) {
      rgb c = shot.at(x0 + x, y0 + y);
      int end = x + 1;
      while (end < side &&
             memcmp(&c, &shot.pixels[static_cast<size_t>(y0 + y) * shot.width + x0 + end], 3) == 0)
        end++;
      if (c.r || c.g || c.b) {
        char colour[8];
        snprintf(colour, sizeof colour, "#%02x%02x%02x", c.r, c.g, c.b);
        out += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
               std::to_string(end - x) + "\" height=\"1\" fill=\"" + colour + "\"/>\n";
      }
      x = end;
    }
  return out + "</svg>\n";
}

int number(const char *s, const char *what) {
  char *end = nullptr;
  long v = strtol(s, &end, 10);
  if (*s == '\0' || *end != '\0' || v < 0 || v > 4096)
    fail(std::string("not a number for ") + what + ": " + s);
  return static_cast<int>(v);
}

} // namespace

int main(int argc, char **argv) {
  std::string out_path = argc > 5 ? argv[5] : "";
  bool as_svg = out_path.size() > 4 && out_path.compare(out_path.size() - 4, 4, ".svg") == 0;
  if (argc != (as_svg ? 6 : 7)) {
    fprintf(stderr,
            "usage: icon_cut SHOT.png X Y SIDE OUT.png SIZE\n       icon_cut SHOT.png X Y SIDE OUT.svg\n");
    return 2;
  }
  picture shot = read_shot(argv[1]);
  int x = number(argv[2], "X"), y = number(argv[3], "Y"), side = number(argv[4], "SIDE");
  if (side == 0 || x + side > shot.width || y + side > shot.height)
    fail("the square " + std::to_string(side) + " at " + std::to_string(x) + "," + std::to_string(y) +
         " is not inside the shot's " + std::to_string(shot.width) + " x " + std::to_string(shot.height));
  std::string bytes;
  if (as_svg) {
    bytes = svg(shot, x, y, side);
  } else {
    int size = number(argv[6], "SIZE");
    if (size == 0) fail("an icon of no size");
    std::vector<uint8_t> png = png_rgb(scale(shot, x, y, side, size));
    bytes.assign(png.begin(), png.end());
  }
  FILE *f = fopen(out_path.c_str(), "wb");
  if (!f) fail("can't write " + out_path);
  bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (fclose(f) != 0 || !written) fail("can't write " + out_path);
  return 0;
}
