// The keys' screen: the lines the game gives, in a box over the screen, until a key; then both
// planes and the console exactly as they were, so the next pass of the game finds the screen
// it left.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console.h"
#include "key_help.h"
#include "planes.h"
#include "sjis.h"

static key_help_lines help_lines;

void set_key_help(key_help_lines lines) { help_lines = lines; }

bool key_help_given() { return help_lines != nullptr && graphics_is_open; }

namespace {

constexpr int MAX_ROWS = TEXT_ROWS - 4, MAX_COLS = TEXT_COLS - 8;
constexpr uint8_t BOX = 0, EDGE = 7; // black, and the light grey of the game's frames

struct saved_screen {
  std::vector<uint8_t> gfx, cells, kinds;
  console_state console;
};

saved_screen save_screen() {
  saved_screen s;
  s.gfx.assign(&gfx_plane[0][0], &gfx_plane[0][0] + sizeof gfx_plane);
  s.cells.assign(&text_cells[0][0], &text_cells[0][0] + sizeof text_cells);
  s.kinds.assign(&text_kinds[0][0], &text_kinds[0][0] + sizeof text_kinds);
  s.console = console_save();
  return s;
}

void restore_screen(const saved_screen &s) {
  plane_written();
  std::memcpy(gfx_plane, s.gfx.data(), sizeof gfx_plane);
  std::memcpy(text_cells, s.cells.data(), sizeof text_cells);
  std::memcpy(text_kinds, s.kinds.data(), sizeof text_kinds);
  console_restore(s.console);
}

// A line cut to the columns there are, never between the two halves of a character.
std::string fitted(const std::string &line) {
  size_t n = 0;
  while (n < line.size()) {
    size_t w = sjis_lead(static_cast<uint8_t>(line[n])) && n + 1 < line.size() ? 2 : 1;
    if (n + w > size_t(MAX_COLS)) break;
    n += w;
  }
  return line.substr(0, n);
}

void blank_cell(int row, int col) {
  text_cells[row][col] = ' ';
  text_kinds[row][col] = CELL_SINGLE;
}

// The box: blank cells on black, a frame inside its edge, the lines from its second row on.
void draw_box(const std::vector<std::string> &lines) {
  int rows = int(lines.size()), cols = 0;
  for (const std::string &l : lines) cols = std::max(cols, int(l.size()));
  int top = (TEXT_ROWS - rows - 2) / 2, left = (TEXT_COLS - cols - 4) / 2; // cells of the box
  int bottom = top + rows + 1, right = left + cols + 3;
  const int fx0 = left * CELL_W + 3, fx1 = (right + 1) * CELL_W - 4;
  const int fy0 = top * CELL_H + 7, fy1 = (bottom + 1) * CELL_H - 8;
  plane_written();
  for (int y = top * CELL_H; y < (bottom + 1) * CELL_H; y++)
    for (int x = left * CELL_W; x < (right + 1) * CELL_W; x++) {
      bool across = (y == fy0 || y == fy1) && x >= fx0 && x <= fx1;
      bool down = (x == fx0 || x == fx1) && y >= fy0 && y <= fy1;
      gfx_plane[y][x] = across || down ? EDGE : BOX;
    }
  for (int r = top; r <= bottom; r++) {
    // a character cut by the box's side goes with it
    if (text_kinds[r][left] == CELL_TRAIL && left > 0) blank_cell(r, left - 1);
    if (text_kinds[r][right] == CELL_LEAD && right + 1 < TEXT_COLS) blank_cell(r, right + 1);
    for (int c = left; c <= right; c++) blank_cell(r, c);
  }
  for (int i = 0; i < rows; i++) {
    const std::string &l = lines[size_t(i)];
    int r = top + 1 + i, c = left + 2;
    for (size_t k = 0; k < l.size(); k++, c++) {
      text_cells[r][c] = static_cast<uint8_t>(l[k]);
      bool lead = sjis_lead(static_cast<uint8_t>(l[k])) && k + 1 < l.size();
      text_kinds[r][c] = lead ? CELL_LEAD : CELL_SINGLE;
      if (lead) {
        text_cells[r][++c] = static_cast<uint8_t>(l[++k]);
        text_kinds[r][c] = CELL_TRAIL;
      }
    }
  }
}

} // namespace

void show_key_help(uint16_t (*read_closing_key)()) {
  std::vector<std::string> lines;
  for (const std::string &l : help_lines()) {
    if (int(lines.size()) == MAX_ROWS) break;
    lines.push_back(fitted(l));
  }
  saved_screen before = save_screen();
  draw_box(lines);
  read_closing_key();
  restore_screen(before);
}
