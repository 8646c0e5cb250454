// outtextxy: Hershey simplex strokes, scaled so that at size 4 a capital stands 7 pixels
// (21 font units / 3) and a digit advances 6 pixels; size 5 is 5/4 of size 4.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "drawing.h"
#include "hershey_font.h"
#include "planes.h"
#include "stroked_glyph.h"

using stroked::glyph_dots;
using stroked::glyph_pieces;
using stroked::place_of;
using stroked::x_px;
using stroked::y_px;

static const hershey_glyph &glyph_of(unsigned char c) {
  if (c < 0x20 || c > 0x7E) c = '?'; // the font holds ASCII only
  return HERSHEY_GLYPHS[c - 0x20];
}

// Calls each(g, place) for the glyphs of text from the left; the rest of a text that runs off
// the right of the screen is not looked at.
template <typename Each>
static void each_glyph(int ox, const char *text, int size, Each each) {
  int pen = 0;
  for (const char *p = text; *p; p++) {
    const hershey_glyph &g = glyph_of(static_cast<unsigned char>(*p));
    if (ox + x_px(place_of(pen, size)) >= SCREEN_W) break;
    each(g, place_of(pen, size));
    pen += g.right - g.left;
  }
}

void stroke_text(int ox, int oy, const char *text, int size, uint8_t color) {
  each_glyph(ox, text, size, [&](const hershey_glyph &g, int place) {
    glyph_pieces(g, place, size, [&](int x1, int y1, int x2, int y2) {
      plot_line_abs(ox + x1, oy + y1, ox + x2, oy + y2, color, 0xFFFF);
    });
  });
}

namespace {

// The glyphs of one size at each of its phases: the build's for the chart's sizes, made when
// first asked for at the others.
struct size_table {
  int phases = 0;
  uint8_t phase_of[120] = {}; // place mod 120 to its phase number
  const glyph_dots *built = nullptr;
  std::unique_ptr<glyph_dots[]> made;
  std::vector<int16_t> made_offsets;
  const glyph_dots *glyphs = nullptr; // built or made
  const int16_t *offsets = nullptr;   // BUILT_GLYPH_OFFSETS or made_offsets
  // Each byte's glyph (its first phase in glyphs) and its advance at this size, in whole
  // pixels and 120ths: a text not kept is walked a glyph at a time without a division.
  struct char_step {
    uint16_t first;
    uint8_t glyph, whole, part;
  };
  char_step steps[256] = {};
};

constexpr int MAX_SIZE = 10;     // settextstyle keeps the size to 1 .. 10
size_table tables[MAX_SIZE + 1]; // set up when a size first writes text

size_table &table_of(int size) {
  size_table &t = tables[size];
  if (!t.glyphs) {
    int step = stroked::phase_step(size);
    t.phases = 120 / step;
    for (int r = 0; r < 120; r++) t.phase_of[r] = uint8_t(r / step);
    for (int c = 0; c < 256; c++) {
      const hershey_glyph &g = glyph_of(static_cast<unsigned char>(c));
      auto index = static_cast<int>(&g - HERSHEY_GLYPHS);
      int advance = place_of(g.right - g.left, size);
      t.steps[c] = size_table::char_step{uint16_t(index * t.phases), uint8_t(index), uint8_t(advance / 120),
                                         uint8_t(advance % 120)};
    }
    for (const stroked::built_size &b : stroked::BUILT_GLYPH_SIZES)
      if (b.size == size) t.built = b.glyphs;
    if (t.built) {
      t.glyphs = t.built, t.offsets = stroked::BUILT_GLYPH_OFFSETS;
    } else {
      t.made.reset(new glyph_dots[95 * t.phases]);
      t.glyphs = t.made.get(), t.offsets = t.made_offsets.data();
    }
  }
  return t;
}

void make_glyph(size_table &t, glyph_dots &k, const hershey_glyph &g, int size, int phase);

// The glyph at a place of 0 or more (the lookup stays inline: a label's glyphs are looked up
// on every step).
inline const glyph_dots &glyph_at_place(size_table &t, const hershey_glyph &g, int size, int place) {
  int phase = place % 120;
  const glyph_dots &k = t.glyphs[(&g - HERSHEY_GLYPHS) * t.phases + t.phase_of[phase]];
  if (!k.made) make_glyph(t, t.made[&k - t.glyphs], g, size, phase);
  return k;
}

[[gnu::noinline]] void make_glyph(size_table &t, glyph_dots &k, const hershey_glyph &g, int size, int phase) {
  k = stroked::make_glyph_dots(g, size, phase, t.made_offsets);
  t.offsets = t.made_offsets.data();
}

// The pixels at the offsets from at. The colour and the ends are held apart from the plane:
// a byte written there could be any of them for all the compiler knows, and read again.
// The last four are written as one group that may overlap the one before it (a pixel painted
// twice the same): a glyph's count of dots, different from glyph to glyph, decides no loop of
// 1 .. 3 more.
template <typename Offset>
void put_offsets(uint8_t *at, const Offset *o, size_t count, uint8_t color) {
  const Offset *end = o + count;
  if (count < 4) {
    for (; o != end; o++) at[*o] = color;
    return;
  }
  for (; end - o > 4; o += 4) {
    int32_t a = o[0], b = o[1], c = o[2], d = o[3];
    at[a] = color, at[b] = color, at[c] = color, at[d] = color;
  }
  int32_t a = end[-4], b = end[-3], c = end[-2], d = end[-1];
  at[a] = color, at[b] = color, at[c] = color, at[d] = color;
}

// The glyph's pixels shifted by (gx, oy), inside the paint area; one across its edges is cut there.
void put_dots(const glyph_dots &k, const int16_t *offsets, int gx, int oy, uint8_t color) {
  const paint_box &pa = paint_area;
  const paint_box at{gx + k.left, oy + k.top, gx + k.right, oy + k.bottom};
  if (k.count == 0 || !pa.meets(at)) return; // wholly outside
  const int16_t *o = offsets + k.first;
  if (pa.holds(at)) {
    put_offsets(&gfx_plane[0][0] + oy * SCREEN_W + gx, o, k.count, color);
    return;
  }
  for (int i = 0; i < k.count; i++) {
    int x = gx + stroked::dot_dx(o[i]), y = oy + stroked::dot_dy(o[i]);
    if (pa.holds(x, y)) gfx_plane[y][x] = color;
  }
}

// A text drawn once at one size: the offsets of its pixels in the screen's rows from its
// top-left corner, and their box. The chart writes the same texts pass after pass (the banner,
// the layer line, the labels), so the last ones are kept: four to a slot of the table, the
// one longest unused giving way. Every member starts as zero bytes: the table needs no
// constructor at the start, and its pages are touched only where a text is kept (a slot of
// size 0 holds none). Nor has it a destructor: the buffers go with the process, and the exit
// does not walk the table's pages.
struct kept_text {
  char *text;
  uint32_t length, text_room;
  uint64_t hash; // of the text and the size: most texts of a slot differ in it
  int size;
  uint32_t used;
  bool stroked;
  int left, top, right, bottom;
  int32_t *offsets;
  uint32_t count, offsets_room;
};
static_assert(std::is_trivially_destructible_v<kept_text>);

// Room for want items of a buffer that holds room; false without the memory.
template <typename T>
bool room_for(T *&buffer, uint32_t &room, size_t want) {
  if (want <= room) return true;
  size_t grown = std::max<size_t>(want, size_t(room) * 2);
  if (grown > UINT32_MAX / sizeof(T)) return false;
  void *p = std::realloc(buffer, grown * sizeof(T));
  if (p == nullptr) return false;
  buffer = static_cast<T *>(p);
  room = static_cast<uint32_t>(grown);
  return true;
}

constexpr size_t TEXT_SLOTS = 64, TEXT_WAYS = 4;
kept_text kept_texts[TEXT_SLOTS][TEXT_WAYS];
uint32_t text_clock;

// each(kg, place) for every glyph of the text at its place, the ones right of the screen too,
// until each gives false; false when a glyph is stroked (each is not called for it) or each
// gave false.
template <typename Each>
bool each_glyph_dots(size_table &t, const char *text, int size, Each each) {
  int pen = 0;
  for (const char *p = text; *p; p++) {
    const hershey_glyph &g = glyph_of(static_cast<unsigned char>(*p));
    int place = place_of(pen, size);
    pen += g.right - g.left;
    if (place < 0) return false;
    const glyph_dots &kg = glyph_at_place(t, g, size, place);
    if (kg.stroked || !each(kg, place)) return false;
  }
  return true;
}

// Every glyph of the text: the ones right of the screen have no pixel on it. False without the
// memory to keep it: the slot is left empty.
bool make_text(kept_text &k, const char *text, size_t length, int size) {
  k.size = 0, k.length = 0, k.count = 0;
  if (!room_for(k.text, k.text_room, length + 1)) return false;
  std::memcpy(k.text, text, length);
  k.length = static_cast<uint32_t>(length);
  k.stroked = false;
  k.left = k.top = 0, k.right = k.bottom = -1;
  size_table &t = table_of(size);
  bool no_room = false;
  bool dots = each_glyph_dots(t, text, size, [&](const glyph_dots &kg, int place) {
    if (kg.count == 0) return true;
    int gx = place / 120;
    if (k.right < k.left)
      k.left = gx + kg.left, k.right = gx + kg.right, k.top = kg.top, k.bottom = kg.bottom;
    k.left = std::min(k.left, gx + kg.left), k.right = std::max(k.right, gx + kg.right);
    k.top = std::min<int>(k.top, kg.top), k.bottom = std::max<int>(k.bottom, kg.bottom);
    if (!room_for(k.offsets, k.offsets_room, size_t(k.count) + kg.count)) {
      no_room = true;
      return false;
    }
    const int16_t *o = t.offsets + kg.first;
    for (int i = 0; i < kg.count; i++) k.offsets[k.count++] = o[i] + gx;
    return true;
  });
  if (no_room) {
    k.length = k.count = 0;
    return false;
  }
  k.stroked = !dots;
  k.size = size;
  return true;
}

// The text and the size hashed eight bytes at a time: the labels' texts are hashed on every
// step, and a byte at a time each waits on the multiply before it.
uint64_t text_hash(const char *text, size_t length, int size) {
  uint64_t h = 0x9E3779B97F4A7C15ull * (static_cast<uint64_t>(size) + 1);
  auto mix = [&h](uint64_t word) {
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  };
  for (; length >= 8; text += 8, length -= 8) {
    uint64_t word;
    std::memcpy(&word, text, 8);
    mix(word);
  }
  // The last 0 .. 7 bytes with their count, read as two words that may overlap (4 .. 7 bytes)
  // or as the first, middle and last byte (1 .. 3), without a loop over them.
  uint64_t tail = length;
  if (length >= 4) {
    uint32_t first, last;
    std::memcpy(&first, text, 4);
    std::memcpy(&last, text + length - 4, 4);
    tail |= (uint64_t(first) << 8) ^ (uint64_t(last) << 32);
  } else if (length > 0) {
    auto byte = [&](size_t i) { return uint64_t(static_cast<unsigned char>(text[i])); };
    tail |= byte(0) << 8 | byte(length / 2) << 16 | byte(length - 1) << 24;
  }
  mix(tail);
  return h;
}

// Texts seen once lately, by their hash: a text is kept when it comes the second time. Many
// come once only (the latest values, the data line of each step), and keeping those would
// cost more than drawing them glyph by glyph.
uint32_t seen_once[256];

const kept_text *text_dots(const char *text, int size) {
  size_t length = std::strlen(text);
  uint64_t hash = text_hash(text, length, size);
  auto h = static_cast<uint32_t>(hash);
  kept_text *slot = kept_texts[h % TEXT_SLOTS];
  text_clock++;
  kept_text *oldest = slot;
  for (size_t w = 0; w < TEXT_WAYS; w++) {
    kept_text &k = slot[w];
    if (k.hash == hash && k.size == size && k.length == length &&
        (length == 0 || std::memcmp(k.text, text, length) == 0)) {
      k.used = text_clock;
      return &k;
    }
    if (k.used < oldest->used) oldest = &k;
  }
  uint32_t &seen = seen_once[(h >> 8) % 256];
  if (seen != h) {
    seen = h;
    return nullptr;
  }
  if (!make_text(*oldest, text, length, size)) return nullptr;
  oldest->hash = hash;
  oldest->used = text_clock;
  return oldest;
}

} // namespace

namespace {

// How far the font's points reach: the highest and lowest, and the most any lies right of its
// glyph's right edge or left of its left edge, in font units.
struct font_reach {
  int top = 0, bottom = 0, overhang = 0, underhang = 0;
};

const font_reach &reach_of_font() {
  static const font_reach reach = [] {
    font_reach f;
    for (const hershey_glyph &g : HERSHEY_GLYPHS)
      for (int i = 0; i < g.count; i++) {
        const int8_t *pt = HERSHEY_POINTS[g.first + i];
        if (pt[0] == HERSHEY_PEN_UP) continue;
        f.top = std::min<int>(f.top, pt[1]), f.bottom = std::max<int>(f.bottom, pt[1]);
        f.overhang = std::max(f.overhang, pt[0] - g.right);
        f.underhang = std::max(f.underhang, g.left - pt[0]);
      }
    return f;
  }();
  return reach;
}

// A text not kept yet, as its glyphs' dots at their columns; a longer one, or one with a
// glyph that is stroked, is drawn through the font.
constexpr int LISTED_GLYPHS = 128;
struct glyph_at {
  const glyph_dots *glyph;
  int x;
};

struct text_job {
  int ox, oy, size;
  uint8_t color;
  const char *text;
  bool in_tables;                   // false: a size the tables do not hold
  const kept_text *kept;            // nullptr: not kept (yet), glyph by glyph
  int listed = -1;                  // the glyphs in glyphs, -1: not listed
  paint_box box{0, 0, -1, -1};      // of the listed glyphs' dots
  glyph_at *glyphs = nullptr;       // LISTED_GLYPHS of them
  const int16_t *offsets = nullptr; // the listed glyphs'
};

// The glyphs of a text not kept, those with dots and left of the screen's right edge, and
// the box of their dots; false when one of them is stroked or there are too many. The place
// goes on in whole pixels and 120ths, as each_glyph's pen would give it.
bool list_glyphs(text_job &j) {
  size_table &t = table_of(j.size);
  int n = 0;
  int left = 0, top = 0, right = -1, bottom = -1;
  int whole = 0, part = 0;
  const int off_screen = SCREEN_W - j.ox; // a glyph whose place rounds to this or more is right of the screen
  for (auto *p = reinterpret_cast<const unsigned char *>(j.text); *p; p++) {
    const size_table::char_step &c = t.steps[*p];
    if (whole + (part >= 60) >= off_screen) break;
    if (n == LISTED_GLYPHS) return false;
    const glyph_dots *kg = &t.glyphs[c.first + t.phase_of[part]];
    if (!kg->made) make_glyph(t, t.made[kg - t.glyphs], HERSHEY_GLYPHS[c.glyph], j.size, part);
    if (kg->stroked) return false;
    if (kg->count != 0) {
      int x = j.ox + whole;
      if (right < left) left = x + kg->left, right = x + kg->right, top = kg->top, bottom = kg->bottom;
      left = std::min(left, x + kg->left), right = std::max(right, x + kg->right);
      top = std::min<int>(top, kg->top), bottom = std::max<int>(bottom, kg->bottom);
      j.glyphs[n++] = glyph_at{kg, x};
    }
    whole += c.whole, part += c.part;
    if (part >= 120) part -= 120, whole++;
  }
  j.box = paint_box{left, j.oy + top, right, j.oy + bottom};
  j.listed = n;
  j.offsets = t.offsets; // once all are made
  return true;
}

void draw_text(const void *p) {
  const text_job &j = *static_cast<const text_job *>(p);
  const kept_text *k = j.kept;
  if (!j.in_tables) {
    stroke_text(j.ox, j.oy, j.text, j.size, j.color);
    return;
  }
  const paint_box &pa = paint_area;
  if (k && !k->stroked) {
    const paint_box at{j.ox + k->left, j.oy + k->top, j.ox + k->right, j.oy + k->bottom};
    if (k->count == 0 || !pa.meets(at)) return; // nothing of it in the area
    if (pa.holds(at)) {
      put_offsets(&gfx_plane[0][0] + j.oy * SCREEN_W + j.ox, k->offsets, k->count, j.color);
      return;
    }
  }
  if (j.listed >= 0) {
    if (pa.holds(j.box)) {
      uint8_t *row = &gfx_plane[0][0] + j.oy * SCREEN_W;
      for (int i = 0; i < j.listed; i++) {
        const glyph_dots &g = *j.glyphs[i].glyph;
        put_offsets(row + j.glyphs[i].x, j.offsets + g.first, g.count, j.color);
      }
    } else {
      for (int i = 0; i < j.listed; i++)
        put_dots(*j.glyphs[i].glyph, j.offsets, j.glyphs[i].x, j.oy, j.color);
    }
    return;
  }
  // Not kept, or across an edge of the area: glyph by glyph.
  size_table &t = table_of(j.size);
  each_glyph(j.ox, j.text, j.size, [&](const hershey_glyph &g, int place) {
    const glyph_dots *kg = place >= 0 ? &glyph_at_place(t, g, j.size, place) : nullptr;
    if (kg && !kg->stroked)
      put_dots(*kg, t.offsets, j.ox + place / 120, j.oy, j.color);
    else
      glyph_pieces(g, place, j.size, [&](int x1, int y1, int x2, int y2) {
        plot_line_abs(j.ox + x1, j.oy + y1, j.ox + x2, j.oy + y2, j.color, 0xFFFF);
      });
  });
}

} // namespace

namespace {

// kept_too: the text is looked for among the kept texts, and kept when it comes again.
void draw_text_at(int x, int y, const char *text, bool kept_too) {
  if (!text) return;
  glyph_at glyphs[LISTED_GLYPHS]; // written as listed
  text_job j{0, 0, text_size_now, 0, text, false, nullptr};
  j.glyphs = glyphs;
  text_origin(x, y, &j.ox, &j.oy, &j.color);
  j.in_tables = j.size >= 1 && j.size <= MAX_SIZE;
  if (j.in_tables && kept_too) j.kept = text_dots(text, j.size);
  paint_box extent = SCREEN_BOX; // a stroked text anywhere
  if (j.in_tables && !j.kept) {
    if (list_glyphs(j)) {
      extent = j.box;
    } else {
      // Glyph by glyph: within the font's highest and lowest points, and from the text's left
      // to its advance and the furthest any point lies right of its glyph, a pixel's rounding aside.
      const font_reach &f = reach_of_font();
      int right = j.ox + text_width(text) + x_px(f.overhang * j.size * 9) + 2;
      extent = paint_box{j.ox - x_px(f.underhang * j.size * 9) - 2,
                         j.oy + y_px((f.top - HERSHEY_TOP) * j.size) - 2, right,
                         j.oy + y_px((f.bottom - HERSHEY_TOP) * j.size) + 2};
    }
  } else if (j.kept && !j.kept->stroked)
    extent = j.kept->count == 0 ? paint_box{0, 0, -1, -1}
                                : paint_box{j.ox + j.kept->left, j.oy + j.kept->top, j.ox + j.kept->right,
                                            j.oy + j.kept->bottom};
  in_each_box(extent, draw_text, &j);
}

} // namespace

void outtextxy(int x, int y, const char *text) { draw_text_at(x, y, text, true); }

// A value of the step comes once: its lookup among the kept texts would only miss (a slot
// read from far in memory), and keeping it when it comes back would push out a text that stays.
void outtextxy_value(int x, int y, const char *text) { draw_text_at(x, y, text, false); }

namespace {

// A label: a bar of one colour and a text over it, the same pass after pass (the indicators'
// names on their boxes). Kept as the bar's pixels with the text's dots in them, and the
// text's dots outside the bar apart: one copy a row where the bar was filled row by row and
// the text drawn dot by dot after it.
constexpr int LABEL_W = 48, LABEL_H = 24, LABEL_TEXT = 24, LABEL_OUTSIDE = 64;
struct kept_label {
  char text[LABEL_TEXT];
  int size, w, h, dx, dy; // the bar's size, the text's origin from its top-left corner
  uint8_t color, fill;
  bool valid;
  uint32_t used;
  paint_box dots; // of the text's dots, from the bar's top-left corner
  uint8_t pixels[LABEL_H][LABEL_W];
  int outside; // dots outside the bar
  int16_t out_x[LABEL_OUTSIDE], out_y[LABEL_OUTSIDE];
};
constexpr size_t LABELS_KEPT = 12;
kept_label kept_labels[LABELS_KEPT];
uint32_t label_clock;

// The label of the text at (dx, dy) from the top-left corner of a w x h bar; false when a
// glyph of it is stroked or it has too many dots outside the bar.
bool make_label(kept_label &l, const char *text, size_t length, int size) {
  l.valid = false;
  std::memcpy(l.text, text, length + 1);
  for (int y = 0; y < l.h; y++) std::memset(l.pixels[y], l.fill, size_t(l.w));
  l.outside = 0;
  l.dots = paint_box{0, 0, -1, -1};
  size_table &t = table_of(size);
  bool whole = each_glyph_dots(t, text, size, [&](const glyph_dots &kg, int place) {
    const int16_t *o = t.offsets + kg.first;
    for (int i = 0; i < kg.count; i++) {
      int x = l.dx + place / 120 + stroked::dot_dx(o[i]), y = l.dy + stroked::dot_dy(o[i]);
      paint_box &d = l.dots;
      if (d.right < d.left) d = paint_box{x, y, x, y};
      d.left = std::min(d.left, x), d.right = std::max(d.right, x);
      d.top = std::min(d.top, y), d.bottom = std::max(d.bottom, y);
      if (x >= 0 && x < l.w && y >= 0 && y < l.h) {
        l.pixels[y][x] = l.color;
      } else {
        if (l.outside == LABEL_OUTSIDE) return false;
        l.out_x[l.outside] = int16_t(x), l.out_y[l.outside] = int16_t(y);
        l.outside++;
      }
    }
    return true;
  });
  if (!whole) return false;
  l.size = size;
  l.valid = true;
  return true;
}

// Two texts the same up to the first's end (shorter than LABEL_TEXT), byte by byte: a label's
// name is some 8 bytes.
bool same_text(const char *kept, const char *text) {
  for (;; kept++, text++) {
    if (*kept != *text) return false;
    if (*kept == '\0') return true;
  }
}

struct label_job {
  const kept_label *label;
  int left, top; // the bar's top-left corner on the screen
};

void draw_label(const void *p) {
  const label_job &j = *static_cast<const label_job *>(p);
  const kept_label &l = *j.label;
  const paint_box &pa = paint_area;
  int x0 = std::max(j.left, pa.left), x1 = std::min(j.left + l.w - 1, pa.right);
  int y0 = std::max(j.top, pa.top), y1 = std::min(j.top + l.h - 1, pa.bottom);
  int n = x1 - x0 + 1;
  if (n > 0 && y0 <= y1) { // else nothing of the bar in the area (a label below the screen)
    uint8_t *to = &gfx_plane[y0][x0];
    const uint8_t *from = &l.pixels[y0 - j.top][x0 - j.left];
    if (n > 32 && n <= 48) { // a label's row as three 16-byte pieces, the last flush with its end
      for (int y = y0; y <= y1; y++, to += SCREEN_W, from += LABEL_W) {
        std::memcpy(to, from, 16);
        std::memcpy(to + 16, from + 16, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
      }
    } else {
      for (int y = y0; y <= y1; y++, to += SCREEN_W, from += LABEL_W) std::memcpy(to, from, size_t(n));
    }
  }
  for (int i = 0; i < l.outside; i++) {
    int x = j.left + l.out_x[i], y = j.top + l.out_y[i];
    if (pa.holds(x, y)) gfx_plane[y][x] = l.color;
  }
}

} // namespace

void bar_with_text(int x1, int y1, int x2, int y2, int fill, int tx, int ty, const char *text) {
  setfillstyle(FILL_SOLID, fill);
  int size = text_size_now;
  size_t length = 0;
  while (text && length < LABEL_TEXT && text[length] != '\0') length++;
  int left, top, right, bottom, ox, oy;
  uint8_t color;
  text_origin(std::min<int16_t>(int16_t(x1), int16_t(x2)), std::min<int16_t>(int16_t(y1), int16_t(y2)), &left,
              &top, &color);
  text_origin(std::max<int16_t>(int16_t(x1), int16_t(x2)), std::max<int16_t>(int16_t(y1), int16_t(y2)),
              &right, &bottom, &color);
  text_origin(tx, ty, &ox, &oy, &color);
  int w = right - left + 1, h = bottom - top + 1, dx = ox - left, dy = oy - top;
  if (!text || length >= LABEL_TEXT || size < 1 || size > MAX_SIZE || w > LABEL_W || h > LABEL_H ||
      dx < -LABEL_W || dx > LABEL_W || dy < -LABEL_H || dy > LABEL_H) {
    bar(x1, y1, x2, y2);
    outtextxy(tx, ty, text);
    return;
  }
  auto fill_byte = static_cast<uint8_t>(fill & 15);
  label_clock++;
  auto same = [&](const kept_label &l) {
    return l.valid && l.size == size && l.w == w && l.h == h && l.dx == dx && l.dy == dy &&
           l.color == color && l.fill == fill_byte && same_text(l.text, text);
  };
  // The labels come in the same order pass after pass: the one after the last is looked at first.
  static size_t next_label;
  kept_label *found = nullptr, *oldest = &kept_labels[0];
  if (same(kept_labels[next_label])) {
    found = &kept_labels[next_label];
  } else {
    for (kept_label &l : kept_labels) {
      if (same(l)) {
        found = &l;
        break;
      }
      if (l.used < oldest->used) oldest = &l;
    }
  }
  if (!found) {
    kept_label &l = *oldest;
    l.w = w, l.h = h, l.dx = dx, l.dy = dy, l.color = color, l.fill = fill_byte;
    if (!make_label(l, text, length, size)) {
      l.used = 0;
      bar(x1, y1, x2, y2);
      outtextxy(tx, ty, text);
      return;
    }
    found = &l;
  }
  found->used = label_clock;
  next_label = size_t(found - kept_labels + 1);
  if (next_label == LABELS_KEPT) next_label = 0;
  label_job j{found, left, top};
  const paint_box &d = found->dots;
  paint_box extent{std::min(left, left + d.left), std::min(top, top + d.top), std::max(right, left + d.right),
                   std::max(bottom, top + d.bottom)};
  in_each_box(extent, draw_label, &j);
}

// Width in pixels that outtextxy gives the text at the current size.
int text_width(const char *text) {
  int64_t pen = 0;
  for (const char *p = text; p && *p; p++) {
    const hershey_glyph &g = glyph_of(static_cast<unsigned char>(*p));
    pen += g.right - g.left;
  }
  int64_t px = (pen * text_size_now * 9 + 60) / 120;
  return px > INT32_MAX ? INT32_MAX : static_cast<int>(px);
}
