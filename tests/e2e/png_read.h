// Reads the game's screenshots back: 640 x 400 paletted PNGs, one colour number per pixel.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct screen_shot {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels; // colour numbers, row after row
  uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// False when the file is missing or not an 8-bit-or-less paletted PNG.
inline bool read_shot(const std::string &path, screen_shot *shot) {
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return false;
  }
  png_set_packing(png); // 4-bit pixels as one byte each
  png_read_update_info(png, info);
  shot->width = int(png_get_image_width(png, info));
  shot->height = int(png_get_image_height(png, info));
  shot->pixels.assign(size_t(shot->width) * size_t(shot->height), 0);
  std::vector<png_bytep> rows(size_t(shot->height));
  for (int y = 0; y < shot->height; y++) rows[size_t(y)] = &shot->pixels[size_t(y) * size_t(shot->width)];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(f);
  return true;
}

// The palette of the game's screen as 0xRRGGBB, for comparing with captured windows.
inline uint32_t palette_rgb(int colour) {
  // clang-format off
  static const uint8_t RGB[16][3] = {
      {0, 0, 0},   {0, 0, 12},  {0, 12, 0},  {0, 12, 12}, {12, 0, 0},  {12, 0, 12},
      {12, 12, 0}, {11, 11, 11}, {4, 4, 4},  {8, 8, 15},  {8, 15, 8},  {8, 15, 15},
      {15, 8, 8},  {15, 8, 15}, {15, 15, 8}, {15, 15, 15},
  };
  // clang-format on
  const uint8_t *c = RGB[colour & 15];
  return uint32_t(c[0] * 17) << 16 | uint32_t(c[1] * 17) << 8 | uint32_t(c[2] * 17);
}
