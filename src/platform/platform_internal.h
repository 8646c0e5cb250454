// Inside the platform layer: the two planes, the backend seam and the shared bits of the
// console and the keyboard. Nothing outside src/platform includes this.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>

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
void plot_line_abs(int x1, int y1, int x2, int y2, uint8_t color, uint16_t pattern);

// for the stroked font: the text size of settextstyle, and where and in which colour text goes
extern int text_size_now;
void text_origin(int x, int y, int *sx, int *sy, uint8_t *color);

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
  virtual bool open(const char *title, std::string *err) = 0; // graphics_start
  virtual void close() = 0;                                   // closegraph
  virtual uint16_t wait_key() = 0;                            // shows the screen, blocks; KEY_ESC on quit
  virtual void show() = 0;                                    // show the screen now (key script runs)
  virtual void sound_beep() = 0;
};

backend *current_backend(); // the chosen one; memory only when none was chosen

// The window's key map: an SDL key and its modifiers as the game's key code; 0 for a key the
// game does not have (backend_window.cpp).
uint16_t window_key_code(int sdl_sym, int sdl_mod);

extern volatile int quit_requested;         // window closed or signal
extern volatile sig_atomic_t signals_heard; // SIGINT and SIGTERM since the start (TYPE stops at one)
