// The indicator lines are worked out once for the bars and kept: later passes draw the same
// pixels without working anything out or allocating, and new bars or periods start afresh.
#include <unistd.h>

#include <random>

#include "chart/chart_fixture.h"

using namespace chart_test;

namespace {

struct indicator {
  const char *name;
  void (*draw)();
  indicator_lines *kept;
  int16_t *days, *count;
};

const indicator INDICATORS[] = {
    {"averages", draw_averages, &avg_lines, avg_days, &avg_count},
    {"rci", draw_rci, &rci_lines, rci_days, &rci_count},
};

class kept_lines_test : public chart_fixture {
protected:
  void SetUp() override {
    chart_fixture::SetUp();
    walk(1);
    for (const indicator &ind : INDICATORS) set_days(ind, {5, 25, 75, 100, 200});
  }
  void TearDown() override {
    for (const indicator &ind : INDICATORS) release_lines(*ind.kept);
    chart_fixture::TearDown();
  }

  // A random walk of count bars; bars 300 .. 372 on the chart.
  void walk(uint32_t seed, int count = 600) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int32_t> move(-30, 30);
    std::vector<int32_t> closes;
    int32_t c = 2000;
    for (int i = 0; i < count; i++) closes.push_back(c += move(gen));
    set_closes(closes);
    set_window(300, 373);
    set_scale();
  }

  static void set_days(const indicator &ind, std::vector<int16_t> days) {
    *ind.count = int16_t(days.size());
    for (size_t k = 0; k < days.size(); k++) ind.days[k] = days[k];
  }

  // The screen of one draw on a clear screen, the lines worked out afresh for it.
  static screen_copy fresh_draw(const indicator &ind) {
    release_lines(*ind.kept);
    return kept_draw(ind);
  }

  // The same with whatever lines are kept.
  static screen_copy kept_draw(const indicator &ind) {
    setviewport(0, 0, 639, 399, 0);
    cleardevice();
    ind.draw();
    return grab_screen();
  }
};

TEST_F(kept_lines_test, later_passes_draw_the_same_without_allocating) {
  for (const indicator &ind : INDICATORS) {
    SCOPED_TRACE(ind.name);
    screen_copy first = fresh_draw(ind);
    EXPECT_GT(count_colour(0, 0, 639, 399, 6), 0) << "the fifth line is drawn";
    for (int pass = 0; pass < 30; pass++) {
      // One bar on each pass, and the window moved on by 20 once, as the game loop does.
      if (pass == 20) start_pos = int16_t(start_pos + 20), set_scale();
      cur_pos = int16_t(cur_pos + 1);
      area_fail_countdown = 0; // any allocation of this pass would fail
      screen_copy kept = kept_draw(ind);
      EXPECT_EQ(area_fail_countdown, 0) << "pass " << pass << " allocated";
      area_fail_countdown = -1;
      ASSERT_EQ(region_diff(kept, fresh_draw(ind), 0, 0, 639, 399), "") << "pass " << pass;
    }
  }
}

TEST_F(kept_lines_test, new_bars_or_new_periods_are_worked_out_afresh) {
  for (const indicator &ind : INDICATORS) {
    SCOPED_TRACE(ind.name);
    fresh_draw(ind);
    walk(2); // the bars rewritten in place, as the tests' bar writer does
    screen_copy after_new_bars = kept_draw(ind);
    EXPECT_EQ(region_diff(after_new_bars, fresh_draw(ind), 0, 0, 639, 399), "");

    walk(1);
    screen_copy old = fresh_draw(ind);
    ind.days[2] = 40; // a period of the run changed; the bars did not
    screen_copy after_new_days = kept_draw(ind);
    EXPECT_NE(region_diff(after_new_days, old, 0, 0, 639, 399), "");
    EXPECT_EQ(region_diff(after_new_days, fresh_draw(ind), 0, 0, 639, 399), "");
    *ind.count = 3; // fewer lines
    EXPECT_EQ(region_diff(kept_draw(ind), fresh_draw(ind), 0, 0, 639, 399), "");
  }
}

// The RCI lines are worked out for the bars on the chart and some way beyond, and extended
// as the window moves on (or back): every value drawn is the one of the whole history.
TEST_F(kept_lines_test, rci_lines_worked_out_bit_by_bit_hold_the_values_of_the_whole_history) {
  const indicator &rci = INDICATORS[1];
  walk(3, 1500);
  set_days(rci, {1, 9, 52, 200, 600});
  struct window {
    int16_t start, cur;
  };
  const window windows[] = {{300, 373},   {300, 374}, {320, 700}, {340, 1200},
                            {1400, 1499}, {120, 193}, {100, 173}, {0, 5}};
  for (const window &w : windows) {
    SCOPED_TRACE(std::to_string(w.start) + " .. " + std::to_string(w.cur));
    set_window(w.start, w.cur);
    set_scale();
    screen_copy kept = kept_draw(rci);
    for (int k = 0; k < rci_count; k++) {
      calc_rci(rci_days[k]);
      for (int i = std::max<int>(w.start, rci_days[k]); i < w.cur; i++)
        ASSERT_EQ(rci_lines.values[k * bar_count + i], idx[i]) << "period " << rci_days[k] << " bar " << i;
    }
    EXPECT_EQ(region_diff(kept, fresh_draw(rci), 0, 0, 639, 399), "");
  }
}

TEST_F(kept_lines_test, without_room_to_keep_them_the_rci_lines_are_worked_out_on_every_pass) {
  const indicator &rci = INDICATORS[1];
  screen_copy want = fresh_draw(rci);
  release_lines(rci_lines);
  area_fail_countdown = 0; // the area of the kept lines
  EXPECT_EQ(region_diff(kept_draw(rci), want, 0, 0, 639, 399), "");
  EXPECT_EQ(rci_lines.values, nullptr);
  EXPECT_EQ(area_fail_countdown, -1) << "the one failure was the kept lines' area";
}

using kept_lines_death_test = kept_lines_test;

TEST_F(kept_lines_death_test, the_ranks_without_memory_still_end_the_game_when_the_lines_are_worked_out) {
  EXPECT_EXIT(
      {
        dup2(2, 1);
        area_fail_countdown = 1; // the kept lines' area is had, the first line's ranks are not
        draw_rci();
      },
      testing::ExitedWithCode(1), "error : can't alloc \\[r\\] data area");
}

} // namespace
