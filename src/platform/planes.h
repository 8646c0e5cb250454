// Inside the platform: the two planes the screen is made of. The graphics plane holds colour
// numbers; the text plane holds Shift-JIS bytes cell by cell, shown over it in white.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr int CELL_W = 8;
constexpr int CELL_H = 16;

enum cell_kind : uint8_t { CELL_SINGLE, CELL_LEAD, CELL_TRAIL };

extern uint8_t gfx_plane[SCREEN_H][SCREEN_W];    // colour numbers
extern uint8_t text_cells[TEXT_ROWS][TEXT_COLS]; // Shift-JIS bytes, blank is ' '
extern uint8_t text_kinds[TEXT_ROWS][TEXT_COLS]; // which half of a double-byte character
extern bool graphics_is_open;

void clear_text_plane();
// The graphics plane's pages had in one call, once: the chart writes nearly every one of them,
// and a call costs less than a fault a page.
void plane_pages_at_hand();
// Every write to gfx_plane outside the drawing calls says so, or a cleardevice may leave it.
void plane_written();

// glyphs of the text plane (generated from Unifont at build time)
const uint8_t *glyph_single(uint8_t code);                // 16 rows of 8 pixels, bit 7 leftmost; null: none
const uint8_t *glyph_double(uint8_t lead, uint8_t trail); // 16 rows of 2 bytes; null: none
// In the page a glyph apart from the program that could not be fetched is tried again at the
// next screen, not at each cell of this one.
void retry_glyphs_apart();
