// The chart tests' fixture and screen helpers.
#include "chart/chart_fixture.h"

#include <cstdio>
#include <cstdlib>

namespace chart_test {

namespace {

// Gives the chart's global series pointers storage of the tests' own and lets tests compare
// screens pixel by pixel. SetUp points the globals at these arrays, clears them and opens the
// headless screen; a test then sets its bars, draws, and reads the result through grab_screen. The
// arrays are shared by all tests of the program, so each SetUp has to wipe them.
int32_t t_date[MAXDATA], t_op[MAXDATA], t_hp[MAXDATA], t_lp[MAXDATA], t_cp[MAXDATA], t_vol[MAXDATA];
float t_idx[MAXDATA];

} // namespace

screen_copy grab_screen() {
  screen_copy s(SCREEN_W * SCREEN_H);
  for (int y = 0; y < SCREEN_H; y++)
    for (int x = 0; x < SCREEN_W; x++) s[y * SCREEN_W + x] = screen_pixel(x, y);
  return s;
}

void fill_screen(int colour) {
  setviewport(0, 0, 639, 399, 0);
  setfillstyle(FILL_SOLID, colour);
  bar(0, 0, 639, 399);
}

std::string region_diff(const screen_copy &got, const screen_copy &want, int x0, int y0, int x1, int y1) {
  std::string out;
  int shown = 0, total = 0;
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) {
      // A rectangle may reach past the screen; those places are skipped, not read outside the
      // copies.
      if (x < 0 || y < 0 || x >= SCREEN_W || y >= SCREEN_H) continue;
      uint8_t g = got[y * SCREEN_W + x], w = want[y * SCREEN_W + x];
      if (g == w) continue;
      total++;
      // Only eight places are spelled out, but total goes on: 20 differences give eight places,
      // then "20 pixels differ".
      if (shown++ < 8) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "(%d,%d) is %d, want %d; ", x, y, g, w);
        out += buf;
      }
    }
  if (total > 0) out += std::to_string(total) + " pixels differ";
  return out;
}

screen_copy reference_screen(const std::function<void()> &draw, int background) {
  setviewport(0, 0, 639, 399, 0);
  cleardevice();
  setfillstyle(FILL_SOLID, background);
  bar(0, 0, 639, 399);
  draw();
  screen_copy s = grab_screen();
  setviewport(0, 0, 639, 399, 0);
  cleardevice();
  // draw() may leave another line style or font behind, and the drawing under test must not
  // inherit it.
  setlinestyle(LINE_SOLID, 0, 1);
  settextstyle(FONT_SMALL, TEXT_HORIZ, 4);
  return s;
}

void text_at(int l, int t, int x, int y, int colour, const char *text, int size) {
  setviewport(l, t, 639, 399, 0);
  setcolor(colour);
  settextstyle(FONT_SMALL, TEXT_HORIZ, size);
  outtextxy(x, y, text);
  settextstyle(FONT_SMALL, TEXT_HORIZ, 4);
}

void chart_fixture::SetUp() {
  date = t_date;
  op = t_op;
  hp = t_hp;
  lp = t_lp;
  cp = t_cp;
  vol = t_vol;
  idx = t_idx;
  for (int i = 0; i < MAXDATA; i++) {
    t_date[i] = t_op[i] = t_hp[i] = t_lp[i] = t_cp[i] = t_vol[i] = 0;
    t_idx[i] = 0;
  }
  bar_count = 0;
  // The series were rewritten in place, so anything kept from an earlier test's bars has to be
  // dropped.
  bars_changed();
  start_pos = cur_pos = 0;
  reset_settings();
  show_date = show_price = show_avg = show_rci = show_data = 0;
  // -1 lets allocations succeed; 0 makes the next one fail.
  area_fail_countdown = -1;
  platform_open(headless_backend(), banner);
  graphics_start();
}

void chart_fixture::TearDown() {
  area_fail_countdown = -1;
  closegraph();
}

void chart_fixture::set_bars(const std::vector<bar_row> &bars) { fixture::put_bars(bars); }

void chart_fixture::set_market_bars(int32_t first, int32_t last, uint32_t seed, int32_t start_price) {
  std::vector<int32_t> days = fixture::market_days(first, last);
  fixture::stock s = fixture::walk_stock(5401, "", days.size(), seed, start_price);
  std::vector<bar_row> bars;
  for (size_t i = 0; i < days.size(); i++) {
    const fixture::day &d = s.days[i];
    // Whole units only: 1,234,567 shares become 123.
    bars.push_back({days[i], d.open, d.high, d.low, d.close, d.volume / 10000});
  }
  set_bars(bars);
}

void chart_fixture::set_closes(const std::vector<int32_t> &closes) {
  std::vector<bar_row> bars;
  for (size_t i = 0; i < closes.size(); i++) {
    int32_t c = closes[i];
    // Days stay within 01 to 28: bar 27 is 960128 and bar 28 is 960101 again, so longer series
    // repeat their dates.
    bars.push_back({960101 + static_cast<int32_t>(i % 28), c, c, c, c, 100});
  }
  set_bars(bars);
}

} // namespace chart_test
