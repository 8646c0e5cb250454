// The chart's scale and the price pane: banner, layer line, frame, grids, candles.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/chart.h"
#include "game_state/game_state.h"
#include "market/market.h"
#include "platform/platform.h"
#include "settings/settings.h"

int32_t price_hi, price_lo, vol_hi;
int16_t price_step;

namespace {

// Price grid step by the price range of the bars on the chart, widest range first.
struct step_row {
  int32_t min_range;
  int16_t step;
};
// clang-format off
const step_row STEP_TABLE[] = {
    {10000, 2000}, {5000, 1000}, {2000, 500}, {1000, 200}, {500, 100},
    {200, 50},     {100, 20},    {50, 10},    {INT32_MIN, 5},
};
// clang-format on

int32_t wrap32(int64_t v) { return static_cast<int32_t>(v); }

// A grid label: yymm (yy for a monthly chart), yy the year less 1900. From 2000 on (yy of 100
// and more) the year shows by its last two digits, "1910" for October 2019 and "00" for 2000;
// before 2000 the label is the number itself, as it always was.
void date_label(int32_t value, bool monthly, char *text, size_t size) {
  int32_t yy = monthly ? value : value / 100;
  if (yy < 100)
    std::snprintf(text, size, "%ld", static_cast<long>(value));
  else if (monthly)
    std::snprintf(text, size, "%02ld", static_cast<long>(yy % 100));
  else
    std::snprintf(text, size, "%02ld%02ld", static_cast<long>(yy % 100), static_cast<long>(value % 100));
}

// Whether a label of at most chars characters at (x, y), in the chart's text style, can paint
// anything in this pass: a glyph of size 4 is at most 9 pixels wide and stands on rows -1 to 9
// from the text's top, so the box around it (two rows more each way) is ample; the layers'
// line between the panes then stays out of a pass kept to them. A pass kept elsewhere leaves
// out the formatting too.
bool label_reaches(int x, int y, int chars) {
  return drawing_reaches(x - 8, y - 3, x + 10 * chars + 8, y + 11);
}

// The bars of the window where the date grid has a line, with their labels' values: the same
// from pass to pass on the same bars, so only the bars a step adds are looked at.
struct date_marks {
  uint32_t serial;
  int start, to, period;
  int32_t ref; // the value of the last mark, or of the window's first bar
  int count;
  int16_t bar[MAXDATA];
  int32_t value[MAXDATA];
};
date_marks marks;

void draw_date_grid() {
  setcolor(7);
  setlinestyle(LINE_USER, 0x1111, 1);
  bool monthly = chart_period == 2;
  date_marks &m = marks;
  if (m.serial != bar_serial || m.start != start_pos || m.period != chart_period || m.to > cur_pos ||
      m.to <= start_pos) {
    m.serial = bar_serial, m.start = start_pos, m.period = chart_period, m.to = start_pos + 1, m.count = 0;
    m.ref = monthly ? date[start_pos] / 10000 : date[start_pos] / 100;
  }
  for (int i = m.to; i < cur_pos; i++) {
    int32_t value = monthly ? date[i] / 10000 : date[i] / 100;
    if (value == m.ref) continue;
    if (!monthly && value % 2 != 0) continue; // odd months leave the reference where it was
    m.bar[m.count] = static_cast<int16_t>(i), m.value[m.count] = value;
    m.count++;
    m.ref = value;
  }
  m.to = std::max<int>(m.to, cur_pos);
  for (int k = 0; k < m.count; k++) {
    int x = (m.bar[k] - start_pos) * bar_width;
    if (label_reaches(x - 11, 252, 11)) {
      char text[16];
      date_label(m.value[k], monthly, text, sizeof text);
      outtextxy(x - 11, 252, text);
    }
    line(x, -10, x, 250);
  }
}

float level_price(int16_t e) { return static_cast<float>(e) * static_cast<float>(price_step); }

void draw_price_grid() {
  setcolor(7);
  setlinestyle(LINE_USER, 0x1111, 1);
  // The level number goes through 32 bits on its way to 16, so an absurd price wraps it
  // instead of leaving the conversion undefined.
  // The rows of the levels e0 .. e0 + 15, kept until the scale changes.
  static struct {
    int32_t lo, hi;
    int16_t step, e0;
    int16_t rows[16];
    bool valid;
  } grid;
  if (!grid.valid || grid.lo != price_lo || grid.hi != price_hi || grid.step != price_step) {
    double first = std::trunc(static_cast<double>(price_lo) / price_step - 1.0);
    grid.e0 = static_cast<int16_t>(static_cast<int32_t>(first));
    for (int n = 0; n < 16; n++) grid.rows[n] = price_to_y(level_price(static_cast<int16_t>(grid.e0 + n)));
    grid.lo = price_lo, grid.hi = price_hi, grid.step = price_step, grid.valid = true;
  }
  int16_t e0 = grid.e0;
  for (int n = 0; n < 15; n++) {
    int16_t e = static_cast<int16_t>(e0 + n);
    int16_t y = grid.rows[n];
    if (y < -10) break;
    if (y >= 250) continue;
    if (y - grid.rows[n + 1] < 10) continue;
    int32_t label = static_cast<int32_t>(e) * price_step;
    if (price_hi > 10000) label /= 10;
    if (label_reaches(-42, y - 6, 11)) {
      char text[16];
      text_out(text, sizeof text).number(label, 5); // "%5ld"
      outtextxy(-42, y - 6, text);
    }
    line(-5, y, 605, y);
  }
}

// The rows of each candle's open, close, high and low at the present scale, kept until it changes.
int16_t candle_rows[MAXDATA][4];
bar_rows candle_rows_kept;

void draw_candles() {
  setlinestyle(LINE_SOLID, 0, 1);
  keep_bar_rows(candle_rows_kept, price_lo, price_hi, [](int a, int b) {
    row_scale scale(price_lo, static_cast<int64_t>(price_hi) - price_lo, 240); // as price_to_y
    for (int i = a; i < b; i++) {
      const int32_t prices[4] = {op[i], cp[i], hp[i], lp[i]};
      for (int k = 0; k < 4; k++) candle_rows[i][k] = prices[k] == 0 ? 0 : scale.row(prices[k]);
    }
  });
  int body_half = (bar_width - 1) / 2;
  auto colour_of = [](int i) { return op[i] <= cp[i] ? 4 : 3; };
  int lo, hi, spans[MAX_PASS_BOXES][2];
  rows_reached(&candle_rows[0][0], 4, start_pos + 1, &lo, &hi); // kept for the kept passes to come
  if (chart_bars_at_once(bar_width, body_half, true, [&](int i, chart_bar &c) {
        const int16_t *rows = candle_rows[i];
        c.body[0] = rows[0], c.body[1] = rows[1], c.wick[0] = rows[2], c.wick[1] = rows[3];
        c.colour = static_cast<uint8_t>(colour_of(i));
      })) {
    if (cur_pos > start_pos) { // the colours as the last candle's left them
      setcolor(colour_of(cur_pos - 1));
      setfillstyle(FILL_SOLID, colour_of(cur_pos - 1));
    }
    return;
  }
  // Only the candles in the columns of a box of the pass, and not above or below all of them,
  // are looked at one by one.
  int n = reaching_bars(start_pos, cur_pos, body_half, body_half, lo, hi, spans);
  for (int s = 0; s < n; s++)
    for (int i = spans[s][0]; i <= spans[s][1]; i++) {
      int x = (i - start_pos) * bar_width;
      int colour = colour_of(i);
      setcolor(colour);
      setfillstyle(FILL_SOLID, colour);
      const int16_t *rows = candle_rows[i];
      int16_t open_y = rows[0], close_y = rows[1], high_y = rows[2], low_y = rows[3];
      int top = std::min({open_y, close_y, high_y, low_y}),
          bottom = std::max({open_y, close_y, high_y, low_y});
      if (!drawing_reaches(x - body_half, top, x + body_half, bottom)) continue; // a pass kept elsewhere
      bar(x - body_half, open_y, x + body_half, close_y);
      line(x, high_y, x, low_y);
    }
}

} // namespace

void set_scale() {
  price_hi = hp[start_pos];
  price_lo = lp[start_pos];
  vol_hi = vol[start_pos];
  for (int i = start_pos + 1; i < cur_pos; i++) {
    if (hp[i] > price_hi) price_hi = hp[i];
    if (lp[i] < price_lo) price_lo = lp[i];
    if (vol[i] > vol_hi) vol_hi = vol[i];
  }
  int32_t range = wrap32(static_cast<int64_t>(price_hi) - price_lo);
  for (const step_row &row : STEP_TABLE) {
    if (range >= row.min_range) {
      price_step = row.step;
      break;
    }
  }
  price_hi = wrap32(static_cast<int64_t>(price_hi) + price_step);
  price_lo = wrap32(static_cast<int64_t>(price_lo) - price_step);
  scale_changed();
}

int16_t price_to_y(float price) {
  if (price == 0) return 0; // a missing value sits on the top edge
  return scaled_row(price, price_lo, static_cast<int64_t>(price_hi) - price_lo, 240);
}

void draw_price_pane() {
  // The banner, the layers' line and the price frame are the first to paint their pixels in a
  // pass, and the same in every pass until the screen is cleared: in a kept pass each of their
  // pixels is what they painted or what something after them paints again.
  bool kept = chart_scale_kept();
  setviewport(0, 0, 639, 399, 0);
  setcolor(10);
  if (!kept) outtextxy(322, 386, banner);

  setcolor(14);
  // "[F1]:DATE=%-5s[F2]:PRICE=%-5s[F3]:AVG=%-5s[F4]:RCI=%-5s[F5]:DATA=%-5s"
  if (!kept && label_reaches(30, 292, 80)) {
    const char *names[5] = {"[F1]:DATE=", "[F2]:PRICE=", "[F3]:AVG=", "[F4]:RCI=", "[F5]:DATA="};
    const int16_t counters[5] = {show_date, show_price, show_avg, show_rci, show_data};
    char layers[96];
    text_out line(layers, sizeof layers);
    for (int k = 0; k < 5; k++) {
      line.put(names[k]);
      line.put(layer_is_on(counters[k]) ? "ON   " : "OFF  ");
    }
    outtextxy(30, 292, layers);
  }

  setcolor(7);
  setlinestyle(LINE_SOLID, 0, 1);
  if (!kept) rectangle(30, 20, 639, 280);

  setviewport(40, 30, 629, 270, 0);
  if (layer_is_on(show_date)) draw_date_grid();
  if (layer_is_on(show_price)) draw_price_grid();
  draw_candles();
}
