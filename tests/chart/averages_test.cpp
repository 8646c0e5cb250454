// The moving averages: their values, lines and label boxes.
#include <climits>
#include <cstring>
#include <limits>
#include <random>

#include "chart/chart_fixture.h"

using namespace chart_test;

namespace {

class averages : public chart_fixture {
protected:
  // 130 bars with closes 1000 + i; bars 100 .. 119 on the chart, bar 120 next.
  void rising_history() {
    std::vector<int32_t> closes;
    for (int i = 0; i < 130; i++) closes.push_back(1000 + i);
    set_closes(closes);
    set_window(100, 120);
    price_lo = 1000; // one row per yen: screen row 1270 - price
    price_hi = 1240;
  }
};

struct value_case {
  std::vector<int32_t> closes;
  int16_t n;
  std::vector<float> line;
};

TEST_F(averages, each_entry_is_the_mean_of_the_n_closes_ending_there) {
  // clang-format off
  const value_case cases[] = {
      {{100, 102, 104, 106}, 3, {0, 0, 102, 104}},
      {{100, 102, 104, 106}, 1, {100, 102, 104, 106}},
      {{100, 102, 104, 106}, 4, {0, 0, 0, 103}},
      {{100, 102, 104, 106}, 5, {0, 0, 0, 0}},  // longer than the history: no full window
      {{1, 2}, 2, {0, 1.5f}},
  };
  // clang-format on
  for (const value_case &c : cases) {
    SCOPED_TRACE("period " + std::to_string(c.n));
    set_closes(c.closes);
    std::vector<float> buf(c.closes.size(), -1.0f);
    fill_averages(buf.data(), c.n);
    EXPECT_EQ(buf, c.line);
  }
}

TEST_F(averages, running_sum_agrees_with_the_direct_mean_over_every_window) {
  std::mt19937 gen(4);
  std::uniform_int_distribution<int32_t> price(1, 200000);
  std::vector<int32_t> closes(3000);
  for (int32_t &c : closes) c = price(gen);
  set_closes(closes);
  std::vector<float> buf(closes.size());
  for (int16_t n = 1; n <= 300; n += (n < 30 ? 1 : 7)) {
    fill_averages(buf.data(), n);
    int64_t sum = 0;
    for (int i = 0; i < bar_count; i++) {
      sum += closes[i];
      if (i >= n) sum -= closes[i - n];
      float want = i < n - 1 ? 0 : static_cast<float>(static_cast<double>(sum) / n);
      if (buf[i] != want) {
        ADD_FAILURE() << "period " << n << " bar " << i << ": " << buf[i] << ", want " << want;
        return;
      }
    }
  }
}

TEST_F(averages, lines_are_dotted_through_the_candle_centres) {
  std::vector<int32_t> closes(130, 1100);
  closes[118] = 1130;
  closes[119] = 1160;
  set_closes(closes);
  set_window(100, 120);
  price_lo = 1000;
  price_hi = 1240;
  avg_days[0] = 1;
  avg_count = 1;
  draw_averages();
  // Every second pixel, each segment starting on its candle centre: x 40, 42, ... 142.
  EXPECT_EQ(count_colour(40, 170, 142, 170, 2), 52);
  EXPECT_EQ(count_colour(41, 170, 41, 170, 2), 0);
  EXPECT_EQ(screen_pixel(148, 140), 2) << "centre of bar 118 at 1130";
  EXPECT_EQ(screen_pixel(154, 110), 2) << "centre of bar 119 at 1160";
  EXPECT_EQ(count_colour(155, 0, 560, 399, 2), 0) << "nothing beyond the last bar shown";
}

TEST_F(averages, bars_before_a_lines_first_average_run_along_the_top_edge) {
  // Period 110 has its first average at bar 109; bars 100 .. 108 are at row 0, screen row 30,
  // although the line of period 1 drawn before it filled the buffer with averages.
  std::vector<int32_t> closes(130, 1100);
  set_closes(closes);
  set_window(100, 120);
  price_lo = 1000;
  price_hi = 1240;
  avg_days[0] = 500; // longer than the history: along the top edge all the way
  avg_days[1] = 1;
  avg_days[2] = 110;
  avg_count = 3;
  draw_averages();
  EXPECT_EQ(count_colour(90, 30, 154, 30, 2), 33);
  EXPECT_EQ(count_colour(40, 31, 560, 399, 2), 0);
  EXPECT_EQ(count_colour(40, 30, 88, 30, 4), 25);
  EXPECT_EQ(screen_pixel(94, 170), 4) << "bar 109 at its average";
}

TEST_F(averages, label_boxes_show_the_period_and_the_average_of_the_last_bar_shown) {
  rising_history();
  const int16_t periods[] = {1, 3, 25, 110, 500};
  const char *names[] = {"avg(  1)", "avg(  3)", "avg( 25)", "avg(110)", "avg(500)"};
  // Bar 119 (the last shown), not bar 120 on which orders fill.
  const char *values[] = {"1119.0", "1118.0", "1107.0", "1064.5", "   0.0"};
  for (int k = 0; k < 5; k++) avg_days[k] = periods[k];
  avg_count = 5;
  screen_copy want = reference_screen(
      [&] {
        for (int k = 0; k < 5; k++) {
          setviewport(40, 30, 639, 399, 0);
          setfillstyle(FILL_SOLID, 0);
          bar(550, 200 + 20 * k, 593, 220 + 20 * k);
          text_at(40, 30, 550, 200 + 20 * k, k + 2, names[k]);
          text_at(40, 30, 550, 210 + 20 * k, k + 2, values[k]);
        }
      },
      8);
  fill_screen(8);
  draw_averages();
  screen_copy got = grab_screen();
  EXPECT_EQ(region_diff(got, want, 560, 200, 639, 399), "");
  // Below the texts the boxes are plain black: the first spans screen x 590 .. 633 and the
  // fifth ends on screen row 330, inside the volume pane.
  EXPECT_EQ(count_colour(590, 248, 633, 248, 0), 44);
  EXPECT_EQ(screen_pixel(589, 248), 8);
  EXPECT_EQ(screen_pixel(634, 248), 8);
  EXPECT_EQ(count_colour(590, 328, 633, 330, 0), 132);
  EXPECT_EQ(count_colour(590, 331, 633, 331, 8), 44);
}

TEST_F(averages, leave_the_price_pane_dotted_with_a_black_fill_even_without_memory) {
  for (bool no_memory : {false, true}) {
    SCOPED_TRACE(no_memory ? "no memory" : "memory");
    rising_history();
    area_fail_countdown = no_memory ? 0 : -1;
    fill_screen(8);
    draw_averages();
    if (no_memory) {
      EXPECT_EQ(count_colour(0, 0, 639, 399, 8), SCREEN_W * SCREEN_H) << "nothing drawn";
    }
    setcolor(1);
    line(0, -20, 15, -20); // screen row 10 from x 40
    bar(0, -25, 0, -25);   // screen (40, 5)
    EXPECT_EQ(count_colour(40, 10, 55, 10, 1), 8) << "dotted 0x5555";
    EXPECT_EQ(screen_pixel(40, 5), 0) << "black fill at the pane's origin";
  }
}

// The labels' values are written without printf, and must read exactly as "%6.1f" writes them:
// halves of a tenth (exact in binary) to the even tenth, negative values that round to 0 as
// -0.0, the widest values, and what is no number at all.
TEST(tenths_label, reads_as_printf_writes_it) {
  std::vector<float> values = {0.0f,
                               -0.0f,
                               0.05f,
                               0.25f,
                               -0.25f,
                               0.75f,
                               2.5f,
                               -2.45f,
                               99.95f,
                               -100.0f,
                               1234.55f,
                               0.04f,
                               -0.04f,
                               1e-40f,
                               -1e-40f,
                               123456.7f,
                               16777215.0f,
                               3.4e38f,
                               -3.4e38f,
                               1e15f,
                               9.99e14f,
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN()};
  for (int k = -4000; k <= 4000; k++) values.push_back(float(k) / 4.0f); // every quarter: ties
  std::mt19937 gen(6);
  std::uniform_int_distribution<uint32_t> bits;
  for (int n = 0; n < 300000; n++) {
    uint32_t b = bits(gen);
    float f;
    std::memcpy(&f, &b, sizeof f);
    values.push_back(f);
    values.push_back(float(int32_t(b % 2000001) - 1000000) / 10.0f);
  }
  for (float v : values) {
    char want[512], got[512];
    std::snprintf(want, sizeof want, "%6.1f", static_cast<double>(v));
    tenths_label(got, sizeof got, v);
    ASSERT_STREQ(got, want) << "bits of " << v;
  }
}

// The chart's whole figures are written without printf too, as "%ld", "%5ld" and "%+4ld" write
// them: right-aligned, the sign before the digits, longer figures in full.
TEST(text_out, numbers_read_as_printf_writes_them) {
  std::vector<int64_t> values = {0, 1, -1, 9, 10, 99, -99, 12345, 123456, -12345, INT32_MAX, INT32_MIN};
  std::mt19937 gen(8);
  std::uniform_int_distribution<int64_t> any(INT32_MIN, INT32_MAX), small(-20000, 20000);
  for (int n = 0; n < 20000; n++) values.push_back(n % 2 ? any(gen) : small(gen));
  for (int64_t v : values)
    for (int width : {0, 3, 4, 5})
      for (bool plus : {false, true}) {
        char want[64], got[64];
        std::snprintf(want, sizeof want, plus ? "%+*ld" : "%*ld", width, static_cast<long>(v));
        text_out out(got, sizeof got);
        out.put("[");
        out.number(v, width, plus);
        out.put("]");
        ASSERT_EQ(std::string(got), "[" + std::string(want) + "]") << v << " width " << width;
      }
  char tiny[6];
  text_out cut(tiny, sizeof tiny);
  cut.put("avg(");
  cut.number(12345, 3);
  EXPECT_STREQ(tiny, "avg(1") << "cut at the buffer's end, terminated";
  cut.put(")");
  EXPECT_STREQ(tiny, "avg(1") << "nothing more once full";
  text_out words(tiny, sizeof tiny);
  words.put("rci(  9)");
  EXPECT_STREQ(tiny, "rci( ") << "a text put cut at the end";
}

} // namespace
