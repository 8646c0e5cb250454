// SHOT= and TEXT=: the composed screen as a paletted PNG, the text plane as UTF-8 lines. Both
// come from the game's own planes, so both backends write the same bytes.
#include <png.h>

#include <cstdio>

#include "platform_internal.h"

bool write_screenshot(const char *path) {
  static uint8_t screen[SCREEN_H][SCREEN_W];
  compose_screen(screen);
  FILE *f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  static uint8_t packed[SCREEN_H][SCREEN_W / 2]; // static: nothing on the stack across longjmp
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, SCREEN_W, SCREEN_H, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color pal[16];
  for (int i = 0; i < 16; i++) pal[i] = png_color{PALETTE[i].r, PALETTE[i].g, PALETTE[i].b};
  png_set_PLTE(png, info, pal, 16);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < SCREEN_H; y++) {
    for (int x = 0; x < SCREEN_W; x += 2)
      packed[y][x / 2] = static_cast<uint8_t>(screen[y][x] << 4 | screen[y][x + 1]);
    png_write_row(png, packed[y]);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

bool write_text_dump(const char *path) {
  FILE *f = std::fopen(path, "wb");
  if (!f) return false;
  for (int row = 1; row <= TEXT_ROWS; row++) {
    std::string line = sjis_to_utf8(text_row(row)) + "\n";
    std::fwrite(line.data(), 1, line.size(), f);
  }
  return std::fclose(f) == 0;
}
