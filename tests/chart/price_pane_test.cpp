// The chart's scale, the price mapping and the price pane on the headless screen.
#include <set>

#include "chart/chart_fixture.h"
#include "support/real_calendar.h"

using namespace chart_test;

namespace {

class price_pane : public chart_fixture {};

// Calendar days from one date on, one bar each, all at one price.
std::vector<bar_row> days_from(int32_t first, int count, int32_t price = 1100) {
  std::vector<bar_row> bars;
  for (int i = 0; i < count; i++)
    bars.push_back({fixture::real_date_after(first, i), price, price, price, price, 100});
  return bars;
}

struct step_case {
  int32_t low, high;
  int16_t step;
};

TEST_F(price_pane, set_scale_takes_the_step_from_the_range_of_the_bars_on_the_chart) {
  // clang-format off
  const step_case cases[] = {
      {1000, 11000, 2000}, {1000, 10999, 1000}, {1000, 6000, 1000}, {1000, 5999, 500},
      {1000, 3000, 500},   {1000, 2999, 200},   {1000, 2000, 200},  {1000, 1999, 100},
      {1000, 1500, 100},   {1000, 1499, 50},    {1000, 1200, 50},   {1000, 1199, 20},
      {1000, 1100, 20},    {1000, 1099, 10},    {1000, 1050, 10},   {1000, 1049, 5},
      {1000, 1000, 5},
  };
  // clang-format on
  for (const step_case &c : cases) {
    SCOPED_TRACE("range " + std::to_string(c.high - c.low));
    // Bars 0 and 3 lie outside the window [1, 3) and must not count.
    set_bars({{960101, 500, 99999, 1, 500, 999},
              {960102, c.high, c.high, c.high, c.high, 7},
              {960103, c.low, c.low, c.low, c.low, 9},
              {960104, 500, 99999, 1, 500, 999}});
    set_window(1, 3);
    set_scale();
    EXPECT_EQ(price_step, c.step);
    EXPECT_EQ(price_hi, c.high + c.step);
    EXPECT_EQ(price_lo, c.low - c.step);
    EXPECT_EQ(vol_hi, 9);
  }
}

TEST_F(price_pane, set_scale_clears_the_screen) {
  set_bars({{960101, 100, 110, 90, 105, 10}, {960102, 100, 110, 90, 105, 10}});
  set_window(0, 2);
  setfillstyle(FILL_SOLID, 5);
  bar(0, 0, 639, 399);
  set_scale();
  EXPECT_EQ(count_colour(0, 0, 639, 399, 0), SCREEN_W * SCREEN_H);
}

struct row_case {
  int32_t lo, hi;
  float price;
  int16_t row;
  const char *why;
};

TEST(price_to_y, maps_prices_to_rows_truncating_toward_zero) {
  // clang-format off
  const row_case cases[] = {
      {1000, 1240, 1240, 0, "the top of the scale is row 0"},
      {1000, 1240, 1000, 240, "the bottom of the scale is row 240"},
      {1000, 1240, 1100, 140, "in between, linear"},
      {0, 2400, 1403, 99, "99.7 truncates to 99"},
      {0, 2400, 2435, -3, "-3.5 truncates toward zero to -3"},
      {-5, 45, 0, 0, "a price of 0 is row 0 whatever the scale"},
      {1000, 1058, 1029, 120, "product, then quotient: 240 / 58 first would give 119"},
      {1000, 88407, 36327, 142, "extended precision: single precision would give 143"},
      {1000, 1240, 1000000, INT16_MIN, "far above the scale: held at the 16-bit edge"},
      {1000, 1240, -1000000, INT16_MAX, "far below the scale: held at the 16-bit edge"},
  };
  // clang-format on
  for (const row_case &c : cases) {
    price_lo = c.lo;
    price_hi = c.hi;
    EXPECT_EQ(price_to_y(c.price), c.row) << c.why;
  }
}

// Scale with one row per yen: row = 1240 - price, screen row = 1270 - price.
void one_row_per_yen() {
  price_lo = 1000;
  price_hi = 1240;
}

TEST_F(price_pane, candles_have_their_colours_bodies_and_wicks) {
  set_bars({{960101, 1100, 1180, 1080, 1150, 10},   // rising: red, body rows 90..140
            {960102, 1150, 1180, 1080, 1100, 10},   // falling: cyan, same rows
            {960103, 1120, 1130, 1110, 1120, 10}}); // open = close: red, one row
  set_window(0, 3);
  one_row_per_yen();
  draw_price_pane();

  const int colour[] = {4, 3, 4};
  for (int k = 0; k < 2; k++) {
    SCOPED_TRACE("bar " + std::to_string(k));
    int cx = 40 + 6 * k;
    EXPECT_EQ(count_colour(cx - 2, 120, cx + 2, 170, colour[k]), 5 * 51) << "body";
    EXPECT_EQ(count_colour(cx - 3, 120, cx - 3, 170, 0), 51) << "body is 5 pixels wide";
    EXPECT_EQ(count_colour(cx + 3, 120, cx + 3, 170, 0), 51) << "body is 5 pixels wide";
    EXPECT_EQ(count_colour(cx - 2, 119, cx + 2, 119, colour[k]), 1) << "only the wick above";
    EXPECT_EQ(count_colour(cx - 2, 171, cx + 2, 171, colour[k]), 1) << "only the wick below";
    EXPECT_EQ(count_colour(cx, 90, cx, 190, colour[k]), 101) << "wick from high to low";
    EXPECT_EQ(screen_pixel(cx, 89), 0);
    EXPECT_EQ(screen_pixel(cx, 191), 0);
  }
  int cx = 52;
  EXPECT_EQ(count_colour(cx - 2, 150, cx + 2, 150, 4), 5) << "one-row body on row 150";
  EXPECT_EQ(count_colour(cx - 2, 149, cx + 2, 149, 4), 1) << "above the body only the wick";
  EXPECT_EQ(count_colour(cx - 2, 151, cx + 2, 151, 4), 1) << "below the body only the wick";
  EXPECT_EQ(count_colour(cx, 140, cx, 160, 4), 21);
  EXPECT_EQ(count_colour(cx, 139, cx, 139, 4) + count_colour(cx, 161, cx, 161, 4), 0);
}

TEST_F(price_pane, frame_banner_and_layer_line) {
  set_bars({{960101, 1100, 1100, 1100, 1100, 10}});
  set_window(0, 1);
  one_row_per_yen();
  show_date = 1;  // odd: on (one bar has no month change, so no grid is drawn)
  show_price = 2; // even: off
  show_avg = 3;
  show_rci = 0;
  show_data = 7;
  screen_copy want = reference_screen([] {
    text_at(0, 0, 322, 386, 10, "TRAVEKON.EXE Ver.1.2");
    text_at(0, 0, 30, 292, 14, "[F1]:DATE=ON   [F2]:PRICE=OFF  [F3]:AVG=ON   [F4]:RCI=OFF  [F5]:DATA=ON   ");
  });
  ASSERT_GT(count_colour(0, 0, 639, 399, 0), 0);
  draw_price_pane();
  screen_copy got = grab_screen();
  EXPECT_EQ(region_diff(got, want, 0, 286, 639, 304), "") << "layer line";
  EXPECT_EQ(region_diff(got, want, 322, 382, 639, 399), "") << "banner";
  int written = 0;
  for (uint8_t c : want) written += c != 0;
  EXPECT_GT(written, 200) << "the reference texts have pixels to compare";

  // The frame: solid colour 7 all round, nothing inside but the candle.
  EXPECT_EQ(count_colour(30, 20, 639, 20, 7), 610);
  EXPECT_EQ(count_colour(30, 280, 639, 280, 7), 610);
  EXPECT_EQ(count_colour(30, 20, 30, 280, 7), 261);
  EXPECT_EQ(count_colour(639, 20, 639, 280, 7), 261);
  EXPECT_EQ(count_colour(31, 21, 638, 279, 7), 0);
  EXPECT_EQ(screen_pixel(29, 100) + screen_pixel(100, 19) + screen_pixel(100, 281), 0);
}

struct date_label {
  int k;
  const char *text;
};

struct date_case {
  const char *name;
  int16_t period;
  std::vector<bar_row> bars;
  int16_t width;
  std::vector<date_label> labels;
};

std::vector<bar_row> month_ends(int32_t first_month_end, int count) {
  // Bars on the 28th of consecutive months: one per month, as a monthly chart has.
  std::vector<bar_row> bars;
  int32_t yy = first_month_end / 10000, mm = first_month_end / 100 % 100;
  for (int i = 0; i < count; i++) {
    bars.push_back({yy * 10000 + mm * 100 + 28, 1100, 1100, 1100, 1100, 100});
    if (++mm > 12) {
      mm = 1;
      yy++;
    }
  }
  return bars;
}

TEST_F(price_pane, date_grid_labels_the_first_bar_of_each_even_month_or_new_year) {
  // clang-format off
  const date_case cases[] = {
      {"16 January to 20 April", 0, days_from(960116, 96), 6, {{16, "9602"}, {76, "9604"}}},
      {"from 1 February", 0, days_from(960201, 80), 6, {{60, "9604"}}},
      {"over a new year", 1, days_from(951120, 112), 4, {{11, "9512"}, {73, "9602"}}},
      {"monthly, July to June", 2, month_ends(950728, 12), 6, {{6, "96"}}},
      // From 2000 on the year shows by its last two digits, as before 2000.
      {"2019, daily", 0, days_from(1190916, 80), 6, {{15, "1910"}, {76, "1912"}}},
      {"into 2000, weekly", 1, days_from(991120, 112), 4, {{11, "9912"}, {73, "0002"}}},
      {"monthly, into 2000", 2, month_ends(990728, 12), 6, {{6, "00"}}},
      {"monthly, into 2020", 2, month_ends(1190728, 12), 6, {{6, "20"}}},
      {"2100, daily", 0, days_from(2000116, 96), 6, {{16, "0002"}, {75, "0004"}}},
  };
  // clang-format on
  for (const date_case &c : cases) {
    SCOPED_TRACE(c.name);
    set_bars(c.bars);
    set_window(0, static_cast<int16_t>(c.bars.size()));
    bar_width = c.width;
    chart_period = c.period;
    show_date = 1;
    one_row_per_yen();
    screen_copy want = reference_screen([&] {
      for (const date_label &l : c.labels) text_at(40, 30, l.k * c.width - 11, 252, 7, l.text);
    });
    cleardevice();
    draw_price_pane();
    screen_copy got = grab_screen();
    EXPECT_EQ(region_diff(got, want, 0, 281, 639, 290), "") << "labels below the frame";

    std::set<int> line_x;
    for (const date_label &l : c.labels) line_x.insert(40 + l.k * c.width);
    for (int x = 31; x <= 638; x++) {
      int dots = count_colour(x, 21, x, 279, 7);
      if (line_x.count(x)) {
        EXPECT_GE(dots, 60) << "dotted line at x " << x;
      } else {
        EXPECT_EQ(dots, 0) << "no line at x " << x;
      }
    }
  }
}

// The grid's lines and labels as the window grows, moves on, moves back and changes its bars'
// period: each picture that of the same window drawn afresh (the marks found on the bars of a
// pass before are kept for the next).
TEST_F(price_pane, the_date_grid_of_a_window_that_moves_is_that_window_s_own) {
  set_bars(days_from(951001, 400));
  bar_width = 6;
  show_date = 1;
  one_row_per_yen();
  struct step {
    int16_t start, cur, period;
    bool new_bars = false; // other dates on the same bars
  };
  // clang-format off
  const step steps[] = {
      {0, 60, 0}, {0, 61, 0}, {0, 92, 0}, {40, 80, 0}, {40, 132, 0}, {0, 50, 0}, {0, 51, 0},
      {100, 160, 0}, {128, 200, 0}, {200, 290, 0}, {200, 291, 0}, {200, 240, 0}, {200, 241, 2},
      {201, 261, 2}, {201, 262, 0}, {201, 263, 0, true}, {201, 264, 2, true},
  };
  // clang-format on
  auto draw = [this](const step &s) {
    set_window(s.start, s.cur);
    chart_period = s.period;
    cleardevice();
    draw_price_pane();
    return grab_screen();
  };
  int32_t first_day = 951001;
  for (const step &s : steps) {
    SCOPED_TRACE("bars " + std::to_string(s.start) + " .. " + std::to_string(s.cur) + ", period " +
                 std::to_string(s.period) + (s.new_bars ? ", new bars" : ""));
    if (s.new_bars) set_bars(days_from(first_day += 17, 400));
    screen_copy got = draw(s);
    draw(step{399, 400, s.period}); // another window and other bars before: nothing kept
    bars_changed();
    screen_copy want = draw(s);
    ASSERT_EQ(region_diff(got, want, 0, 0, 639, 399), "");
  }
}

// A daily chart of 2019 from market days, as a game on modern prices shows it; the picture is kept
// as date_labels_2019.png in the test's build directory for a look.
TEST_F(price_pane, a_chart_of_2019_labels_its_months_with_the_year_s_last_two_digits) {
  set_market_bars(1190102, 1191231, 7, 1500);
  const int16_t start = 100, width = 6;
  bar_width = width;
  chart_period = 0;
  set_window(start, static_cast<int16_t>(start + 440 / width));
  show_date = show_price = 1;
  // The first bar of each even month after the first bar's month: "19" and the month.
  std::vector<std::pair<int, std::string>> labels;
  int ref = date[start] / 100 % 100;
  for (int i = start + 1; i < cur_pos; i++) {
    int month = date[i] / 100 % 100;
    if (month == ref || month % 2 != 0) continue;
    char text[8];
    snprintf(text, sizeof text, "19%02d", month);
    labels.emplace_back(i - start, text);
    ref = month;
  }
  ASSERT_EQ(labels.size(), 2u); // June to August 2019: "1906", "1908"
  screen_copy want = reference_screen([&] {
    for (auto &[k, text] : labels) text_at(40, 30, k * width - 11, 252, 7, text.c_str());
  });
  set_scale();
  draw_price_pane();
  EXPECT_TRUE(write_screenshot(CHART_SHOT_DIR "/date_labels_2019.png"));
  EXPECT_EQ(region_diff(grab_screen(), want, 0, 281, 639, 290), "");
}

struct level {
  int row; // screen row
  const char *label;
};

struct grid_case {
  const char *name;
  int32_t low, high;
  std::vector<level> levels;
};

TEST_F(price_pane, price_grid_skips_levels_below_the_frame_and_stops_above_it) {
  // clang-format off
  const grid_case cases[] = {
      // hi 10150 (labels divided by 10), lo 8600, step 200: 8400 falls below the frame and
      // is skipped, 10200 stands just above the frame's top, 10400 ends the grid.
      {"above 10000",
       8800,
       9950,
       {{270, "  860"}, {239, "  880"}, {208, "  900"}, {177, "  920"}, {146, "  940"},
        {115, "  960"}, {84, "  980"}, {53, " 1000"}, {23, " 1020"}}},
      // hi exactly 10000: labels in yen.
      {"at 10000",
       8800,
       9800,
       {{270, " 8600"}, {235, " 8800"}, {201, " 9000"}, {167, " 9200"}, {132, " 9400"},
        {98, " 9600"}, {64, " 9800"}, {30, "10000"}}},
      // 2000-yen levels less than 10 pixels apart: no grid at all.
      {"levels too close", 3000, 60000, {}},
  };
  // clang-format on
  for (const grid_case &c : cases) {
    SCOPED_TRACE(c.name);
    set_bars({{960101, c.low, c.high, c.low, c.high, 10}, {960102, c.low, c.high, c.low, c.low, 10}});
    set_window(0, 2);
    show_price = 1;
    screen_copy want = reference_screen([&] {
      setviewport(0, 0, 639, 399, 0);
      setcolor(7);
      rectangle(30, 20, 639, 280);
      for (const level &l : c.levels) text_at(40, 30, -42, l.row - 30 - 6, 7, l.label);
    });
    set_scale();
    draw_price_pane();
    screen_copy got = grab_screen();
    EXPECT_EQ(region_diff(got, want, 0, 0, 34, 289), "") << "labels left of the pane";

    std::set<int> rows;
    for (const level &l : c.levels) rows.insert(l.row);
    for (int y = 0; y < SCREEN_H; y++) {
      int n = count_colour(100, y, 600, y, 7);
      if (y == 20 || y == 280) {
        EXPECT_EQ(n, 501) << "frame row " << y;
      } else if (rows.count(y)) {
        EXPECT_EQ(n, 125) << "dotted grid row " << y;
      } else {
        EXPECT_EQ(n, 0) << "row " << y;
      }
    }
    for (const level &l : c.levels) {
      EXPECT_EQ(count_colour(35, l.row, 38, l.row, 7), 1) << "grid starts at pane x -5";
    }
  }
}

} // namespace
