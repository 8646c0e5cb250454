// The volume pane and the data line on the headless screen.
#include "chart/chart_fixture.h"

using namespace chart_test;

namespace {

// Checks how volumes become rows, then draws the volume pane and the data line and counts or
// compares pixels. The mapping test sets vol_hi itself. The pane tests load bars, choose a window
// and call set_scale, in that order, because the drawing depends on the vol_hi this leaves. The
// data line tests skip set_scale and compare with a reference screen, or count what is left of a
// background of colour 8.
class volume_pane : public chart_fixture {};

struct vol_case {
  int32_t top;
  float v;
  int16_t row;
  const char *why;
};

// The row is 70 - v * 70 / vol_hi with the fraction cut off: for 7 of 500 that is 70 - 0.98 =
// 69.02, so 69. Multiplying first matters for 29 of 35, where 2030 / 35 is exactly 58 and gives
// row 12.
TEST(vol_to_y, maps_volumes_to_rows_truncating_toward_zero) {
  // clang-format off
  const vol_case cases[] = {
      {500, 500, 0, "the highest volume reaches the top"},
      {500, 0, 70, "no volume is the bottom edge"},
      {500, 250, 35, "half way"},
      {500, 7, 69, "below vol_hi / 70: 70 minus a fraction truncates to 69"},
      {35, 29, 12, "product, then quotient: 29 / 35 first would give 11"},
      {500, -250, 105, "a negative volume hangs below the bottom edge"},
      {0, 0, 70, "no positive top of the scale: the bottom edge"},
      {0, 5, 70, "no positive top of the scale: the bottom edge"},
      {-3, 2, 70, "no positive top of the scale: the bottom edge"},
  };
  // clang-format on
  for (const vol_case &c : cases) {
    vol_hi = c.top;
    EXPECT_EQ(vol_to_y(c.v), c.row) << c.why << " (vol_hi " << c.top << ", v " << c.v << ")";
  }
}

TEST_F(volume_pane, bars_stand_on_the_bottom_edge_of_the_frame) {
  set_bars({{960101, 1100, 1100, 1100, 1100, 500},
            {960102, 1100, 1100, 1100, 1100, 0},
            {960103, 1100, 1100, 1100, 1100, 1},
            {960104, 1100, 1100, 1100, 1100, 250},
            {960105, 1100, 1100, 1100, 1100, 9999}}); // the next bar, not on the chart
  // The window's end is exclusive, so the 9999 of bar 4 must not raise the scale; vol_hi stays
  // 500.
  set_window(0, 4);
  set_scale();
  ASSERT_EQ(vol_hi, 500);
  draw_volume_pane();

  struct column {
    // Pane row 0 is screen row 310, so volume 250 gives 310 + 35 = 345, and volume 1 gives 70 -
    // 0.14, cut to 69, hence 379.
    int top; // screen row of the bar's top; every bar ends on row 380
  } bars[] = {{310}, {380}, {379}, {345}};
  int white = 0;
  for (int k = 0; k < 4; k++) {
    SCOPED_TRACE("bar " + std::to_string(k));
    int cx = 40 + 6 * k;
    // Both end rows count, so a volume of 0 still paints one row, on 380.
    int rows = 380 - bars[k].top + 1;
    EXPECT_EQ(count_colour(cx - 2, bars[k].top, cx + 2, 380, 15), 5 * rows);
    EXPECT_EQ(count_colour(cx - 2, 306, cx + 2, bars[k].top - 1, 15), 0);
    // Bars are 6 pixels apart and 5 wide, which leaves this one column free between neighbours.
    EXPECT_EQ(count_colour(cx - 3, 306, cx - 3, 380, 15), 0) << "5 pixels wide";
    white += 5 * rows;
  }
  // The bars add up to 5 * (71 + 1 + 2 + 36) = 550 pixels; a larger count would mean that
  // something else was drawn in white.
  EXPECT_EQ(count_colour(0, 0, 639, 399, 15), white) << "nothing else is white";

  // The frame, less its bottom edge where the bars cover it.
  EXPECT_EQ(count_colour(30, 305, 639, 305, 7), 610);
  EXPECT_EQ(count_colour(30, 380, 639, 380, 7), 610 - 4 * 5);
  EXPECT_EQ(count_colour(30, 305, 30, 380, 7), 76);
  EXPECT_EQ(count_colour(639, 305, 639, 380, 7), 76);
  EXPECT_EQ(count_colour(31, 306, 638, 379, 7), 0);
}

TEST_F(volume_pane, without_a_positive_top_every_bar_is_one_row_on_the_bottom_edge) {
  set_bars({{960101, 1100, 1100, 1100, 1100, 0}, {960102, 1100, 1100, 1100, 1100, 0}});
  set_window(0, 2);
  set_scale();
  ASSERT_EQ(vol_hi, 0);
  draw_volume_pane();
  // Two bars of 5 pixels by one row make the whole 10.
  EXPECT_EQ(count_colour(0, 0, 639, 399, 15), 10);
  EXPECT_EQ(count_colour(38, 380, 42, 380, 15) + count_colour(44, 380, 48, 380, 15), 10);
}

struct data_case {
  const char *name;
  // Close of the bar before the window; the figure in parentheses is the last close less this one,
  // as in 995 - 1020 = -25.
  int32_t prev_close;
  bar_row last;
  const char *text;
};

TEST_F(volume_pane, data_line_shows_the_figures_of_the_last_bar_on_the_chart) {
  // clang-format off
  const data_case cases[] = {
      {"a fall of 25", 1020, {960102, 980, 1000, 970, 995, 12345},
       "  980  1000   970  [ 995 ] 12345 ( -25)"},
      {"unchanged", 995, {960102, 990, 999, 985, 995, 5}, "  990   999   985  [ 995 ]     5 (  +0)"},
      {"a rise past four places", 100000, {960102, 101000, 102000, 100500, 101234, 70},
       "101000 102000 100500  [ 101234 ]    70 (+1234)"},
  };
  // clang-format on
  for (const data_case &c : cases) {
    SCOPED_TRACE(c.name);
    // The third bar lies past the window, so its sevens would show up if the line were taken from
    // the end of the data.
    set_bars({{960101, 1, 1, 1, c.prev_close, 1}, c.last, {960103, 7, 7, 7, 7, 7}});
    set_window(1, 2);
    show_data = 1;
    screen_copy want = reference_screen(
        [&] {
          setfillstyle(FILL_SOLID, 0);
          bar(10, 384, 320, 398);
          text_at(0, 0, 10, 384, 14, c.text, 5);
          text_at(0, 0, 400, 200, 14, "88"); // back at the chart size afterwards
        },
        8);
    fill_screen(8);
    draw_data_line();
    // Drawn after the data line, which uses size 5, so this text matches the reference only if the
    // chart's size is back.
    outtextxy(400, 200, "88");
    screen_copy got = grab_screen();
    EXPECT_EQ(region_diff(got, want, 0, 381, 639, 399), "");
    EXPECT_EQ(region_diff(got, want, 390, 190, 460, 215), "") << "text size back to 4";
    // Guards against a match between two screens without any text.
    EXPECT_GT(count_colour(0, 381, 639, 399, 14), 100);
  }
}

// Five-digit figures everywhere still fit the erase box, so the next pass wipes every pixel
// of the last one and the banner beside it is never painted over.
TEST_F(volume_pane, the_widest_data_line_stays_inside_its_erase_box) {
  set_bars({{960101, 1, 1, 1, 1, 1}, {960102, 99900, 99900, 99900, 99900, 99999}});
  set_window(1, 2);
  show_data = 1;
  fill_screen(8);
  draw_data_line();
  EXPECT_GT(count_colour(10, 384, 320, 398, 14), 100);
  // Columns 321 to 639 and rows 381 to 399 must all keep the background colour.
  EXPECT_EQ(count_colour(321, 381, 639, 399, 8), 319 * 19) << "nothing right of the box";
}

TEST_F(volume_pane, data_line_off_still_erases_its_box) {
  set_bars({{960101, 1, 1, 1, 1, 1}, {960102, 2, 2, 2, 2, 2}});
  set_window(1, 2);
  show_data = 2;
  fill_screen(8);
  draw_data_line();
  EXPECT_EQ(count_colour(10, 384, 320, 398, 0), 311 * 15);
  // The same count over the whole screen as inside the box proves that no black pixel fell outside
  // it.
  EXPECT_EQ(count_colour(0, 0, 639, 399, 0), 311 * 15) << "nothing outside the box";
  EXPECT_EQ(count_colour(0, 0, 639, 399, 14), 0);
}

} // namespace
