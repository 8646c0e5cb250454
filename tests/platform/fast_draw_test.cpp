// The fast drawing against the plain drawing: rows and columns written directly, bars filled
// in place and text from kept glyphs must give exactly the pixels of the point-by-point
// Bresenham line with its pattern, a pixel-by-pixel fill and the stroke-by-stroke text.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/drawing.h"
#include "platform/planes.h"
#include "platform/stroked_glyph.h"
#include "platform_fixture.h"

namespace {

using fast_drawing = headless_screen;

std::vector<uint8_t> plane() {
  const uint8_t *p = &gfx_plane[0][0];
  return std::vector<uint8_t>(p, p + SCREEN_W * SCREEN_H);
}

// Where two planes differ: "" when they agree, else the first place and the count.
std::string first_difference(const std::vector<uint8_t> &got, const std::vector<uint8_t> &want) {
  int differ = 0, first = -1;
  for (size_t i = 0; i < got.size(); i++)
    if (got[i] != want[i]) {
      if (first < 0) first = int(i);
      differ++;
    }
  if (differ == 0) return "";
  return "(" + std::to_string(first % SCREEN_W) + "," + std::to_string(first / SCREEN_W) + ") is " +
         std::to_string(got[size_t(first)]) + ", want " + std::to_string(want[size_t(first)]) + "; " +
         std::to_string(differ) + " pixels differ";
}

// A background of every colour, so that a pixel written where it should not be shows.
void background() {
  plane_written();
  for (int y = 0; y < SCREEN_H; y++)
    for (int x = 0; x < SCREEN_W; x++) gfx_plane[y][x] = uint8_t((x * 7 + y * 3) % 16);
}

struct line_row {
  int x1, y1, x2, y2;
  const char *what;
};

// clang-format off
const line_row LINES[] = {
    {30, 20, 639, 20, "the price frame's top edge"},
    {639, 20, 30, 20, "right to left"},
    {30, 20, 30, 280, "the frame's left edge"},
    {30, 280, 30, 20, "bottom to top"},
    {35, 40, 645, 40, "a price grid line past the right of the screen"},
    {-20, 7, 17, 7, "from left of the screen"},
    {17, 9, -20, 9, "to left of the screen, right to left"},
    {-5, 3, -1, 3, "wholly left of the screen"},
    {100, -1, 300, -1, "a row above the screen"},
    {100, 400, 300, 400, "a row below the screen"},
    {40, -30, 40, 290, "a date grid line from above the screen"},
    {41, 395, 41, 420, "a column past the bottom"},
    {42, 420, 42, 395, "a column from below the bottom, upward"},
    {-1, 10, -1, 200, "a column left of the screen"},
    {640, 10, 640, 200, "a column right of the screen"},
    {639, 0, 639, 399, "the last column, whole"},
    {0, 399, 639, 399, "the last row, whole"},
    {7, 7, 7, 7, "one point"},
    {-3, -3, -3, -3, "one point off the screen"},
    {10, 10, 11, 10, "two points"},
    {10, 10, 300, 60, "a shallow diagonal"},
    {10, 10, 60, 300, "a steep diagonal"},
    {600, 390, 700, 300, "a diagonal across the right edge"},
    {-40, -40, 40, 40, "a diagonal across the corner"},
    {-32768, 200, 32767, 200, "the widest row of the game's coordinates"},
    {320, -32768, 320, 32767, "the tallest column"},
};
const uint16_t PATTERNS[] = {0xFFFF, 0x1111, 0x5555, 0x8001, 0x0001, 0x8000, 0x0F0F, 0xA5C3, 0x0000};
// clang-format on

TEST_F(fast_drawing, lines_give_the_pixels_of_the_plain_bresenham_with_its_pattern) {
  for (const line_row &l : LINES)
    for (uint16_t pattern : PATTERNS) {
      SCOPED_TRACE(std::string(l.what) + ", pattern " + std::to_string(pattern));
      background();
      plot_line_abs(l.x1, l.y1, l.x2, l.y2, 9, pattern);
      std::vector<uint8_t> want = plane();
      background();
      line_abs(l.x1, l.y1, l.x2, l.y2, 9, pattern);
      ASSERT_EQ(first_difference(plane(), want), "");
    }
  // And lines anywhere, most of them on the screen: the short pieces of the indicator lines.
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> x(-40, 680), y(-40, 440), d(-80, 80), p(0, 0xFFFF);
  for (int n = 0; n < 1000; n++) {
    int x1 = x(gen), y1 = y(gen), x2 = n % 2 ? x1 + d(gen) / 8 : x(gen), y2 = n % 2 ? y1 + d(gen) : y(gen);
    uint16_t pattern = n % 3 == 0 ? 0xFFFF : n % 3 == 1 ? 0x5555 : uint16_t(p(gen));
    SCOPED_TRACE(std::to_string(x1) + "," + std::to_string(y1) + " to " + std::to_string(x2) + "," +
                 std::to_string(y2) + " pattern " + std::to_string(pattern));
    background();
    plot_line_abs(x1, y1, x2, y2, 9, pattern);
    std::vector<uint8_t> want = plane();
    background();
    line_abs(x1, y1, x2, y2, 9, pattern);
    ASSERT_EQ(first_difference(plane(), want), "");
  }
}

// Every slope from one point, the lines along a row and along a column and the diagonals
// between them, in a square cleared for each.
TEST_F(fast_drawing, lines_of_every_slope_give_the_pixels_of_the_plain_bresenham) {
  constexpr int C = 100, R = 20;
  auto square = [] {
    std::vector<uint8_t> s;
    for (int y = C - R; y <= C + R; y++) s.insert(s.end(), &gfx_plane[y][C - R], &gfx_plane[y][C + R] + 1);
    for (int y = C - R; y <= C + R; y++) std::memset(&gfx_plane[y][C - R], 0, 2 * R + 1);
    return s;
  };
  plane_written();
  square();
  for (uint16_t pattern : {uint16_t(0xFFFF), uint16_t(0x5555), uint16_t(0xA5C3)})
    for (int dx = -R; dx <= R; dx++)
      for (int dy = -R; dy <= R; dy++) {
        plot_line_abs(C, C, C + dx, C + dy, 9, pattern);
        std::vector<uint8_t> want = square();
        line_abs(C, C, C + dx, C + dy, 9, pattern);
        ASSERT_EQ(square(), want) << "to " << dx << "," << dy << " pattern " << pattern;
      }
}

// Through the game's calls: the viewport shifts the pattern's pixels, not its phase; every
// lineto, every piece of a line of rows and every edge of a rectangle starts the pattern afresh.
TEST_F(fast_drawing, viewport_lines_polylines_and_rectangles_keep_the_pattern_phase) {
  struct offset {
    int left, top;
  };
  const offset viewports[] = {{0, 0}, {40, 30}, {40, 310}, {-13, -7}, {633, 395}};
  for (const offset &v : viewports)
    for (uint16_t pattern : PATTERNS) {
      SCOPED_TRACE(std::to_string(v.left) + "," + std::to_string(v.top) + " pattern " +
                   std::to_string(pattern));
      auto draw = [&](bool plain) {
        background();
        setviewport(v.left, v.top, 639, 399, 0);
        setcolor(11);
        setlinestyle(LINE_USER, pattern, 1);
        auto seg = [&](int x1, int y1, int x2, int y2) {
          if (plain)
            plot_line_abs(v.left + x1, v.top + y1, v.left + x2, v.top + y2, 11, pattern);
          else
            line(x1, y1, x2, y2);
        };
        seg(-5, 17, 605, 17);
        seg(66, -10, 66, 250);
        // rectangle: top, bottom, left, right
        if (plain) {
          seg(-10, 3, 609, 3), seg(-10, 263, 609, 263), seg(-10, 3, -10, 263), seg(609, 3, 609, 263);
        } else {
          rectangle(-10, 3, 609, 263);
        }
        // a polyline of a flat, a steep and a vertical piece
        const int pts[][2] = {{0, 100}, {6, 100}, {12, 40}, {12, 90}, {600, 91}};
        if (!plain) moveto(pts[0][0], pts[0][1]);
        for (int i = 1; i < 5; i++) {
          if (plain)
            seg(pts[i - 1][0], pts[i - 1][1], pts[i][0], pts[i][1]);
          else
            lineto(pts[i][0], pts[i][1]);
        }
        // a line of the chart's rows, from the position on and leaving it at its last point,
        // one row far off the screen
        const int16_t rows[] = {50, 57, 57, 20, -200, 30000, 61};
        int x = 600, y = 91;
        if (!plain) polyline_to(30, 6, rows, 7);
        for (int k = 0; k < 7; k++) {
          if (plain) seg(x, y, 30 + 6 * k, rows[k]);
          x = 30 + 6 * k, y = rows[k];
        }
        if (plain)
          seg(x, y, 300, 200);
        else
          lineto(300, 200);
        return plane();
      };
      std::vector<uint8_t> want = draw(true);
      ASSERT_EQ(first_difference(draw(false), want), "");
    }
}

TEST_F(fast_drawing, bars_fill_the_pixels_of_a_plain_fill) {
  std::mt19937 gen(15);
  std::uniform_int_distribution<int> x(-30, 670), y(-30, 430), w(0, 20);
  std::vector<std::vector<int>> boxes = {
      {38, 250, 42, 200},   {0, 0, 639, 399}, {10, 384, 320, 398}, {-3, 5, 2, 9},      {636, 396, 645, 405},
      {550, 200, 593, 220}, {7, 7, 7, 7},     {5, 5, 12, 5},       {-10, -10, -5, -5}, {700, 10, 720, 20}};
  for (int i = 0; i < 300; i++) {
    int l = x(gen), t = y(gen);
    boxes.push_back({l, t, l + w(gen), t + 3 * w(gen)}); // widths 1 .. 21, the small ones most
  }
  for (const std::vector<int> &b : boxes) {
    SCOPED_TRACE(std::to_string(b[0]) + "," + std::to_string(b[1]) + " " + std::to_string(b[2]) + "," +
                 std::to_string(b[3]));
    background();
    for (int py = std::max(0, std::min(b[1], b[3])); py <= std::min(399, std::max(b[1], b[3])); py++)
      for (int px = std::max(0, std::min(b[0], b[2])); px <= std::min(639, std::max(b[0], b[2])); px++)
        gfx_plane[py][px] = 13;
    std::vector<uint8_t> want = plane();
    background();
    setviewport(0, 0, 639, 399, 0);
    setfillstyle(FILL_SOLID, 13);
    bar(b[0], b[3], b[2], b[1]); // lower edge first, as volume bars give it
    ASSERT_EQ(first_difference(plane(), want), "");
  }
}

// The chart's bars at once against bar and line of each in turn: every candle width the game
// draws, bodies and wicks off the screen, upside down and of one row, in the panes' viewports
// and in one that cuts the bars at the screen's left.
TEST_F(fast_drawing, chart_bars_give_the_pixels_of_each_bar_and_wick_in_turn) {
  struct shape {
    int step, half;
  };
  const shape shapes[] = {{1, 0}, {2, 0}, {3, 1}, {6, 2}, {7, 3}, {17, 8}, {64, 31}};
  struct offset {
    int left, top;
  };
  const offset viewports[] = {{40, 30}, {40, 310}, {-13, -7}};
  std::mt19937 gen(26);
  std::uniform_int_distribution<int> row(-60, 460), colour(0, 15);
  for (const shape &sh : shapes)
    for (const offset &v : viewports)
      for (bool wicks : {true, false}) {
        SCOPED_TRACE("step " + std::to_string(sh.step) + " at " + std::to_string(v.left) + "," +
                     std::to_string(v.top) + (wicks ? " with wicks" : ""));
        int n = std::min(120, 700 / sh.step);
        std::vector<chart_bar> bars;
        for (int k = 0; k < n; k++) {
          chart_bar c{};
          c.body[0] = int16_t(row(gen)), c.body[1] = int16_t(k % 5 == 0 ? c.body[0] : row(gen));
          c.wick[0] = int16_t(row(gen)), c.wick[1] = int16_t(k % 7 == 0 ? c.wick[0] : row(gen));
          c.colour = uint8_t(colour(gen));
          bars.push_back(c);
        }
        int x0 = -2 * sh.step;
        background();
        setviewport(v.left, v.top, 639, 399, 0);
        setlinestyle(LINE_SOLID, 0, 1);
        for (int k = 0; k < n; k++) {
          int x = x0 + k * sh.step;
          setcolor(bars[size_t(k)].colour);
          setfillstyle(FILL_SOLID, bars[size_t(k)].colour);
          bar(x - sh.half, bars[size_t(k)].body[0], x + sh.half, bars[size_t(k)].body[1]);
          if (wicks) line(x, bars[size_t(k)].wick[0], x, bars[size_t(k)].wick[1]);
        }
        std::vector<uint8_t> want = plane();
        background();
        ASSERT_TRUE(chart_bars(x0, sh.step, sh.half, bars.data(), n, wicks));
        ASSERT_EQ(first_difference(plane(), want), "");
      }
}

// Where the bars at once could not give those pixels, or a pass kept to boxes would cut them,
// nothing is drawn: the caller draws them one by one.
TEST_F(fast_drawing, chart_bars_draw_nothing_where_they_would_not_stand_apart_or_in_one_box) {
  const chart_bar bars[] = {{{100, 140}, {90, 150}, 4}, {{120, 60}, {50, 130}, 3}, {{80, 81}, {80, 81}, 4}};
  setviewport(40, 30, 639, 399, 0);
  setlinestyle(LINE_SOLID, 0, 1);
  background();
  std::vector<uint8_t> before = plane();
  EXPECT_FALSE(chart_bars(0, 6, 3, bars, 3, true)) << "bodies that meet";
  EXPECT_FALSE(chart_bars(32760, 6, 2, bars, 3, true)) << "past the game's coordinates";
  setlinestyle(LINE_USER, 0x1111, 1);
  EXPECT_FALSE(chart_bars(0, 6, 2, bars, 3, true)) << "dotted wicks";
  EXPECT_EQ(first_difference(plane(), before), "");
  EXPECT_TRUE(chart_bars(0, 6, 2, bars, 3, false)) << "bodies alone have no line style";
  setlinestyle(LINE_SOLID, 0, 1);
  background();
  EXPECT_TRUE(chart_bars(0, 6, 2, bars, 3, true));
  std::vector<uint8_t> whole = plane();

  // a pane redrawn alone: its box holds every bar, and the newest bar's band meets them
  const int pane[][4] = {{0, 0, 639, 304}, {52, 20, 58, 280}};
  background();
  pass_open(pane, 2);
  EXPECT_TRUE(chart_bars(0, 6, 2, bars, 3, true));
  pass_close();
  EXPECT_EQ(first_difference(plane(), whole), "");
  const int cut[][4] = {{0, 0, 639, 150}, {0, 151, 639, 399}}; // every pixel in a box, none holds all
  background();
  pass_open(cut, 2);
  EXPECT_FALSE(chart_bars(0, 6, 2, bars, 3, true));
  pass_close();
  EXPECT_EQ(first_difference(plane(), before), "");
}

// A pass's boxes cleared: every pixel inside some box goes to 0, every other stays, whatever
// their widths and however they lie in each other.
TEST_F(fast_drawing, clearing_a_pass_clears_its_boxes_and_nothing_else) {
  const int boxes[][4] = {
      {0, 0, 639, 304},                           // a pane, the screen's width
      {37, 20, 43, 280},                          // the newest bar's band inside it
      {37, 305, 43, 380},                         // and in the other pane
      {300, 390, 301, 399}, {5, 385, 5, 385},     // two and one pixels wide
      {588, 226, 660, 420},                       // past the screen's corner
      {590, 300, 620, 330},                       // inside another
      {100, 390, 120, 395}, {100, 390, 120, 395}, // twice
  };
  background();
  std::vector<uint8_t> want = plane();
  for (const auto &b : boxes)
    for (int y = std::max(b[1], 0); y <= std::min(b[3], 399); y++)
      for (int x = std::max(b[0], 0); x <= std::min(b[2], 639); x++) want[size_t(y * SCREEN_W + x)] = 0;
  pass_open(boxes, 5);
  clear_pass_boxes();
  pass_close();
  pass_open(boxes + 5, 4);
  clear_pass_boxes();
  pass_close();
  EXPECT_EQ(first_difference(plane(), want), "");
}

TEST_F(fast_drawing, text_from_kept_glyphs_gives_the_pixels_of_the_strokes) {
  std::string all;
  for (int c = 0x20; c <= 0x7E; c++) all += char(c);
  const std::string texts[] = {all,
                               all + all + all, // more glyphs than a text not kept lists
                               "TRAVEKON.EXE Ver.1.2",
                               "[F1]:DATE=ON   [F2]:PRICE=OFF  ",
                               " 1234.5",
                               "rci(  9)",
                               "avg( 75)",
                               "\x81\x40\x7F\x01 bytes outside ASCII",
                               "",
                               ":;.i"};
  struct place {
    int x, y;
  };
  // clang-format off
  const place places[] = {
      {322, 386}, {30, 292}, {-42, 100}, {-2, 5}, {600, 200}, {636, 10}, {639, 0}, {640, 50},
      {10, -5}, {10, 395}, {300, 399}, {-700, 200}, {20, -30}, {20, 420},
  };
  // clang-format on
  for (int size = 1; size <= 10; size++)
    for (const std::string &text : texts)
      for (const place &p : places) {
        SCOPED_TRACE("size " + std::to_string(size) + " at " + std::to_string(p.x) + "," +
                     std::to_string(p.y) + ": " + text);
        background();
        stroke_text(p.x, p.y, text.c_str(), size, 14);
        std::vector<uint8_t> want = plane();
        for (int again = 0; again < 2; again++) { // made, then kept
          background();
          setviewport(0, 0, 639, 399, 0);
          setcolor(14);
          settextstyle(FONT_SMALL, TEXT_HORIZ, size);
          outtextxy(p.x, p.y, text.c_str());
          ASSERT_EQ(first_difference(plane(), want), "") << (again ? "kept" : "first");
        }
        background();
        outtextxy_value(p.x, p.y, text.c_str());
        ASSERT_EQ(first_difference(plane(), want), "") << "as a value";
      }
  settextstyle(FONT_SMALL, TEXT_HORIZ, 4);
}

// The build's glyphs are the pixels their strokes give, at every place within a pixel: the
// offsets and the box of each are those of the stroked glyph drawn at that place.
TEST_F(fast_drawing, glyphs_made_at_build_time_are_their_strokes_at_every_phase) {
  for (const stroked::built_size &b : stroked::BUILT_GLYPH_SIZES) {
    int step = stroked::phase_step(b.size), phases = 120 / step;
    for (int c = 0; c < 95; c++)
      for (int p = 0; p < phases; p++) {
        SCOPED_TRACE("size " + std::to_string(b.size) + ", '" + char(0x20 + c) + "' at phase " +
                     std::to_string(p * step));
        const stroked::glyph_dots &k = b.glyphs[c * phases + p];
        ASSERT_TRUE(k.made);
        ASSERT_FALSE(k.stroked);
        const int ox = 300, oy = 200;
        cleardevice();
        stroked::glyph_pieces(HERSHEY_GLYPHS[c], p * step, b.size, [&](int x1, int y1, int x2, int y2) {
          plot_line_abs(ox + x1, oy + y1, ox + x2, oy + y2, 14, 0xFFFF);
        });
        plane_written(); // for the clear below
        std::vector<uint8_t> want = plane();
        cleardevice();
        int left = SCREEN_W, top = SCREEN_H, right = -1, bottom = -1;
        for (int i = 0; i < k.count; i++) {
          int16_t o = stroked::BUILT_GLYPH_OFFSETS[k.first + i];
          int x = stroked::dot_dx(o), y = stroked::dot_dy(o);
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
          bottom = std::max(bottom, y);
          gfx_plane[oy + y][ox + x] = 14;
        }
        plane_written();
        ASSERT_EQ(first_difference(plane(), want), "");
        if (k.count > 0) {
          EXPECT_EQ(std::vector<int>({k.left, k.top, k.right, k.bottom}),
                    std::vector<int>({left, top, right, bottom}));
        }
      }
  }
}

// Many texts through the table of kept texts: each still draws as its strokes, whichever
// texts took the places in the table before it.
TEST_F(fast_drawing, texts_that_push_each_other_out_of_the_table_still_draw_as_their_strokes) {
  std::mt19937 gen(3);
  std::uniform_int_distribution<int> digit(0, 9);
  settextstyle(FONT_SMALL, TEXT_HORIZ, 5);
  setcolor(14);
  for (int i = 0; i < 2000; i++) {
    char text[64];
    std::snprintf(text, sizeof text, "%5d %5d  [ %d ] (%+4d)", digit(gen) * 1111, i, digit(gen),
                  digit(gen) - 5);
    background();
    stroke_text(10, 384, text, 5, 14);
    std::vector<uint8_t> want = plane();
    for (int again = 0; again < 2; again++) { // seen once, then kept
      background();
      outtextxy(10, 384, text);
      ASSERT_EQ(first_difference(plane(), want), "") << text << (again ? " (kept)" : "");
    }
  }
  settextstyle(FONT_SMALL, TEXT_HORIZ, 4);
}

// A bar with a text over it, kept together, paints what the bar and then the text paint: in
// the viewport, across the screen's edges, with the text's dots past the bar, in a pass kept
// to boxes, and once the table of kept labels has given its places to others.
TEST_F(fast_drawing, a_bar_with_its_text_gives_the_pixels_of_the_bar_then_the_text) {
  struct label_row {
    int vx, vy; // the viewport's origin
    int x1, y1, x2, y2, tx, ty;
    int size, fill, color;
    const char *text;
    const char *what;
  };
  // clang-format off
  const label_row LABELS[] = {
      {40, 30, 550, 200, 593, 220, 550, 200, 4, 0, 2, "avg(  5)", "an average's label"},
      {40, 310, 550, 75, 593, 95, 550, 75, 4, 0, 5, "rci(100)", "across the screen's bottom"},
      {40, 310, 550, 95, 593, 115, 550, 95, 4, 0, 6, "rci(200)", "below the screen"},
      {40, 30, 593, 220, 550, 200, 550, 200, 4, 0, 3, "avg( 25)", "corners the other way round"},
      {0, 0, 600, 10, 639, 30, 598, 6, 4, 1, 14, "Wjq|(", "dots left of, above and right of the bar"},
      {0, 0, -5, -8, 30, 6, -3, -4, 5, 7, 9, "0123", "across the top-left corner"},
      {0, 0, 10, 384, 50, 398, 10, 384, 5, 0, 14, "  259 ", "at size 5"},
      {0, 0, 100, 100, 140, 120, 100, 100, 1, 0, 14, "tiny", "at size 1, made when asked for"},
      {0, 0, 100, 100, 160, 130, 100, 100, 10, 0, 14, "Big", "at size 10"},
      {0, 0, 100, 100, 200, 130, 100, 100, 4, 0, 14, "a bar wider than kept", "a bar too wide to keep"},
      {0, 0, 100, 100, 140, 120, 100, 100, 4, 0, 14, "a text longer than a label keeps", "a long text"},
      {0, 0, 100, 100, 140, 120, 100, 100, 4, 0, 14, "", "no text"},
      {0, 0, 100, 100, 140, 120, 100, 100, 4, 0, 14, "\x81\x40?", "bytes outside ASCII"},
  };
  // clang-format on
  const int boxes[][4] = {{588, 226, 639, 399}, {0, 381, 639, 399}, {595, 0, 605, 399}};
  auto reference = [](const label_row &r) {
    setfillstyle(FILL_SOLID, r.fill);
    bar(r.x1, r.y1, r.x2, r.y2);
    outtextxy(r.tx, r.ty, r.text);
  };
  auto set_up = [](const label_row &r) {
    setviewport(r.vx, r.vy, 639, 399, 0);
    setcolor(r.color);
    settextstyle(FONT_SMALL, TEXT_HORIZ, r.size);
    setfillstyle(FILL_SOLID, 12); // the call sets the fill itself
  };
  for (int boxed = 0; boxed < 2; boxed++)
    for (int round = 0; round < 2; round++) // made, then kept (or made again after the others)
      for (const label_row &r : LABELS) {
        SCOPED_TRACE(std::string(r.what) + (boxed ? ", in a pass kept to boxes" : ""));
        background();
        set_up(r);
        if (boxed) pass_open(boxes, 3);
        reference(r);
        bar(r.x1 + 200, r.y1, r.x1 + 201, r.y1 + 1); // the fill it left
        if (boxed) pass_close();
        std::vector<uint8_t> want = plane();
        for (int again = 0; again < 2; again++) {
          background();
          set_up(r);
          if (boxed) pass_open(boxes, 3);
          bar_with_text(r.x1, r.y1, r.x2, r.y2, r.fill, r.tx, r.ty, r.text);
          bar(r.x1 + 200, r.y1, r.x1 + 201, r.y1 + 1);
          if (boxed) pass_close();
          ASSERT_EQ(first_difference(plane(), want), "")
              << (round ? "after the others" : "") << (again ? " kept" : "");
        }
      }
  // More labels than the table keeps, in turn: each still the bar and its text.
  setviewport(40, 30, 639, 399, 0);
  settextstyle(FONT_SMALL, TEXT_HORIZ, 4);
  for (int round = 0; round < 3; round++)
    for (int k = 0; k < 20; k++) {
      char text[16];
      std::snprintf(text, sizeof text, "avg(%3d)", k * 7);
      setcolor(k % 14 + 1);
      background();
      setfillstyle(FILL_SOLID, k % 3);
      bar(550, 10 * k, 593, 10 * k + 20);
      outtextxy(550, 10 * k, text);
      std::vector<uint8_t> want = plane();
      background();
      bar_with_text(550, 10 * k, 593, 10 * k + 20, k % 3, 550, 10 * k, text);
      ASSERT_EQ(first_difference(plane(), want), "") << text << " in round " << round;
    }
  setviewport(0, 0, 639, 399, 0);
  settextstyle(FONT_SMALL, TEXT_HORIZ, 4);
}

// A pass kept to boxes paints, inside them, what the whole drawing paints, and leaves every
// pixel outside them as it was; drawing outside a pass and clearing count as changes.
TEST_F(fast_drawing, a_pass_kept_to_boxes_paints_only_inside_them) {
  auto draw_all = [] {
    setviewport(40, 30, 639, 399, 0);
    setcolor(7);
    setlinestyle(LINE_USER, 0x1111, 1);
    rectangle(-10, -10, 599, 250);
    for (int y = 0; y < 240; y += 23) line(-5, y, 605, y);
    setlinestyle(LINE_SOLID, 0, 1);
    for (int k = 0; k < 90; k++) {
      setcolor(k % 2 ? 4 : 3);
      setfillstyle(FILL_SOLID, k % 2 ? 4 : 3);
      bar(k * 6 - 2, 100 + k % 37, k * 6 + 2, 140 - k % 29);
      line(k * 6, 90 + k % 41, k * 6, 150 + k % 13);
    }
    setlinestyle(LINE_USER, 0x5555, 1);
    setcolor(2);
    moveto(0, 120);
    for (int k = 1; k < 90; k++) lineto(k * 6, 60 + (k * 37) % 150);
    setcolor(14);
    settextstyle(FONT_SMALL, TEXT_HORIZ, 4);
    outtextxy(550, 200, "avg( 25)");
    outtextxy(-42, 17, "  980");
    outtextxy(530, -28, "9602 far right");
    // the bottom line, in one box and across another, and what comes over it where two meet
    setviewport(0, 0, 639, 399, 0);
    setfillstyle(FILL_SOLID, 0);
    bar(10, 384, 380, 398);
    settextstyle(FONT_SMALL, TEXT_HORIZ, 5);
    outtextxy(10, 384, "  259   265   259  [ 262 ]   426 (  +3)");
    settextstyle(FONT_SMALL, TEXT_HORIZ, 4);
    setcolor(10);
    outtextxy(322, 386, "TRAVEKON.EXE");
    setfillstyle(FILL_SOLID, 5);
    bar(590, 383, 625, 392);
    setcolor(6);
    line(300, 395, 630, 385);
  };
  const int boxes[][4] = {{588, 0, 639, 399}, {0, 380, 639, 399}, {300, -20, 370, 420}, {700, 0, 800, 10}};
  background();
  draw_all();
  std::vector<uint8_t> whole = plane();
  background();
  std::vector<uint8_t> before = plane();
  uint32_t changes = screen_changes();
  pass_open(boxes, 4);
  draw_all();
  pass_close();
  EXPECT_EQ(screen_changes(), changes) << "drawing inside a pass is no change";
  std::vector<uint8_t> got = plane(), want = before;
  for (const auto &b : boxes)
    for (int y = std::max(b[1], 0); y <= std::min(b[3], 399); y++)
      for (int x = std::max(b[0], 0); x <= std::min(b[2], 639); x++)
        want[size_t(y * SCREEN_W + x)] = whole[size_t(y * SCREEN_W + x)];
  EXPECT_EQ(first_difference(got, want), "");
  EXPECT_NE(first_difference(got, before), "") << "the boxes were drawn in";

  pass_open(boxes + 3, 1); // a box wholly off the screen: nothing at all
  draw_all();
  pass_close();
  EXPECT_EQ(first_difference(plane(), got), "");

  bar(0, 0, 1, 1);
  EXPECT_EQ(screen_changes(), changes + 1);
  cleardevice();
  EXPECT_EQ(screen_changes(), changes + 2);
}

} // namespace
