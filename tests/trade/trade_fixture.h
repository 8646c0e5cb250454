// A small hand-made series and a clean trading state for the trade tests, on the headless
// screen with keys from a script.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game_state/game_state.h"
#include "market/market.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "support/fixture.h"
#include "trade/trade.h"

// The marks and messages as Shift-JIS bytes.
#define MARK_OPEN_BYTES "\x8C\x9A"   // 建
#define MARK_CLOSE_BYTES "\x97\x8E"  // 落
#define MARK_VALUED_BYTES "\x95\x5D" // 評
// No full stop is included, because the notices that join this literal differ there:
// NO_SHORT_BYTES ends without one, the other two add it.
#define PRESS_ANY_KEY \
  "\x89\xBD\x82\xA9\x83\x4C\x81\x5B\x82\xF0\x89\x9F\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2"
// 資金不足です。  何かキーを押して下さい。
#define NO_FUNDS_BYTES \
  "\x8E\x91\x8B\xE0\x95\x73\x91\xAB\x82\xC5\x82\xB7\x81\x42\x20\x20" PRESS_ANY_KEY "\x81\x42"
// 空売りは出来ません。 何かキーを押して下さい
#define NO_SHORT_BYTES \
  "\x8B\xF3\x94\x84\x82\xE8\x82\xCD\x8F\x6F\x97\x88\x82\xDC\x82\xB9\x82\xF1\x81\x42\x20" PRESS_ANY_KEY
// 取引表が一杯です。  何かキーを押して下さい。
#define TABLE_FULL_BYTES \
  "\x8E\xE6\x88\xF8\x95\x5C\x82\xAA\x88\xEA\x94\x74\x82\xC5\x82\xB7\x81\x42\x20\x20" PRESS_ANY_KEY "\x81\x42"

// Each test gets its own zeroed bar arrays and trade table in place of the global ones, which come
// back afterwards. A derived fixture calls this SetUp before its own work and this TearDown after
// it, since its bars must go into the swapped arrays.
class trade_fixture : public ::testing::Test {
protected:
  void SetUp() override {
    platform_open(headless_backend(), banner);
    graphics_start();
    key_script_reset(); // keys a failed test left unread must not reach the next
    // The same order as series here and in TearDown, which restores by index.
    saved_ = {date, op, hp, lp, cp, vol};
    int32_t **series[] = {&date, &op, &hp, &lp, &cp, &vol};
    for (int32_t **s : series) *s = static_cast<int32_t *>(calloc(MAXDATA, sizeof(int32_t)));
    bars_changed();
    saved_tbl_ = trade_tbl;
    trade_tbl = static_cast<trade_rec *>(calloc(MAXTRADE, sizeof(trade_rec)));
    reset_settings();
    start_trading();
    valuation = 0;
    order_side = 0;
    // Bar 0 stays behind as an earlier day.
    cur_pos = 1;
    seed_random(1);
  }

  void TearDown() override {
    int32_t **series[] = {&date, &op, &hp, &lp, &cp, &vol};
    for (size_t i = 0; i < 6; i++) {
      // Frees whatever the global points to now, so a test must leave these pointers as SetUp set
      // them.
      free(*series[i]);
      *series[i] = saved_[i];
    }
    bars_changed();
    free(trade_tbl);
    trade_tbl = saved_tbl_;
  }

  static void set_bars(const std::vector<fixture::bar_row> &bars) { fixture::put_bars(bars); }

  // A script that fails to load ends only this helper; the calling test runs on, marked as failed.
  static void keys(const std::string &script) {
    std::string err;
    ASSERT_TRUE(load_key_script(script, &err)) << err;
  }

  // Row 1 from column 5 on, where questions, notices and order messages stand.
  static std::string message() {
    std::string row = text_row(1);
    return row.size() > 4 ? row.substr(4) : std::string();
  }

  // Matches the start only, so text after the expected bytes is accepted.
  static bool message_is(const std::string &expected) { return message().rfind(expected, 0) == 0; }

  static void clear_row1() { console_printf("\e[1;1H%80s", ""); }

  static trade_rec open_long(int32_t day, int32_t price) {
    trade_rec r{};
    // Two bytes of the mark and the terminating NUL.
    memcpy(r.buy_mark, MARK_OPEN_BYTES, 3);
    r.buy_date = day;
    r.buy_price = price;
    r.buy_amount = trade_amount(price, 1);
    return r;
  }

  static trade_rec open_short(int32_t day, int32_t price) {
    trade_rec r{};
    memcpy(r.sell_mark, MARK_OPEN_BYTES, 3);
    r.sell_date = day;
    r.sell_price = price;
    r.sell_amount = trade_amount(price, 2);
    return r;
  }

  // Compares raw bytes, so what stands behind a mark's NUL counts too.
  static bool same(const trade_rec &a, const trade_rec &b) { return memcmp(&a, &b, sizeof a) == 0; }

private:
  std::vector<int32_t *> saved_;
  trade_rec *saved_tbl_ = nullptr;
};

// Readable records in failure messages; the marks are left out, so records differing only there
// print alike.
inline std::ostream &operator<<(std::ostream &os, const trade_rec &r) {
  return os << "{" << r.buy_date << " " << r.buy_price << " " << r.buy_amount << " | " << r.sell_date << " "
            << r.sell_price << " " << r.sell_amount << " | " << r.profit << " " << r.days << "}";
}
