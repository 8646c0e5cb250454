// The text console: Shift-JIS bytes onto the text plane, and while graphics is closed onto
// standard output as UTF-8 as well: the text screen goes on showing what the terminal gets,
// as the original machine's did after its graphics went off.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console.h"
#include "planes.h"
#include "sjis.h"

// cursor, 0-based; col == TEXT_COLS means "after column 80": the next character wraps
static int cur_row, cur_col;

// escape sequence being read, kept across calls
enum esc_state { ESC_NONE, ESC_SEEN, ESC_CSI };
static esc_state esc;
static std::string esc_params;
static int pending_lead = -1; // first byte of a double-byte character

void console_reset() {
  cur_row = cur_col = 0;
  esc = ESC_NONE;
  esc_params.clear();
  pending_lead = -1;
}

console_state console_save() { return {cur_row, cur_col, int(esc), esc_params, pending_lead}; }

void console_restore(const console_state &s) {
  cur_row = s.row;
  cur_col = s.col;
  esc = static_cast<esc_state>(s.esc);
  esc_params = s.esc_params;
  pending_lead = s.pending_lead;
}

// The rows the console has written to since this was last set to 0 (scrolling and a clear:
// every row), for the kept writes.
static uint32_t rows_written;
constexpr uint32_t EVERY_ROW = (1u << TEXT_ROWS) - 1;

static void scroll_up() {
  rows_written = EVERY_ROW;
  std::memmove(text_cells[0], text_cells[1], sizeof text_cells[0] * (TEXT_ROWS - 1));
  std::memmove(text_kinds[0], text_kinds[1], sizeof text_kinds[0] * (TEXT_ROWS - 1));
  std::memset(text_cells[TEXT_ROWS - 1], ' ', TEXT_COLS);
  std::memset(text_kinds[TEXT_ROWS - 1], CELL_SINGLE, TEXT_COLS);
}

static void new_line() {
  cur_col = 0;
  if (++cur_row >= TEXT_ROWS) {
    scroll_up();
    cur_row = TEXT_ROWS - 1;
  }
}

// A cell about to be overwritten takes the other half of its double-byte character with it.
static void break_pair(int row, int col) {
  rows_written |= 1u << row;
  if (text_kinds[row][col] == CELL_LEAD && col + 1 < TEXT_COLS) {
    text_cells[row][col + 1] = ' ';
    text_kinds[row][col + 1] = CELL_SINGLE;
  } else if (text_kinds[row][col] == CELL_TRAIL && col > 0) {
    text_cells[row][col - 1] = ' ';
    text_kinds[row][col - 1] = CELL_SINGLE;
  }
  text_kinds[row][col] = CELL_SINGLE;
}

static void put_cells(uint8_t a, int b) {
  int width = b < 0 ? 1 : 2;
  if (cur_col + width > TEXT_COLS) new_line();
  break_pair(cur_row, cur_col);
  text_cells[cur_row][cur_col] = a;
  if (width == 2) {
    break_pair(cur_row, cur_col + 1);
    text_kinds[cur_row][cur_col] = CELL_LEAD;
    text_cells[cur_row][cur_col + 1] = static_cast<uint8_t>(b);
    text_kinds[cur_row][cur_col + 1] = CELL_TRAIL;
  }
  cur_col += width;
}

static int param_at(const std::string &p, int which) {
  int n = 0, idx = 0;
  bool any = false;
  for (char c : p) {
    if (c == ';') {
      if (idx == which) break;
      idx++;
      n = 0;
      any = false;
      continue;
    }
    if (idx == which && c >= '0' && c <= '9' && n < 1000) {
      n = n * 10 + (c - '0');
      any = true;
    }
  }
  return idx == which && any ? n : 1;
}

static void csi_final(char final) {
  if (final == 'J' && esc_params == "2") {
    rows_written = EVERY_ROW;
    clear_text_plane();
    cur_row = cur_col = 0;
  } else if (final == 'H' || final == 'f') {
    int r = param_at(esc_params, 0), c = param_at(esc_params, 1);
    cur_row = (r < 1 ? 1 : r > TEXT_ROWS ? TEXT_ROWS : r) - 1;
    cur_col = (c < 1 ? 1 : c > TEXT_COLS ? TEXT_COLS : c) - 1;
  }
  // anything else is not a sequence of this console: nothing happens
}

// sound: BEL beeps; false when standard output has beeped for the same byte.
static void plane_byte(uint8_t b, bool sound) {
  if (esc == ESC_SEEN) {
    esc = b == '[' ? ESC_CSI : ESC_NONE;
    esc_params.clear();
    return;
  }
  if (esc == ESC_CSI) {
    if (b >= 0x40 && b <= 0x7E) {
      esc = ESC_NONE;
      csi_final(static_cast<char>(b));
    } else if (esc_params.size() < 16) {
      esc_params += static_cast<char>(b);
    }
    return;
  }
  if (pending_lead >= 0) {
    int lead = pending_lead;
    pending_lead = -1;
    if (sjis_trail(b)) {
      put_cells(static_cast<uint8_t>(lead), b);
      return;
    }
    // a lead byte without its second half shows nothing
  }
  if (b == 0x1B) {
    esc = ESC_SEEN;
  } else if (b == '\n') {
    new_line();
  } else if (b == 0x07) {
    if (sound) beep();
  } else if (sjis_lead(b)) {
    pending_lead = b;
  } else if (b >= 0x20 && b != 0x7F && b != 0x80 && b != 0xA0 && b < 0xFD) {
    put_cells(b, -1);
  }
}

// Standard output gets UTF-8; a double-byte character split over two writes is held back.
static std::string stdout_lead;

static void stdout_bytes(const char *bytes, size_t n) {
  std::string s = stdout_lead;
  stdout_lead.clear();
  s.append(bytes, n);
  // hold back a final lone lead byte (an odd run of lead bytes at the end)
  size_t i = 0, keep = s.size();
  while (i < s.size()) {
    uint8_t b = static_cast<uint8_t>(s[i]);
    if (sjis_lead(b)) {
      if (i + 1 == s.size()) {
        keep = i;
        break;
      }
      i += 2;
    } else {
      i++;
    }
  }
  stdout_lead = s.substr(keep);
  s.resize(keep);
  std::string out;
  size_t start = 0;
  for (size_t j = 0; j <= s.size(); j++) { // BEL beeps; the rest goes out converted
    if (j == s.size() || s[j] == '\a') {
      out += sjis_to_utf8(s.substr(start, j - start));
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
      if (j < s.size()) {
        std::fflush(stdout);
        beep();
      }
      start = j + 1;
    } else if (sjis_lead(static_cast<uint8_t>(s[j])) && j + 1 < s.size()) {
      j++;
    }
  }
  std::fflush(stdout);
}

// sound: a BEL beeps (false when standard output has beeped for it already).
static void plane_bytes(const char *bytes, size_t n, bool sound) {
  for (size_t i = 0; i < n;) {
    uint8_t b = static_cast<uint8_t>(bytes[i]);
    // A run of plain ASCII characters within the row goes straight onto the plane, each as
    // plane_byte would put it (the status line is mostly blanks and figures).
    if (esc == ESC_NONE && pending_lead < 0 && b >= 0x20 && b < 0x7F && cur_col < TEXT_COLS) {
      uint8_t *cells = text_cells[cur_row];
      rows_written |= 1u << cur_row;
      do {
        break_pair(cur_row, cur_col);
        cells[cur_col++] = b;
        if (++i == n) break;
        b = static_cast<uint8_t>(bytes[i]);
      } while (b >= 0x20 && b < 0x7F && cur_col < TEXT_COLS);
      continue;
    }
    plane_byte(b, sound);
    i++;
  }
}

void console_write(const char *bytes, size_t n) {
  if (!bytes) return;
  bool open = graphics_is_open;
  if (!open) stdout_bytes(bytes, n); // the text screen goes on too, silent: stdout beeps already
  plane_bytes(bytes, n, open);
}

namespace {
// The last texts console_write_kept wrote (one a slot): the console as each found it and left
// it, and the rows it wrote to, as it found them and as it left them. A write to more rows
// is not kept.
constexpr int KEPT_ROWS = 2, KEPT_SLOTS = 2;
struct kept_write {
  bool valid;
  std::string text;
  int row, col, lead;
  int after_row, after_col;
  int rows, row_of[KEPT_ROWS];
  uint8_t cells[KEPT_ROWS][TEXT_COLS], kinds[KEPT_ROWS][TEXT_COLS];
  uint8_t after_cells[KEPT_ROWS][TEXT_COLS], after_kinds[KEPT_ROWS][TEXT_COLS];
};
kept_write kept[KEPT_SLOTS];
int next_slot;
// the text screen before a write that may be kept
uint8_t cells_before[TEXT_ROWS][TEXT_COLS], kinds_before[TEXT_ROWS][TEXT_COLS];

// A row of the text screen against a kept one: a call to memcmp costs more than the row.
bool same_row(const uint8_t *a, const uint8_t *b) {
  static_assert(TEXT_COLS % 8 == 0);
  uint64_t differ = 0;
  for (int i = 0; i < TEXT_COLS; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8), std::memcpy(&y, b + i, 8);
    differ |= x ^ y;
  }
  return differ == 0;
}

// Whether the console stands as it did when the slot's text was written and kept.
bool kept_found_so(const kept_write &k) {
  if (esc != ESC_NONE || cur_row != k.row || cur_col != k.col || pending_lead != k.lead) return false;
  for (int i = 0; i < k.rows; i++)
    if (!same_row(text_cells[k.row_of[i]], k.cells[i]) || !same_row(text_kinds[k.row_of[i]], k.kinds[i]))
      return false;
  return true;
}
} // namespace

void console_write_kept(const char *bytes, size_t n) {
  kept_write *same = nullptr; // the slot of the same text: no two valid slots hold one text
  for (kept_write &k : kept)
    if (k.valid && k.text.size() == n && std::memcmp(k.text.data(), bytes, n) == 0) {
      same = &k;
      break;
    }
  // A kept text has no beep: it was written with the graphics open, as the text screen's own
  // write, the same every time.
  if (same && graphics_is_open && kept_found_so(*same)) {
    // What the write does to its rows depends on them alone (a double-byte character it
    // breaks lies in the row it writes to), and it leaves the others alone.
    for (int i = 0; i < same->rows; i++) {
      std::memcpy(text_cells[same->row_of[i]], same->after_cells[i], TEXT_COLS);
      std::memcpy(text_kinds[same->row_of[i]], same->after_kinds[i], TEXT_COLS);
    }
    cur_row = same->after_row, cur_col = same->after_col, pending_lead = -1;
    return;
  }
  // Only the text screen's own write, without a beep, is the same every time.
  bool same_every_time = graphics_is_open && std::memchr(bytes, 0x07, n) == nullptr;
  if (same) same->valid = false;
  bool start_known = same_every_time && esc == ESC_NONE;
  int row = cur_row, col = cur_col, lead = pending_lead;
  if (start_known) {
    std::memcpy(cells_before, text_cells, sizeof text_cells);
    std::memcpy(kinds_before, text_kinds, sizeof text_kinds);
  }
  rows_written = 0;
  console_write(bytes, n);
  // a write that ends inside an escape or a character is not kept
  if (!start_known || esc != ESC_NONE || pending_lead >= 0) return;
  int count = 0;
  for (int r = 0; r < TEXT_ROWS; r++) count += rows_written >> r & 1;
  if (count > KEPT_ROWS) return;
  if (!same) { // the slot written to longest ago
    same = &kept[next_slot];
    next_slot = (next_slot + 1) % KEPT_SLOTS;
  }
  kept_write &k = *same;
  k.rows = 0;
  for (int r = 0; r < TEXT_ROWS; r++) {
    if (!(rows_written >> r & 1)) continue;
    std::memcpy(k.cells[k.rows], cells_before[r], TEXT_COLS);
    std::memcpy(k.kinds[k.rows], kinds_before[r], TEXT_COLS);
    std::memcpy(k.after_cells[k.rows], text_cells[r], TEXT_COLS);
    std::memcpy(k.after_kinds[k.rows], text_kinds[r], TEXT_COLS);
    k.row_of[k.rows++] = r;
  }
  k.text.assign(bytes, n);
  k.row = row, k.col = col, k.lead = lead;
  k.after_row = cur_row, k.after_col = cur_col;
  k.valid = true;
}

void screen_write(const char *text) {
  if (text) plane_bytes(text, std::strlen(text), true);
}

void console_printf(const char *fmt, ...) {
  char small[512];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(small, sizeof small, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof small) {
    console_write(small, static_cast<size_t>(n));
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  va_start(ap, fmt);
  std::vsnprintf(big.data(), big.size(), fmt, ap);
  va_end(ap);
  console_write(big.data(), static_cast<size_t>(n));
}

// Moves the cursor back over `cells` cells, blanking them (read_line's Backspace).
void console_backspace(int cells) {
  if (!graphics_is_open) {
    for (int i = 0; i < cells; i++) std::fputs("\b \b", stdout);
    std::fflush(stdout);
  }
  for (int i = 0; i < cells; i++) {
    if (cur_col == 0) {
      if (cur_row == 0) return;
      cur_row--;
      cur_col = TEXT_COLS;
    }
    cur_col--;
    break_pair(cur_row, cur_col);
    text_cells[cur_row][cur_col] = ' ';
  }
}

void fatal_exit(const char *message, int code, const char *note) {
  const char *m = message ? message : "";
  bool on_plane = graphics_is_open;
  console_write(m, std::strlen(m));
  if (on_plane) {
    closegraph();
    console_write(m, std::strlen(m));
  }
  std::fflush(stdout);
  if (note) std::fputs(note, stderr);
  std::exit(code);
}

void fatal_printf(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list again;
  va_copy(again, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string msg(n > 0 ? static_cast<size_t>(n) + 1 : 1, '\0');
  std::vsnprintf(msg.data(), msg.size(), fmt, again);
  va_end(again);
  fatal_exit(msg.c_str());
}
