// Drawing operations: exact pixels of bars, rectangles, patterned lines, viewports.
#include <climits>
#include <cstring>

#include "platform/drawing.h"
#include "platform/planes.h"
#include "platform_fixture.h"

using drawing = headless_screen;

TEST_F(drawing, bar_fills_the_same_pixels_in_every_corner_order) {
  struct corners {
    int x1, y1, x2, y2;
  };
  const corners orders[] = {{10, 18, 12, 20}, {10, 20, 12, 18}, {12, 18, 10, 20}, {12, 20, 10, 18}};
  static uint8_t first[SCREEN_H][SCREEN_W];
  for (const corners &c : orders) {
    cleardevice();
    setfillstyle(FILL_SOLID, 4);
    bar(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(count_colour(10, 18, 12, 20, 4), 9) << c.x1 << "," << c.y1;
    EXPECT_EQ(count_lit(0, 0, SCREEN_W - 1, SCREEN_H - 1), 9) << c.x1 << "," << c.y1;
    if (&c == orders) std::memcpy(first, gfx_plane, sizeof first);
    EXPECT_EQ(std::memcmp(first, gfx_plane, sizeof first), 0) << c.x1 << "," << c.y1;
  }
}

TEST_F(drawing, bar_with_equal_y_is_one_row_and_uses_the_fill_colour_only) {
  setcolor(2);
  setfillstyle(FILL_SOLID, 9);
  bar(5, 7, 9, 7);
  EXPECT_EQ(count_colour(5, 7, 9, 7, 9), 5);
  EXPECT_EQ(count_lit(0, 0, SCREEN_W - 1, SCREEN_H - 1), 5); // no outline in colour 2
}

TEST_F(drawing, rectangle_is_its_four_edges_in_the_drawing_colour) {
  setcolor(2);
  rectangle(10, 10, 20, 15);
  EXPECT_EQ(count_colour(10, 10, 20, 10, 2), 11); // top
  EXPECT_EQ(count_colour(10, 15, 20, 15, 2), 11); // bottom
  EXPECT_EQ(count_colour(10, 10, 10, 15, 2), 6);  // left
  EXPECT_EQ(count_colour(20, 10, 20, 15, 2), 6);  // right
  EXPECT_EQ(count_lit(11, 11, 19, 14), 0);        // hollow
  EXPECT_EQ(count_lit(0, 0, SCREEN_W - 1, SCREEN_H - 1), 30);
}

TEST_F(drawing, pattern_bits_decide_each_pixel_from_the_start_point) {
  struct pattern_case {
    uint16_t pattern;
    int x1, x2;
    const char *row;
  };
  // row: the 20 pixels x = 0..19 of the line, '#' lit
  // clang-format off
    const pattern_case cases[] = {
        {0x1111, 0, 19, "#...#...#...#...#..."},
        {0x1111, 19, 0, "...#...#...#...#...#"},     // drawn right to left: starts at x = 19
        {0x5555, 0, 19, "#.#.#.#.#.#.#.#.#.#."},
        {0x0003, 0, 19, "##..............##.."},
        {0xFFFF, 0, 19, "####################"},
    };
  // clang-format on
  for (const pattern_case &c : cases) {
    cleardevice();
    setcolor(7);
    setlinestyle(LINE_USER, c.pattern, 1);
    line(c.x1, 5, c.x2, 5);
    std::string got;
    for (int x = 0; x < 20; x++) got += screen_pixel(x, 5) == 7 ? '#' : '.';
    EXPECT_EQ(got, c.row) << std::hex << c.pattern << " from x=" << std::dec << c.x1;
  }
  cleardevice();
  setlinestyle(LINE_SOLID, 0x1111, 1); // solid ignores the pattern
  line(0, 5, 19, 5);
  EXPECT_EQ(count_colour(0, 5, 19, 5, 7), 20);
}

TEST_F(drawing, lines_include_both_ends_and_follow_bresenham) {
  const char *rows[] = {"##....", "..##..", "....##"};
  for (int dir = 0; dir < 2; dir++) { // either way round: the same pixels
    cleardevice();
    setcolor(15);
    if (dir == 0)
      line(0, 0, 5, 2);
    else
      line(5, 2, 0, 0);
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 6; x++)
        EXPECT_EQ(screen_pixel(x, y) == 15, rows[y][x] == '#') << x << "," << y << " dir " << dir;
    EXPECT_EQ(count_lit(0, 0, 20, 20), 6);
  }
  cleardevice();
  line(7, 7, 7, 7); // a point
  EXPECT_EQ(count_lit(0, 0, 20, 20), 1);
  EXPECT_EQ(screen_pixel(7, 7), 15);
}

TEST_F(drawing, lineto_draws_from_the_position_that_line_leaves_alone) {
  setcolor(3);
  moveto(0, 0);
  line(50, 50, 60, 60);
  lineto(3, 0); // from (0,0), not from (60,60)
  EXPECT_EQ(count_colour(0, 0, 3, 0, 3), 4);
  lineto(3, 2); // and on from (3,0)
  EXPECT_EQ(count_colour(3, 0, 3, 2, 3), 3);
  EXPECT_EQ(count_lit(0, 0, 49, 49), 6);
}

TEST_F(drawing, viewport_moves_the_origin_and_never_clips) {
  setviewport(40, 10, 100, 100, 1);
  setcolor(5);
  line(-10, 0, -10, 0); // left of the viewport
  EXPECT_EQ(screen_pixel(30, 10), 5);
  lineto(2, 0); // the position became (0,0)
  EXPECT_EQ(count_colour(40, 10, 42, 10, 5), 3);
  setfillstyle(FILL_SOLID, 6);
  bar(200, 200, 200, 200); // beyond the viewport's corner
  EXPECT_EQ(screen_pixel(240, 210), 6);
  cleardevice(); // keeps the viewport
  line(0, 0, 0, 0);
  EXPECT_EQ(screen_pixel(40, 10), 5);
}

TEST_F(drawing, a_label_at_minus_42_starts_off_the_screen_and_ends_left_of_minus_5) {
  setcolor(15);
  settextstyle(FONT_SMALL, TEXT_HORIZ, 4);
  setviewport(40, 100, 600, 300, 0);
  outtextxy(-42, 10, "88888"); // a "%5ld" label
  setviewport(0, 0, SCREEN_W - 1, SCREEN_H - 1, 0);
  outtextxy(300, 10, "88888"); // the same, all on screen
  int cut = 0, shown = 0;
  for (int y = 0; y < 30; y++)
    for (int x = -2; x < 38; x++) {
      uint8_t whole = screen_pixel(302 + x, y + 10), left = screen_pixel(x, y + 110);
      if (x < 0)
        cut += whole != 0;
      else
        EXPECT_EQ(left, whole) << x << "," << y;
      shown += x >= 0 && left != 0;
    }
  EXPECT_GT(cut, 0); // some of it was left of x = 0
  EXPECT_GT(shown, 20);
  EXPECT_EQ(count_lit(35, 100, 639, 399), 0); // ends left of viewport x = -5
}

TEST_F(drawing, cleardevice_keeps_the_text_and_clear_text_keeps_the_graphics) {
  setfillstyle(FILL_SOLID, 12);
  bar(0, 0, 9, 9);
  console_printf("HELLO");
  moveto(30, 30);
  cleardevice();
  EXPECT_EQ(text_row(1), "HELLO");
  EXPECT_EQ(count_lit(0, 0, SCREEN_W - 1, SCREEN_H - 1), 0);
  setcolor(1);
  lineto(1, 0); // position went back to (0,0)
  EXPECT_EQ(count_colour(0, 0, 1, 0, 1), 2);

  bar(0, 0, 9, 9);
  console_printf("\x1b[2J");
  EXPECT_EQ(text_row(1), "");
  EXPECT_EQ(count_colour(0, 0, 9, 9, 12), 100);
}

// A clear of a clear plane leaves its memory alone: whatever drew since, in a pass kept to
// boxes too, must make the next clear a real one.
TEST_F(drawing, a_clear_clears_whatever_drew_since_the_last) {
  void (*const draws[])() = {
      [] { bar(5, 5, 20, 20); },
      [] { line(0, 399, 639, 0); },
      [] { rectangle(100, 100, 200, 150); },
      [] { outtextxy(300, 200, "123.4"); },
      [] {
        const int boxes[1][4] = {{0, 0, 50, 50}};
        pass_open(boxes, 1);
        bar(0, 0, 639, 399);
        pass_close();
      },
  };
  for (auto draw : draws) {
    cleardevice();
    cleardevice();
    EXPECT_EQ(count_lit(0, 0, SCREEN_W - 1, SCREEN_H - 1), 0);
    setcolor(9);
    setfillstyle(FILL_SOLID, 9);
    draw();
    EXPECT_GT(count_lit(0, 0, SCREEN_W - 1, SCREEN_H - 1), 0);
    cleardevice();
    EXPECT_EQ(count_lit(0, 0, SCREEN_W - 1, SCREEN_H - 1), 0);
  }
}

TEST_F(drawing, nothing_outside_the_screen_is_drawn_or_breaks) {
  setcolor(15);
  setfillstyle(FILL_SOLID, 15);
  bar(-32768, -32768, 32767, 32767);
  EXPECT_EQ(count_colour(0, 0, SCREEN_W - 1, SCREEN_H - 1, 15), SCREEN_W * SCREEN_H);
  cleardevice();
  line(-32768, 200, 32767, 200);
  EXPECT_EQ(count_colour(0, 200, SCREEN_W - 1, 200, 15), SCREEN_W);
  EXPECT_EQ(count_lit(0, 0, SCREEN_W - 1, 199), 0);
  cleardevice();
  // far off the screen in every direction, and arguments wider than the game's 16 bits
  const int far[] = {INT_MIN, -40000, -32768, -1, SCREEN_W, SCREEN_H, 32767, 40000, INT_MAX};
  for (int a : far)
    for (int b : far) {
      setviewport(a, b, a, b, 0);
      line(a, b, b, a);
      rectangle(a, b, b, a);
      bar(a, b, a, b);
      moveto(a, b);
      lineto(b, a);
      outtextxy(a, b, "12345");
    }
  EXPECT_EQ(screen_pixel(-1, 0), 0);
  EXPECT_EQ(screen_pixel(SCREEN_W, 0), 0);
  EXPECT_EQ(screen_pixel(0, SCREEN_H), 0);
}
