// The chart tests' fixture: display series of the test's own making on the headless screen,
// and helpers that look at the screen's pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "game_state/game_state.h"
#include "market/market.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "support/fixture.h"
#include "support/screen_count.h"

namespace chart_test {

using fixture::bar_row;

// The whole graphics plane, row by row.
using screen_copy = std::vector<uint8_t>;
screen_copy grab_screen();

// The whole graphics plane in one colour, the viewport back on the whole screen.
void fill_screen(int colour);

// Where two screens differ inside a rectangle: "" when they agree, else the first few places.
std::string region_diff(const screen_copy &got, const screen_copy &want, int x0, int y0, int x1, int y1);

// A screen drawn by direct drawing calls, to compare the chart's text against: the graphics
// plane is filled with background, draw() runs and the result is returned; the plane is then
// cleared again and the viewport set back to the whole screen. Take it before the real drawing.
screen_copy reference_screen(const std::function<void()> &draw, int background = 0);

// Text in the chart style at (x, y) in the viewport (l, t, ...), as the reference draws it.
void text_at(int l, int t, int x, int y, int colour, const char *text, int size = 4);

class chart_fixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // The series become these bars (bar 0 first); bar_count follows.
  void set_bars(const std::vector<bar_row> &bars);
  // Bars with these closes; open = high = low = close, volume 100, dates from 960101 on.
  void set_closes(const std::vector<int32_t> &closes);
  // Bars of a stock of the fixture's walks on the market days from first to last (volumes in
  // units of 10,000 shares, as the bars hold them).
  void set_market_bars(int32_t first, int32_t last, uint32_t seed, int32_t start_price);
  void set_window(int16_t start, int16_t cur) {
    start_pos = start;
    cur_pos = cur;
  }
};

} // namespace chart_test
