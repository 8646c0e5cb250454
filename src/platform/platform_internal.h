// Inside the platform layer: the two planes, the backend seam and the shared bits of the
// console and the keyboard. Nothing outside src/platform includes this.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

// ---- the planes ----------------------------------------------------------------------------

constexpr int CELL_W = 8;
constexpr int CELL_H = 16;

enum cell_kind : uint8_t { CELL_SINGLE, CELL_LEAD, CELL_TRAIL };

extern uint8_t gfx_plane[SCREEN_H][SCREEN_W];    // colour numbers
extern uint8_t text_cells[TEXT_ROWS][TEXT_COLS]; // Shift-JIS bytes, blank is ' '
extern uint8_t text_kinds[TEXT_ROWS][TEXT_COLS]; // which half of a double-byte character
extern bool graphics_is_open;

struct palette_rgb {
  uint8_t r, g, b;
};
extern const palette_rgb PALETTE[16]; // 0..255 per channel (0..15 x 17)

void clear_text_plane();
void compose_screen(uint8_t out[SCREEN_H][SCREEN_W]); // graphics with the text glyphs in white

bool sjis_lead(uint8_t b);
bool sjis_trail(uint8_t b);

// glyphs of the text plane (generated from Unifont at build time)
const uint8_t *glyph_single(uint8_t code);                // 16 rows of 8 pixels, bit 7 leftmost; null: none
const uint8_t *glyph_double(uint8_t lead, uint8_t trail); // 16 rows of 2 bytes; null: none

// drawing reset done by graphics_start
void reset_drawing_state();

// Where drawing may paint: the screen, or while a pass is kept to boxes, the box being drawn.
struct paint_box {
  int left, top, right, bottom; // screen pixels, both edges included
  bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
constexpr paint_box SCREEN_BOX{0, 0, SCREEN_W - 1, SCREEN_H - 1};
extern paint_box paint_area;
// One drawing operation that paints at most the screen pixels of extent: draw(what) once, or
// once in each box of the pass that extent meets (paint_area set to it); one outside a pass
// counts as a change of the screen.
void in_each_box(const paint_box &extent, void (*draw)(const void *), const void *what);

// Bresenham from the first point to the second, both ends included: plot(x, y, i) for the
// i-th point from the first.
template <typename Plot>
void bresenham(int x1, int y1, int x2, int y2, Plot plot) {
  int dx = x2 > x1 ? x2 - x1 : x1 - x2, dy = y2 > y1 ? y1 - y2 : y2 - y1;
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (unsigned i = 0;; i++) {
    plot(x1, y1, i);
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

// A line in screen pixels: pattern bit i (from bit 0, over again every 16 pixels) decides the
// i-th pixel from the first, whether or not it falls on the screen; only the screen is drawn.
// plot_line_abs is the plain point-by-point drawing; line_abs gives the same pixels, writing
// rows and columns directly.
void plot_line_abs(int x1, int y1, int x2, int y2, uint8_t color, uint16_t pattern);
void line_abs(int x1, int y1, int x2, int y2, uint8_t color, uint16_t pattern);

// w > 0 pixels of one colour from p on, written in place: the bars of the chart are a few
// pixels wide, too few to pay for a call per row.
inline void fill_run(uint8_t *p, int w, uint8_t color) {
  uint64_t v8 = 0x0101010101010101ull * color;
  if (w >= 8) {
    uint8_t *last = p + w - 8;
    for (; p < last; p += 8) std::memcpy(p, &v8, 8);
    std::memcpy(last, &v8, 8);
  } else if (w >= 4) {
    uint32_t v4 = static_cast<uint32_t>(v8);
    std::memcpy(p, &v4, 4);
    std::memcpy(p + w - 4, &v4, 4);
  } else {
    p[0] = p[w - 1] = p[w / 2] = color;
  }
}

// rows x w pixels of one colour from p on, row after row of the screen; the width's case is
// chosen once for all the rows.
inline void fill_rows(uint8_t *p, int w, int rows, uint8_t color) {
  if (w >= 4 && w <= 8) { // candles and volume bars up to width 8
    uint32_t v4 = 0x01010101u * color;
    for (int y = 1;; y++) {
      std::memcpy(p, &v4, 4);
      std::memcpy(p + w - 4, &v4, 4);
      if (y == rows) break; // no step past the last row
      p += SCREEN_W;
    }
    return;
  }
  for (int y = 1;; y++) {
    fill_run(p, w, color);
    if (y == rows) break;
    p += SCREEN_W;
  }
}

// The text the plain way, stroke by stroke, with its top-left corner at screen (ox, oy), inside
// the paint area; outtextxy gives the same pixels from glyphs and texts kept once drawn.
void stroke_text(int ox, int oy, const char *text, int size, uint8_t color);

// for the stroked font: the text size of settextstyle, and where and in which colour text goes
extern int text_size_now;
void text_origin(int x, int y, int *sx, int *sy, uint8_t *color);

// ---- screenshots (png.cpp) -----------------------------------------------------------------

uint32_t crc32_update(uint32_t crc, const uint8_t *p, size_t n);     // start with 0
uint32_t adler32_update(uint32_t adler, const uint8_t *p, size_t n); // start with 1
std::vector<uint8_t> zlib_compress(const uint8_t *p, size_t n);      // a zlib stream, one fixed-code block
// A PNG of colour numbers 0..15, one byte a pixel row after row, with the first colours of palette.
std::vector<uint8_t> png_paletted_4bit(const uint8_t *pixels, int width, int height,
                                       const palette_rgb *palette, int colours);

// ---- console -------------------------------------------------------------------------------

void console_reset();              // cursor home, no half-read sequence
void console_backspace(int cells); // read_line's echo of a deleted character

void clock_unset();     // the real clock again (tests)
int64_t freeze_clock(); // the clock stays at its first reading

// ---- the backend seam ----------------------------------------------------------------------

// What differs between the backends. The planes, the console and the key scripts are shared;
// a backend only shows the screen, delivers keys and sounds the beep. A new backend is one
// file that implements this and a function that returns it (declared in platform.h).
struct backend {
  virtual ~backend() = default;
  virtual bool open(const char *title, std::string *err) = 0; // graphics_start: a screen still
                                                              // up after closegraph is used again
  virtual void close() = 0; // closegraph: the screen stays up and shows the text screen
  virtual void shut() = 0;  // screen_done: the screen goes
  // Shows the screen and blocks for a key; KEY_ESC on quit. command: the game asks for its next
  // command (read_key), not for the key of a notice or a line (read_char, read_line).
  virtual uint16_t wait_key(bool command) = 0;
  virtual void show() = 0;    // before each key of a key script: show the screen now (a window paces)
  virtual void present() = 0; // show the screen now, no pace (a script waiting on a pipe, a viewer)
  virtual void sound_beep() = 0;
  virtual void keep(const char *) {} // keep_file: only the page has anything to do
};

backend *current_backend(); // the chosen one; memory only when none was chosen

// ---- the window ----------------------------------------------------------------------------

// The window's key map: an SDL key and its modifiers as the game's key code; 0 for a key the
// game does not have (backend_window.cpp).
uint16_t window_key_code(int sdl_sym, int sdl_mod);

// --scale and --pace as set_window_options got them (backend.cpp): the whole scale the window
// opens at (0: the largest that fits the desktop) and the milliseconds of the pace (-1: not
// given, each use has its default).
extern int window_scale;
extern int window_pace_ms;

// The picture's place in an output of out_w x out_h pixels: as large as fits, the shape of the
// screen kept, centred (window_fit.cpp). At a whole scale every screen pixel is scale x scale.
struct picture_rect {
  int x, y, w, h;
};
picture_rect fit_picture(int out_w, int out_h);
int opening_scale(int usable_w, int usable_h); // the largest whole scale whose picture fits, at least 1

extern volatile int quit_requested;         // QUIT_NONE, QUIT_WINDOW or QUIT_SIGNAL
extern volatile sig_atomic_t signals_heard; // SIGINT and SIGTERM since the start (TYPE stops at one)
