// The window probe: opens the screen through the platform layer, draws one of each drawing
// operation, writes a screenshot and then the code of every key it reads until ESC.
//
//   platform_probe [--headless] KEYS_OUT SHOT.png   draw, shoot, read keys into KEYS_OUT
//   platform_probe --check-xwd WINDOW.xwd            does a capture of the window show the
//                                                    picture (whole scale, letter-boxed)? exit 0 if so
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/platform.h"
#include "platform/platform_internal.h"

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

// Compares a ZPixmap XWD of the window with the picture the headless screen composes.
static int check_xwd(const char *path) {
  std::string b = file_bytes(path);
  if (b.size() < 100) {
    std::printf("no capture in %s\n", path);
    return 1;
  }
  uint32_t header = be32(b, 0), format = be32(b, 8), width = be32(b, 16), height = be32(b, 20);
  uint32_t byte_order = be32(b, 28), bpp = be32(b, 44), line = be32(b, 48);
  uint32_t rmask = be32(b, 56), gmask = be32(b, 60), bmask = be32(b, 64), ncolors = be32(b, 76);
  if (format != 2 || (bpp != 32 && bpp != 24) || width < SCREEN_W || height < SCREEN_H) {
    std::printf("capture %ux%u format %u bpp %u: not a picture of the screen\n", width, height, format, bpp);
    return 1;
  }
  size_t data = header + 12 * size_t(ncolors);
  if (b.size() < data + size_t(line) * height) {
    std::printf("capture cut short\n");
    return 1;
  }
  // the largest whole scale that fits, centred, black around it
  int scale = static_cast<int>(std::min(width / SCREEN_W, height / SCREEN_H));
  uint32_t ox = (width - uint32_t(SCREEN_W * scale)) / 2, oy = (height - uint32_t(SCREEN_H * scale)) / 2;
  platform_open(headless_backend(), "TRAVEKON.EXE Ver.1.2");
  graphics_start();
  draw_picture();
  static uint8_t screen[SCREEN_H][SCREEN_W];
  compose_screen(screen);
  long wrong = 0;
  for (uint32_t y = 0; y < height; y++)
    for (uint32_t x = 0; x < width; x++) {
      size_t at = data + size_t(y) * line + size_t(x) * (bpp / 8);
      uint32_t p = 0;
      for (uint32_t i = 0; i < bpp / 8; i++) {
        uint32_t byte = uint8_t(b[at + i]);
        p |= byte_order == 0 ? byte << (8 * i) : byte << (8 * (bpp / 8 - 1 - i));
      }
      bool inside =
          x >= ox && y >= oy && x < ox + uint32_t(SCREEN_W * scale) && y < oy + uint32_t(SCREEN_H * scale);
      const palette_rgb &want = PALETTE[inside ? screen[(y - oy) / scale][(x - ox) / scale] : 0];
      if (channel(p, rmask) != want.r || channel(p, gmask) != want.g || channel(p, bmask) != want.b) {
        if (wrong++ == 0) std::printf("first difference at window pixel %u,%u\n", x, y);
      }
    }
  if (wrong) {
    std::printf("%ld window pixels differ from the headless screen\n", wrong);
    return 1;
  }
  std::printf("window %ux%u matches the headless screen at scale %d\n", width, height, scale);
  return 0;
}

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "--check-xwd") == 0) return check_xwd(argv[2]);
  bool headless = argc == 4 && std::strcmp(argv[1], "--headless") == 0;
  if (argc != 3 && !headless) {
    std::fprintf(stderr, "usage: platform_probe [--headless] KEYS_OUT SHOT.png | --check-xwd FILE\n");
    return 2;
  }
  const char *keys_out = argv[argc - 2], *shot = argv[argc - 1];
  platform_open(headless ? headless_backend() : window_backend(), "TRAVEKON.EXE Ver.1.2");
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
  closegraph();
  return 0;
}
