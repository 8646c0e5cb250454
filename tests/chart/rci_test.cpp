// The RCI: the sliding ranks against a direct ranking, the mapping and the lines and labels.
#include <unistd.h>

#include <algorithm>
#include <random>

#include "chart/chart_fixture.h"

using namespace chart_test;

namespace {

class rci : public chart_fixture {
protected:
  void fill_idx(float v) {
    for (int i = 0; i < MAXDATA; i++) idx[i] = v;
  }
};

std::vector<int32_t> rising(int count) {
  std::vector<int32_t> c;
  for (int i = 0; i < count; i++) c.push_back(1000 + i);
  return c;
}

std::vector<int32_t> falling(int count) {
  std::vector<int32_t> c;
  for (int i = 0; i < count; i++) c.push_back(10000 - i);
  return c;
}

// Spearman's coefficient of the window of n bars ending at bar i, ranked from scratch:
// price rank 1 for the highest close, ties at the mean of their ranks; time rank 1 newest.
double direct_rci(const std::vector<int32_t> &c, int i, int n) {
  double sum = 0;
  for (int j = i - n + 1; j <= i; j++) {
    int higher = 0, equal = 0;
    for (int m = i - n + 1; m <= i; m++) {
      if (c[m] > c[j]) higher++;
      if (c[m] == c[j]) equal++;
    }
    double price_rank = higher + (equal + 1) / 2.0;
    double time_rank = i - j + 1;
    sum += (price_rank - time_rank) * (price_rank - time_rank);
  }
  double nn = n;
  return (1 - 6 * sum / (nn * nn * nn - nn)) * 100;
}

struct value_case {
  const char *name;
  std::vector<int32_t> closes;
  int16_t n;
  float value; // at every bar from n on
};

TEST_F(rci, known_windows) {
  // clang-format off
  const value_case cases[] = {
      {"rising strictly", rising(30), 9, 100},
      {"falling strictly", falling(30), 9, -100},
      {"equal closes", std::vector<int32_t>(30, 500), 9, 50},
      {"10, 30, 20 after a first bar", {5, 10, 30, 20}, 3, 50},
      {"two bars, the newer higher", {3, 1, 2, 3, 4}, 2, 100},
      {"falling, the longest period summed in 32 bits", falling(900), 800, -100},
      {"long period, falling: the sum passes 32 bits", falling(1300), 1200, -100},
      {"long period, rising", rising(1300), 1200, 100},
  };
  // clang-format on
  for (const value_case &c : cases) {
    SCOPED_TRACE(c.name);
    set_closes(c.closes);
    fill_idx(7);
    calc_rci(c.n);
    for (int i = 0; i < c.n; i++) ASSERT_EQ(idx[i], 7) << "bar " << i << " keeps its value";
    for (int i = c.n; i < bar_count; i++) ASSERT_NEAR(idx[i], c.value, 1e-3) << "bar " << i;
    EXPECT_EQ(idx[bar_count], 7) << "nothing written beyond the bars";
  }
}

struct single_case {
  std::vector<int32_t> closes; // bar 0, then the window of bars 1 .. 9
  float value;                 // idx[9]
  const char *label;
};

// The index is worked out in single precision (float constants 1.5 and 100.0), not from the
// exact quotient: windows whose exact RCI ends in 5 at the second decimal show that in the label.
TEST_F(rci, values_are_worked_out_in_single_precision) {
  // clang-format off
  const single_case cases[] = {
      {{5, 1, 1, 4, 1, 2, 3, 1, 1, 4}, 33.7499962f, "  33.7"},  // exactly 33.75 would read 33.8
      {{5, 2, 3, 1, 3, 1, 3, 2, 2, 2}, -1.25000477f, "  -1.3"}, // exactly -1.25 would read -1.2
  };
  // clang-format on
  for (const single_case &c : cases) {
    SCOPED_TRACE(c.label);
    set_closes(c.closes);
    calc_rci(9);
    EXPECT_EQ(idx[9], c.value);

    set_window(9, 10);
    rci_days[0] = 9;
    rci_count = 1;
    screen_copy want = reference_screen([&] {
      setviewport(40, 310, 639, 399, 0);
      setfillstyle(FILL_SOLID, 0);
      bar(550, 15, 593, 35);
      text_at(40, 310, 550, 15, 2, "rci(  9)");
      text_at(40, 310, 550, 25, 2, c.label);
    });
    draw_rci();
    EXPECT_EQ(region_diff(grab_screen(), want, 580, 320, 639, 350), "") << "label box";
  }
}

// The names are written once for their periods: one that changes between passes is named anew.
TEST_F(rci, a_label_is_named_after_its_period_when_the_period_changes) {
  set_closes(rising(40));
  set_window(20, 30);
  rci_count = 1;
  for (int16_t n : {9, 20, 9}) {
    rci_days[0] = n;
    const char *name = n == 9 ? "rci(  9)" : "rci( 20)";
    SCOPED_TRACE(name);
    screen_copy want = reference_screen([&] {
      setviewport(40, 310, 639, 399, 0);
      setfillstyle(FILL_SOLID, 0);
      bar(550, 15, 593, 35);
      text_at(40, 310, 550, 15, 2, name);
      text_at(40, 310, 550, 25, 2, " 100.0");
    });
    draw_rci();
    EXPECT_EQ(region_diff(grab_screen(), want, 580, 320, 639, 350), "") << "label box";
  }
}

TEST_F(rci, sliding_ranks_agree_with_a_direct_ranking) {
  std::mt19937 gen(9);
  for (int spread : {8, 40, 100000}) { // few distinct closes give many ties
    std::uniform_int_distribution<int32_t> price(1000, 1000 + spread);
    std::vector<int32_t> closes(700);
    for (int32_t &c : closes) c = price(gen);
    set_closes(closes);
    for (int16_t n = 2; n <= 200; n++) {
      fill_idx(7);
      calc_rci(n);
      int stride = n <= 20 ? 1 : 23;
      for (int i = bar_count - 1; i >= n; i -= stride) {
        double want = direct_rci(closes, i, n);
        if (std::abs(idx[i] - want) > 1e-3) {
          ADD_FAILURE() << "spread " << spread << " period " << n << " bar " << i << ": " << idx[i]
                        << ", want " << want;
          return;
        }
      }
    }
  }
}

TEST_F(rci, period_one_reads_zero_and_a_period_as_long_as_the_history_reads_nothing) {
  set_closes({5, 9, 2, 7, 7});
  fill_idx(7);
  calc_rci(1);
  EXPECT_EQ(idx[0], 7);
  for (int i = 1; i < 5; i++) EXPECT_EQ(idx[i], 0) << "bar " << i;
  for (int16_t n : {5, 6, 32767}) {
    fill_idx(7);
    calc_rci(n);
    for (int i = 0; i < MAXDATA; i++) ASSERT_EQ(idx[i], 7) << "period " << n << " bar " << i;
  }
}

using rci_death_test = rci;

TEST_F(rci_death_test, no_memory_for_the_ranks_ends_the_program) {
  set_closes(rising(30));
  EXPECT_EXIT(
      {
        dup2(2, 1); // the message is repeated on standard output
        area_fail_countdown = 0;
        calc_rci(9);
      },
      testing::ExitedWithCode(1), "error : can't alloc \\[r\\] data area");
  // No bars ask for zero bytes, which counts as a failure too.
  bar_count = 0;
  EXPECT_EXIT(
      {
        dup2(2, 1);
        calc_rci(9);
      },
      testing::ExitedWithCode(1), "error : can't alloc \\[r\\] data area");
}

TEST_F(rci_death_test, no_memory_for_the_series_ends_the_program) {
  EXPECT_EXIT(
      {
        dup2(2, 1);
        area_fail_countdown = 0;
        alloc_rci_area();
      },
      testing::ExitedWithCode(1), "error : can't alloc \\[idx\\] area\\.");
}

struct row_case {
  float v;
  int16_t row;
  const char *why;
};

TEST(rci_to_y, maps_the_index_to_rows_of_the_volume_pane) {
  // clang-format off
  const row_case cases[] = {
      {100, 0, "+100 is the top"},
      {0, 35, "0 is the middle"},
      {-100, 70, "-100 is the frame's bottom edge"},
      {50, 17, "17.5 truncates"},
      {-50, 52, "52.5 truncates"},
      {97.1428604f, 1, "single precision; double precision would give 0"},
  };
  // clang-format on
  for (const row_case &c : cases) EXPECT_EQ(rci_to_y(c.v), c.row) << c.why;
}

struct line_case {
  const char *name;
  std::vector<int32_t> closes;
  int16_t n;
  int row;           // screen row of the line; 0: no line
  int first_x;       // screen x where it starts
  const char *value; // label value; nullptr: none
};

TEST_F(rci, lines_and_labels_in_the_volume_pane) {
  // 130 bars; bars 100 .. 119 on the chart, screen x 40 .. 154.
  // clang-format off
  const line_case cases[] = {
      {"falling: -100 on the frame's bottom edge", falling(130), 9, 380, 40, "-100.0"},
      {"rising: +100 on the pane's top row", rising(130), 9, 310, 40, " 100.0"},
      {"period 1: 0 across the middle", falling(130), 1, 345, 40, "   0.0"},
      {"first value at bar 110, after the first bar shown", falling(130), 110, 380, 100,
       "-100.0"},
      {"no value on the chart", falling(130), 150, 0, 0, nullptr},
  };
  // clang-format on
  for (const line_case &c : cases) {
    SCOPED_TRACE(c.name);
    set_closes(c.closes);
    set_window(100, 120);
    rci_days[0] = c.n;
    rci_count = 1;
    fill_idx(-37); // left over from another line: would be drawn at screen row 357
    char name[16];
    std::snprintf(name, sizeof name, "rci(%3d)", c.n);
    screen_copy want = reference_screen(
        [&] {
          setviewport(40, 310, 639, 399, 0);
          setfillstyle(FILL_SOLID, 0);
          bar(550, 15, 593, 35);
          text_at(40, 310, 550, 15, 2, name);
          if (c.value) text_at(40, 310, 550, 25, 2, c.value);
        },
        8);
    fill_screen(8);
    draw_rci();
    screen_copy got = grab_screen();
    EXPECT_EQ(region_diff(got, want, 560, 300, 639, 399), "") << "label box";
    EXPECT_EQ(count_colour(590, 343, 633, 345, 0), 132) << "box ends on screen row 345";
    EXPECT_EQ(screen_pixel(589, 343) + screen_pixel(634, 343), 16) << "box x 590 .. 633";

    int on_line = c.row ? count_colour(c.first_x, c.row, 154, c.row, 2) : 0;
    if (c.row) {
      EXPECT_EQ(on_line, 155 - c.first_x) << "solid line to the last bar shown";
    }
    EXPECT_EQ(count_colour(0, 300, 560, 399, 2), on_line) << "nothing else of the line";
  }
}

TEST_F(rci, leaves_the_volume_pane_solid_with_a_black_fill) {
  set_closes(falling(130));
  set_window(100, 120);
  fill_screen(8);
  draw_rci();
  setcolor(1);
  line(0, -8, 15, -8); // screen row 302 from x 40
  bar(0, -9, 0, -9);   // screen (40, 301)
  EXPECT_EQ(count_colour(40, 302, 55, 302, 1), 16);
  EXPECT_EQ(screen_pixel(40, 301), 0);
}

} // namespace
