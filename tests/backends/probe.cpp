// The window probe: opens the screen through the platform layer, draws one of each drawing
// operation, writes a screenshot and then the code of every key it reads until ESC.
//
//   platform_probe [--headless] KEYS_OUT SHOT.png   draw, shoot, read keys into KEYS_OUT
//   platform_probe --check-xwd WINDOW.xwd X Y W H    does a capture of the window show the
//                                                    picture at W x H from X, Y? exit 0 if so
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"
#include "support/window_picture.h"

static void draw_picture() {
  cleardevice();
  setviewport(40, 8, 600, 280, 0);
  setfillstyle(FILL_SOLID, 2);
  bar(10, 60, 30, 20); // lower edge first, as volume bars come
  setfillstyle(FILL_SOLID, 4);
  bar(40, 20, 60, 20); // one row
  setcolor(14);
  rectangle(0, 0, 559, 271);
  setcolor(7);
  setlinestyle(LINE_USER, 0x1111, 1);
  line(0, 100, 565, 100); // a grid line 6 pixels past the frame
  setcolor(11);
  setlinestyle(LINE_USER, 0x5555, 1);
  moveto(50, 200);
  lineto(150, 150);
  lineto(250, 220);
  setlinestyle(LINE_SOLID, 0, 1);
  setcolor(12);
  line(-60, 250, 700, 240); // beyond the viewport and the screen
  setcolor(15);
  settextstyle(FONT_SMALL, TEXT_HORIZ, 4);
  outtextxy(-42, 120, "12345"); // starts left of the screen
  outtextxy(-10, 284, "[F1]:DATE=OFF  [F2]:PRICE=OFF  [F3]:AVG=OFF  [F4]:RCI=OFF  [F5]:DATA=OFF  ");
  settextstyle(FONT_SMALL, TEXT_HORIZ, 5);
  setcolor(13);
  outtextxy(100, 30, "96/03/29 O:1234 H:1250");
  console_printf("\x1b[2J\x1b[1;5HTRAVEKON probe \x1b[25;1H建値 \\1,000 ｱｲｳ");
}

static std::string file_bytes(const char *path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

static uint32_t be32(const std::string &b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
         uint32_t(uint8_t(b[at + 2])) << 8 | uint8_t(b[at + 3]);
}

static int channel(uint32_t pixel, uint32_t mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!(mask & 1)) {
    mask >>= 1;
    shift++;
  }
  uint32_t v = (pixel >> shift) & mask;
  return static_cast<int>(v * 255 / mask);
}

// Compares a ZPixmap XWD of the window with the picture the headless screen composes, shown at
// the place given.
static int check_xwd(const char *path, picture_place at) {
  std::string b = file_bytes(path);
  if (b.size() < 100) {
    std::printf("no capture in %s\n", path);
    return 1;
  }
  uint32_t header = be32(b, 0), format = be32(b, 8), width = be32(b, 16), height = be32(b, 20);
  uint32_t byte_order = be32(b, 28), bpp = be32(b, 44), line = be32(b, 48);
  uint32_t rmask = be32(b, 56), gmask = be32(b, 60), bmask = be32(b, 64), ncolors = be32(b, 76);
  if (format != 2 || (bpp != 32 && bpp != 24) || width > 16384 || height > 16384) {
    std::printf("capture %ux%u format %u bpp %u: not a picture of the screen\n", width, height, format, bpp);
    return 1;
  }
  size_t data = header + 12 * size_t(ncolors);
  if (b.size() < data + size_t(line) * height) {
    std::printf("capture cut short\n");
    return 1;
  }
  std::vector<uint32_t> window(size_t(width) * height);
  for (uint32_t y = 0; y < height; y++)
    for (uint32_t x = 0; x < width; x++) {
      size_t off = data + size_t(y) * line + size_t(x) * (bpp / 8);
      uint32_t p = 0;
      for (uint32_t i = 0; i < bpp / 8; i++) {
        uint32_t byte = uint8_t(b[off + i]);
        p |= byte_order == 0 ? byte << (8 * i) : byte << (8 * (bpp / 8 - 1 - i));
      }
      window[size_t(y) * width + x] =
          uint32_t(channel(p, rmask)) << 16 | uint32_t(channel(p, gmask)) << 8 | uint32_t(channel(p, bmask));
    }
  platform_open(headless_backend(), "TRAVEKON.EXE Ver.1.2");
  graphics_start();
  draw_picture();
  static uint8_t screen[SCREEN_H][SCREEN_W];
  compose_screen(screen);
  std::vector<uint32_t> want(size_t(SCREEN_W) * SCREEN_H);
  for (int y = 0; y < SCREEN_H; y++)
    for (int x = 0; x < SCREEN_W; x++) {
      const palette_rgb &c = PALETTE[screen[y][x]];
      want[size_t(y) * SCREEN_W + size_t(x)] = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    }
  std::string wrong = picture_mismatch(window.data(), int(width), int(height), want.data(), at);
  if (!wrong.empty()) {
    std::printf("window %ux%u: %s\n", width, height, wrong.c_str());
    return 1;
  }
  std::printf("window %ux%u matches the headless screen at %dx%d+%d+%d\n", width, height, at.w, at.h, at.x,
              at.y);
  return 0;
}

int main(int argc, char **argv) {
  if (argc == 7 && std::strcmp(argv[1], "--check-xwd") == 0)
    return check_xwd(argv[2],
                     {std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])});
  bool headless = argc == 4 && std::strcmp(argv[1], "--headless") == 0;
  if (argc != 3 && !headless) {
    std::fprintf(stderr, "usage: platform_probe [--headless] KEYS_OUT SHOT.png | --check-xwd FILE X Y W H\n");
    return 2;
  }
  const char *keys_out = argv[argc - 2], *shot = argv[argc - 1];
  platform_open(headless ? headless_backend() : default_backend(), "TRAVEKON.EXE Ver.1.2");
  graphics_start();
  draw_picture();
  beep();
  if (!write_screenshot(shot)) fatal_exit("error : can't write the screenshot\n");
  FILE *out = std::fopen(keys_out, "w");
  if (!out) fatal_exit("error : can't write the key file\n");
  for (;;) {
    uint16_t k = read_key();
    std::fprintf(out, "0x%04X\n", k);
    std::fflush(out);
    if (k == KEY_ESC) break;
  }
  std::fclose(out);
  screen_done();
  return 0;
}
