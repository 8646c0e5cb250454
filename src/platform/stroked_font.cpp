// outtextxy: Hershey simplex strokes, scaled so that at size 4 a capital stands 7 pixels
// (21 font units / 3) and a digit advances 6 pixels; size 5 is 5/4 of size 4.
#include "hershey_font.h"
#include "platform_internal.h"

// v / d rounded half away from zero (d > 0)
static int round_div(int v, int d) { return v >= 0 ? (v + d / 2) / d : -((-v + d / 2) / d); }

// Font units times size, to pixels: across, 9/120 of a pixel per unit and size (a digit
// advances 6 pixels at size 4), so the size-5 data line of five-digit figures stays inside
// its erase box; down, 1/12 (a capital stands 7 pixels above the baseline at size 4).
static int x_px(int units_times_size) { return round_div(units_times_size * 9, 120); }

static int y_px(int units_times_size) { return round_div(units_times_size, 12); }

// One stroke of a glyph, its points in font units, shifted right by dx units. A dot (the
// tiny closed diamond of ":", ";", ".", "i") is drawn as one pixel at its centre: stroked at
// this scale, the two dots of ":" would run together into a bar.
static void draw_stroke(const int8_t (*pts)[2], int n, int ox, int oy, int dx, int size, uint8_t color) {
  int x0 = pts[0][0], x1 = x0, y0 = pts[0][1], y1 = y0;
  for (int i = 1; i < n; i++) {
    x0 = pts[i][0] < x0 ? pts[i][0] : x0;
    x1 = pts[i][0] > x1 ? pts[i][0] : x1;
    y0 = pts[i][1] < y0 ? pts[i][1] : y0;
    y1 = pts[i][1] > y1 ? pts[i][1] : y1;
  }
  bool closed = n > 2 && pts[0][0] == pts[n - 1][0] && pts[0][1] == pts[n - 1][1];
  if (closed && (x1 - x0) * size <= 12 && (y1 - y0) * size <= 12) {
    int cx = ox + round_div((2 * dx + x0 + x1) * size * 9, 240);
    int cy = oy + round_div((y0 + y1 - 2 * HERSHEY_TOP) * size, 24);
    plot_line_abs(cx, cy, cx, cy, color, 0xFFFF);
    return;
  }
  for (int i = 1; i < n; i++)
    plot_line_abs(ox + x_px((dx + pts[i - 1][0]) * size), oy + y_px((pts[i - 1][1] - HERSHEY_TOP) * size),
                  ox + x_px((dx + pts[i][0]) * size), oy + y_px((pts[i][1] - HERSHEY_TOP) * size), color,
                  0xFFFF);
}

void outtextxy(int x, int y, const char *text) {
  if (!text) return;
  int ox, oy;
  uint8_t color;
  text_origin(x, y, &ox, &oy, &color);
  int size = text_size_now;
  int pen = 0; // font units from the left of the text
  for (const char *p = text; *p; p++) {
    unsigned c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c > 0x7E) c = '?'; // the font holds ASCII only
    const hershey_glyph &g = HERSHEY_GLYPHS[c - 0x20];
    if (ox + x_px(pen * size) >= SCREEN_W) break; // the rest is right of the screen
    for (int i = 0; i < g.count;) {
      if (HERSHEY_POINTS[g.first + i][0] == HERSHEY_PEN_UP) {
        i++;
        continue;
      }
      int end = i; // one stroke: points i .. end - 1
      while (end < g.count && HERSHEY_POINTS[g.first + end][0] != HERSHEY_PEN_UP) end++;
      draw_stroke(HERSHEY_POINTS + g.first + i, end - i, ox, oy, pen - g.left, size, color);
      i = end;
    }
    pen += g.right - g.left;
  }
}

// Width in pixels that outtextxy gives the text at the current size.
int text_width(const char *text) {
  int64_t pen = 0;
  for (const char *p = text; p && *p; p++) {
    unsigned c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c > 0x7E) c = '?';
    pen += HERSHEY_GLYPHS[c - 0x20].right - HERSHEY_GLYPHS[c - 0x20].left;
  }
  int64_t px = (pen * text_size_now * 9 + 60) / 120;
  return px > INT32_MAX ? INT32_MAX : static_cast<int>(px);
}
