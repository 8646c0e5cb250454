// A whole chart with every layer on, drawn in the game's order; the picture is kept as
// chart_all_layers.png in the test's build directory for a look.
#include "chart/chart_fixture.h"
#include "support/fixture.h"

using namespace chart_test;

namespace {

// Draws one window of generated market bars with all five layers switched on, then counts pixels
// of each layer's colour in the area where it belongs. The counts are loose lower bounds, showing
// that a layer is present, not that it is exact.
class full_chart : public chart_fixture {};

TEST_F(full_chart, every_layer_shows_in_its_place) {
  set_market_bars(950104, 961231, 3, 1500);
  set_window(130, static_cast<int16_t>(130 + 440 / bar_width));
  show_date = show_price = show_avg = show_rci = show_data = 1;

  // Has to come first: it clears the screen and sets the price range the panes are drawn to.
  set_scale();
  draw_price_pane();
  draw_volume_pane();
  draw_averages();
  draw_rci();
  draw_data_line();

  // Saved before the counts, so a failing chart can be looked at too.
  EXPECT_TRUE(write_screenshot(CHART_SHOT_DIR "/chart_all_layers.png"));
  EXPECT_GT(count_colour(40, 30, 629, 270, 4) + count_colour(40, 30, 629, 270, 3), 500) << "candles";
  EXPECT_GT(count_colour(40, 30, 629, 270, 7), 300) << "grids";
  EXPECT_GT(count_colour(0, 282, 639, 290, 7), 20) << "date labels";
  EXPECT_GT(count_colour(0, 30, 34, 270, 7), 50) << "price labels";
  EXPECT_GT(count_colour(40, 30, 589, 270, 2), 50) << "first average";
  EXPECT_GT(count_colour(40, 30, 589, 270, 3), 50) << "second average";
  // The average lines are counted only up to x 589, so these label boxes can't stand in for them.
  EXPECT_GT(count_colour(590, 230, 639, 270, 2) + count_colour(590, 230, 639, 270, 3), 50)
      << "average labels";
  EXPECT_GT(count_colour(40, 306, 629, 380, 15), 500) << "volume bars";
  EXPECT_GT(count_colour(40, 306, 589, 380, 2), 50) << "first RCI";
  EXPECT_GT(count_colour(40, 306, 589, 380, 3), 50) << "second RCI";
  EXPECT_GT(count_colour(30, 290, 639, 303, 14), 200) << "layer line";
  EXPECT_GT(count_colour(10, 384, 330, 399, 14), 100) << "data line";
  EXPECT_GT(count_colour(322, 384, 639, 399, 10), 100) << "banner";
}

} // namespace
