// Passes kept to where the chart changes, in whole games played in-process: every screen the
// player can see (after each key, and while a message or a limit order waits for a key halfway
// through a pass) must be the one of passes that redraw everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "game/game.h"
#include "market/market.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "support/fixture.h"
#include "trade/trade.h"

namespace {

int32_t s_date[MAXDATA], s_op[MAXDATA], s_hp[MAXDATA], s_lp[MAXDATA], s_cp[MAXDATA], s_vol[MAXDATA];
float s_idx[MAXDATA];
trade_rec s_trades[MAXTRADE];

// Shows the screen as a digest at every key read from a script.
struct digest_backend : quiet_backend {
  std::vector<uint64_t> screens;
  void show() override {
    uint64_t h = 14695981039346656037ull;
    for (int y = 0; y < SCREEN_H; y++)
      for (int x = 0; x < SCREEN_W; x++) h = (h ^ screen_pixel(x, y)) * 1099511628211ull;
    screens.push_back(h);
  }
};

// The settings at their defaults, the log in a directory of its own, and 900 bars of a walk
// from 1990 on with a deep drop now and then (the ex-rights notice halfway through a pass).
void new_game(int16_t limits) {
  std::string dir = fixture::make_temp_dir("kept");
  key_script_reset();
  set_clock(4242);
  reset_settings();
  limit_orders = limits;
  std::snprintf(out_dir, sizeof out_dir, "%s/", dir.c_str());
  trade_tbl = s_trades;
  valuation = 0;
  stock_code = 5401;
  std::snprintf(stock_name, sizeof stock_name, "%s", "KEPT");
  date = s_date, op = s_op, hp = s_hp, lp = s_lp, cp = s_cp, vol = s_vol, idx = s_idx;
  std::vector<int32_t> days = fixture::market_days(900101, 940101);
  uint32_t state = 99;
  int32_t price = 800;
  for (int i = 0; i < 900; i++) {
    state = state * 1103515245u + 12345u;
    price = std::max(100, price + int32_t((state >> 16) % 41) - 20);
    date[i] = days[size_t(i)];
    op[i] = price, cp[i] = price + int32_t((state >> 4) % 9) - 4;
    hp[i] = std::max(op[i], cp[i]) + 6, lp[i] = std::min(op[i], cp[i]) - 5;
    vol[i] = 20 + int32_t((state >> 8) % 300);
  }
  for (int i = 250; i < 900; i += 97) cp[i] = std::max(10, cp[i - 1] - 300);
  bar_count = 900;
  bars_changed();
}

struct config {
  const char *name;
  int16_t limits;
  const char *first_keys;
  int16_t width = 6;
  int16_t period = 0;
  bool assist = false; // the fills' triangles on their bars
};

TEST(KeptPasses, ShowWhatWholePassesShowInWholeGames) {
  const config configs[] = {
      {"defaults", 0, ""},
      {"every layer", 0, "F1 F2 F3 F4 F5 "},
      {"limit orders, dates and averages", 1, "F1 F3 "},
      {"every layer, candles 1 pixel wide", 0, "F1 F2 F3 F4 F5 ", 1},
      {"every layer, candles 3 pixels wide, monthly dates", 0, "F1 F2 F3 F4 F5 ", 3, 2},
      {"every layer, candles 17 pixels wide", 0, "F1 F2 F3 F4 F5 ", 17},
      {"every layer, candles 64 pixels wide", 0, "F1 F2 F3 F4 F5 ", 64},
      {"every layer, candles 90 pixels wide (always drawn whole)", 0, "F1 F2 F3 F4 F5 ", 90},
      {"every layer, fills marked, limit orders, candles 1 pixel wide", 1, "F1 F2 F3 F4 F5 ", 1, 0, true},
      {"fills marked, limit orders, candles 6 pixels wide", 1, "", 6, 0, true},
  };
  const char *keys[] = {"SPACE", "SPACE", "SPACE", "SPACE", "SPACE", "RETURN", "k",        "u",  "x",
                        "F1",    "F2",    "F3",    "F4",    "F5",    "HELP",   "\"1234\"", "BS", "SPACE"};
  for (const config &c : configs) {
    SCOPED_TRACE(c.name);
    std::mt19937 gen(7);
    std::uniform_int_distribution<size_t> pick(0, std::size(keys) - 1);
    std::string script = c.first_keys;
    for (int n = 0; n < 400; n++) script += std::string(keys[pick(gen)]) + " ";
    digest_backend shown[2];
    for (int whole = 0; whole < 2; whole++) {
      new_game(c.limits);
      bar_width = c.width;
      chart_period = c.period;
      platform_open(&shown[whole], banner);
      std::string err;
      ASSERT_TRUE(load_key_script(script, &err)) << err;
      whole_passes = whole == 1;
      assist_on = c.assist;
      play_game();
      whole_passes = false;
      assist_on = false;
      platform_open(headless_backend(), banner);
    }
    EXPECT_GT(shown[0].screens.size(), 50u); // the game may end early (a loss)
    ASSERT_EQ(shown[0].screens.size(), shown[1].screens.size());
    for (size_t n = 0; n < shown[0].screens.size(); n++)
      ASSERT_EQ(shown[0].screens[n], shown[1].screens[n]) << "screen " << n;
  }
}

} // namespace
