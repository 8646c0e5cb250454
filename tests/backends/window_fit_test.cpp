// Where the picture goes in a window of any size, and the whole scale a window opens at.
#include <gtest/gtest.h>

#include "backends/window/window.h"

TEST(window_fit, the_picture_fills_the_window_keeping_its_shape) {
  struct fit_case {
    int out_w, out_h;
    picture_rect want;
  };
  // clang-format off
  const fit_case cases[] = {
      {640, 400, {0, 0, 640, 400}},       // whole scales: exactly 640k x 400k
      {1280, 800, {0, 0, 1280, 800}},
      {3200, 2000, {0, 0, 3200, 2000}},
      {1290, 800, {5, 0, 1280, 800}},     // a little wider: scale 2, bands left and right
      {1280, 805, {0, 2, 1280, 800}},     // a little taller: bands above and below
      {1000, 900, {0, 137, 1000, 625}},   // taller than the shape: the width decides
      {1400, 900, {0, 12, 1400, 875}},
      {1000, 600, {20, 0, 960, 600}},     // wider than the shape: the height decides
      {1920, 1080, {96, 0, 1728, 1080}},
      {1001, 700, {0, 37, 1001, 625}},    // 625.6 rows: a fraction of a row is cut, never added
      {1001, 625, {0, 0, 1000, 625}},     // one column too wide: no band, the column stays black
      {320, 200, {0, 0, 320, 200}},       // smaller than the screen still shows all of it
      {1, 1, {0, 0, 1, 1}},
      {0, 400, {0, 0, 0, 0}},             // a window of no size shows nothing
      {640, 0, {0, 0, 0, 0}},
  };
  // clang-format on
  for (const fit_case &c : cases) {
    picture_rect r = fit_picture(c.out_w, c.out_h);
    EXPECT_EQ(r.x, c.want.x) << c.out_w << "x" << c.out_h;
    EXPECT_EQ(r.y, c.want.y) << c.out_w << "x" << c.out_h;
    EXPECT_EQ(r.w, c.want.w) << c.out_w << "x" << c.out_h;
    EXPECT_EQ(r.h, c.want.h) << c.out_w << "x" << c.out_h;
  }
}

TEST(window_fit, the_window_opens_at_the_largest_whole_scale_that_fits) {
  struct scale_case {
    int usable_w, usable_h, scale;
  };
  // clang-format off
  const scale_case cases[] = {
      {1920, 1040, 2},  // 1920 x 1080 less a panel
      {1280, 800, 2},   // exactly twice
      {1280, 799, 1},
      {1366, 728, 1},
      {2560, 1400, 3},
      {3840, 2120, 5},  // 3840 x 2160 less a panel
      {3840, 1000, 2},  // the height decides
      {600, 300, 1},    // smaller than the screen: at least 1
      {0, 0, 1},
  };
  // clang-format on
  for (const scale_case &c : cases)
    EXPECT_EQ(opening_scale(c.usable_w, c.usable_h), c.scale) << c.usable_w << "x" << c.usable_h;
}
