// The two planes of the screen and their composition: text glyphs white over the graphics.
#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#include "backend.h"
#include "planes.h"
#include "sjis.h"

// On a page of its own from its first byte, so that all its whole pages are had at once
// (pages_at_hand: 4 KB, the least there is, found without asking the system for the size).
constexpr uintptr_t PLANE_PAGE = 4096;
alignas(PLANE_PAGE) uint8_t gfx_plane[SCREEN_H][SCREEN_W];
uint8_t text_cells[TEXT_ROWS][TEXT_COLS];
uint8_t text_kinds[TEXT_ROWS][TEXT_COLS];
bool graphics_is_open;

// The PC-9801's 16 colours, 0..15 per channel scaled by 17.
// clang-format off
const palette_rgb PALETTE[16] = {
    {0 * 17, 0 * 17, 0 * 17},    {0 * 17, 0 * 17, 12 * 17},   {0 * 17, 12 * 17, 0 * 17},
    {0 * 17, 12 * 17, 12 * 17},  {12 * 17, 0 * 17, 0 * 17},   {12 * 17, 0 * 17, 12 * 17},
    {12 * 17, 12 * 17, 0 * 17},  {11 * 17, 11 * 17, 11 * 17}, {4 * 17, 4 * 17, 4 * 17},
    {8 * 17, 8 * 17, 15 * 17},   {8 * 17, 15 * 17, 8 * 17},   {8 * 17, 15 * 17, 15 * 17},
    {15 * 17, 8 * 17, 8 * 17},   {15 * 17, 8 * 17, 15 * 17},  {15 * 17, 15 * 17, 8 * 17},
    {15 * 17, 15 * 17, 15 * 17},
};
// clang-format on

constexpr uint8_t TEXT_COLOR = 15;

void pages_at_hand(void *p, size_t bytes) {
#if defined(MADV_POPULATE_WRITE) && !defined(__EMSCRIPTEN__)
  uintptr_t from = (reinterpret_cast<uintptr_t>(p) + PLANE_PAGE - 1) & ~(PLANE_PAGE - 1);
  uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(PLANE_PAGE - 1);
  if (to > from) madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)p, (void)bytes;
#endif
}

void plane_pages_at_hand() {
  static bool had;
  if (had) return;
  had = true;
  pages_at_hand(gfx_plane, sizeof gfx_plane);
}

void clear_text_plane() {
  std::memset(text_cells, ' ', sizeof text_cells);
  std::memset(text_kinds, CELL_SINGLE, sizeof text_kinds);
}

uint8_t screen_pixel(int x, int y) {
  if (x < 0 || x >= SCREEN_W || y < 0 || y >= SCREEN_H) return 0;
  return gfx_plane[y][x];
}

std::string text_row(int row) {
  if (row < 1 || row > TEXT_ROWS) return "";
  const uint8_t *cells = text_cells[row - 1];
  int n = TEXT_COLS;
  while (n > 0 && cells[n - 1] == ' ') n--;
  return std::string(reinterpret_cast<const char *>(cells), static_cast<size_t>(n));
}

static void put_glyph_rows(uint8_t out[SCREEN_H][SCREEN_W], int x0, int y0, const uint8_t *bits,
                           int bytes_per_row) {
  for (int r = 0; r < CELL_H; r++) {
    uint8_t *dst = out[y0 + r] + x0;
    for (int b = 0; b < bytes_per_row; b++) {
      uint8_t v = bits[r * bytes_per_row + b];
      for (int c = 0; c < 8; c++)
        if (v & (0x80 >> c)) dst[b * 8 + c] = TEXT_COLOR;
    }
  }
}

// The word of auto-play: given by the game, put by a backend over the composed screen while
// auto-play runs (the planes, and so the screenshots, never hold it).
static const char *autoplay_word;

void set_autoplay_word(const char *sjis) { autoplay_word = sjis; }

// Right-aligned on the bottom row, right of the banner, where the chart has nothing.
void add_autoplay_word(uint8_t out[SCREEN_H][SCREEN_W]) {
  if (!autoplay_word || !graphics_is_open) return;
  retry_glyphs_apart();
  const size_t n = std::strlen(autoplay_word);
  int col = TEXT_COLS - 1 - int(n), y = (TEXT_ROWS - 1) * CELL_H;
  if (col < 0) return;
  for (size_t i = 0; i < n; i++, col++) {
    uint8_t ch = static_cast<uint8_t>(autoplay_word[i]);
    if (sjis_lead(ch) && i + 1 < n) {
      if (const uint8_t *g = glyph_double(ch, static_cast<uint8_t>(autoplay_word[i + 1])))
        put_glyph_rows(out, col * CELL_W, y, g, 2);
      i++, col++;
    } else if (const uint8_t *g = glyph_single(ch)) {
      put_glyph_rows(out, col * CELL_W, y, g, 1);
    }
  }
}

// With graphics closed only the text screen shows, on black.
void compose_screen(uint8_t out[SCREEN_H][SCREEN_W]) {
  retry_glyphs_apart();
  if (graphics_is_open)
    std::memcpy(out, gfx_plane, sizeof gfx_plane);
  else
    std::memset(out, 0, sizeof gfx_plane);
  for (int row = 0; row < TEXT_ROWS; row++) {
    for (int col = 0; col < TEXT_COLS; col++) {
      uint8_t ch = text_cells[row][col];
      if (text_kinds[row][col] == CELL_LEAD && col + 1 < TEXT_COLS) {
        if (const uint8_t *g = glyph_double(ch, text_cells[row][col + 1]))
          put_glyph_rows(out, col * CELL_W, row * CELL_H, g, 2);
        col++;
        continue;
      }
      if (ch == ' ' || text_kinds[row][col] != CELL_SINGLE) continue;
      if (const uint8_t *g = glyph_single(ch)) put_glyph_rows(out, col * CELL_W, row * CELL_H, g, 1);
    }
  }
}
