// The order step: the message area, order or evaluation, the ex-rights notice; the closing.
#include <climits>
#include <string>

#include "trade_fixture.h"

namespace {

// 権利落ち？  何かキーを押して下さい。
#define EX_RIGHTS_BYTES "\x8C\xA0\x97\x98\x97\x8E\x82\xBF\x81\x48\x20\x20" PRESS_ANY_KEY "\x81\x42"

class order_step_test : public trade_fixture {};

struct ex_rights_case {
  int32_t last_close, next_close;
  int expected;
};

// clang-format off
const ex_rights_case EX_RIGHTS_CASES[] = {
    {450, 369, 1}, {450, 370, 0},          // change -81 / -80 in the band 100 .. 499
    {99, 30, 1},   {100, 31, 0},           // -69: below -50 for 99, not below -80 for 100
    {99, 48, 1},   {99, 49, 0},
    {100, 19, 1},  {100, 20, 0},
    {499, 418, 1}, {500, 419, 0},          // -81: a notice at 499, not at 500 (threshold -100)
    {999, 898, 1}, {1000, 899, 0},         // -101
    {1499, 1298, 1}, {1500, 1299, 0},      // -201
    {1999, 1698, 1}, {2000, 1699, 0},      // -301
    {2999, 2598, 1}, {3000, 2599, 0},      // -401
    {4999, 4498, 1}, {5000, 4499, 0},      // -501
    {9999, 8998, 1}, {9999, 8999, 0},
    {10000, 0, 0}, {50000, 1, 0},          // never from 10000 on
    {0, -51, 1},   {-5, 2147483647, 0},
    {2147483647, INT32_MIN, 0},
    {-2147483647 - 1, 2147483647, 0},
    {-2147483647 - 1, -2147483647 - 1, 0}, // change 0
};
// clang-format on

TEST_F(order_step_test, ex_rights_table) {
  cur_pos = 1;
  for (const ex_rights_case &c : EX_RIGHTS_CASES) {
    cp[0] = c.last_close;
    cp[1] = c.next_close;
    bars_changed();
    EXPECT_EQ(ex_rights_check(), c.expected) << c.last_close << " -> " << c.next_close;
  }
}

TEST_F(order_step_test, the_notice_waits_for_one_key) {
  set_bars({{950428, 450, 450, 450, 450}, {950501, 370, 370, 369, 369}});
  keys("a z");
  order_step();
  EXPECT_EQ(message(), EX_RIGHTS_BYTES);
  EXPECT_EQ(read_char(), 'z');

  clear_row1();
  cp[1] = 370;
  bars_changed();
  keys("z");
  order_step();
  EXPECT_EQ(message(), "");
  EXPECT_EQ(read_char(), 'z');
}

TEST_F(order_step_test, clears_52_columns_of_the_message_area) {
  set_bars({{950428, 500, 500, 500, 500}, {950501, 500, 500, 500, 500}});
  console_printf("\e[1;1H%s", std::string(80, 'X').c_str());
  order_step();
  EXPECT_EQ(text_row(1), "XXXX" + std::string(52, ' ') + std::string(24, 'X'));
}

TEST_F(order_step_test, an_order_is_carried_out_without_a_revaluation) {
  set_bars({{950428, 500, 500, 500, 500}, {950501, 500, 500, 500, 500}, {950502, 500, 500, 500, 500}});
  valuation = 12345; // the evaluation of the pass before stays, as the game always had it
  order_side = 1;
  order_step();
  EXPECT_EQ(position, 1);
  EXPECT_EQ(valuation, 12345);

  order_side = 2;
  cur_pos = 2;
  order_step();
  EXPECT_EQ(position, 0);
  EXPECT_EQ(valuation, 12345);

  order_side = 0; // the game loop clears the order once the step has carried it out
  order_step();   // no order: the evaluation
  EXPECT_EQ(valuation, total_pl);
  EXPECT_EQ(total_pl, 487778 - 505922);
}

// The evaluation without an order: the realised profit, plus the open units valued as one trade
// at the last close (one fee, one minimum, one levy for the whole position).
TEST_F(order_step_test, the_evaluation_of_the_open_position) {
  struct valuation_case {
    const char *name;
    int32_t price; // the units open at bar 1's open, which is also the last close
    int units;     // bought (> 0) or sold short (< 0)
    int32_t total; // the realised profit before
    int32_t valuation;
  };
  // clang-format off
  const valuation_case cases[] = {
      {"flat", 500, 0, -4321, -4321},
      {"one long unit at 500", 500, 1, 1000, 1000 + 487778 - 505922},
      {"three long units at 1000, valued as one sale", 1000, 3, 7, 7 + 2931815 - 3035535},
      {"a short unit at the purchase amount", 550, -1, 0, 536556 - 556514},
  };
  // clang-format on
  for (const valuation_case &c : cases) {
    SCOPED_TRACE(c.name);
    start_trading();
    set_bars({{950428, 400, 400, 400, 400},
              {950501, c.price, c.price, c.price, c.price},
              {950502, 520, 520, 520, 520}});
    cur_pos = 1;
    for (int u = 0; u < (c.units < 0 ? -c.units : c.units); u++) c.units > 0 ? buy_order() : sell_order();
    cur_pos = 2;
    total_pl = c.total;
    int beeps = beep_count();
    revalue();
    EXPECT_EQ(valuation, c.valuation);
    EXPECT_EQ(beep_count(), beeps);
  }
}

TEST_F(order_step_test, three_long_units_at_1000_are_settled_one_by_one) {
  set_bars(
      {{950428, 1000, 1000, 1000, 1000}, {950501, 1000, 1000, 1000, 1000}, {950502, 1000, 1000, 1000, 1000}});
  buy_order();
  buy_order();
  buy_order();
  cur_pos = 2;
  total_pl = 7;
  settle_all();
  for (int k = 0; k < 3; k++) {
    trade_rec expected = open_long(950501, 1000);
    memcpy(expected.sell_mark, MARK_VALUED_BYTES, 3);
    expected.sell_date = 950501;
    expected.sell_price = 1000;
    expected.sell_amount = 975555;
    expected.days = 1;
    expected.profit = 975555 - 1011845;
    EXPECT_TRUE(same(trade_tbl[k], expected)) << k << trade_tbl[k];
  }
  EXPECT_EQ(total_pl, 7 - 108870);
  EXPECT_EQ(valuation, total_pl);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(cash, 5000000);
}

TEST_F(order_step_test, a_short_unit_settled_at_the_end) {
  set_bars({{950428, 500, 500, 500, 500},
            {950502, 550, 550, 550, 550},
            {950829, 520, 520, 520, 520},
            {950830, 520, 520, 520, 520}});
  sell_order();
  cur_pos = 3; // last date 950829, last close 520
  settle_all();
  trade_rec expected = open_short(950502, 550);
  memcpy(expected.buy_mark, MARK_VALUED_BYTES, 3);
  expected.buy_date = 950829;
  expected.buy_price = 520;
  expected.buy_amount = trade_amount(520, 1);
  expected.days = 120;
  expected.profit = 536556 - expected.buy_amount;
  EXPECT_EQ(int32_t(expected.buy_amount), 526159);
  EXPECT_TRUE(same(trade_tbl[0], expected)) << trade_tbl[0];
  EXPECT_EQ(std::string(trade_tbl[0].buy_mark, 3), std::string("\x95\x5D\0", 3));
  EXPECT_EQ(cash, 5000000);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(total_pl, 536556 - 526159);
  EXPECT_EQ(valuation, total_pl);
}

TEST_F(order_step_test, settling_leaves_closed_units_alone) {
  set_bars({{950428, 500, 500, 500, 500},
            {950501, 500, 500, 500, 500},
            {950502, 540, 540, 540, 540},
            {950503, 540, 540, 540, 540}});
  buy_order();
  cur_pos = 2;
  sell_order();
  buy_order();
  trade_rec first = trade_tbl[0];
  cur_pos = 3;
  settle_all();
  EXPECT_TRUE(same(trade_tbl[0], first));
  EXPECT_EQ(std::string(trade_tbl[1].sell_mark, 2), MARK_VALUED_BYTES);
  EXPECT_EQ(trade_count, 2);
}

// A unit bought on 950501 has been held 120 days on 950828 and 121 on 950829.
class overlong : public order_step_test {
protected:
  void SetUp() override {
    order_step_test::SetUp();
    set_bars({{950428, 500, 500, 500, 500},
              {950501, 500, 500, 500, 500},
              {950828, 500, 500, 500, 500},
              {950829, 500, 500, 500, 500},
              {950830, 500, 500, 500, 500}});
  }
  int beeps_of_revalue(int16_t pos) {
    cur_pos = pos;
    int before = beep_count();
    revalue();
    return beep_count() - before;
  }
};

TEST_F(overlong, beeps_from_day_121_on) {
  buy_order();
  EXPECT_EQ(beeps_of_revalue(3), 0); // 950828: 120 days
  EXPECT_EQ(beeps_of_revalue(4), 1); // 950829: 121 days
  EXPECT_EQ(beeps_of_revalue(4), 1); // once per step
  max_term = 121;
  EXPECT_EQ(beeps_of_revalue(4), 0);
}

TEST_F(overlong, two_units_beep_twice_on_every_step_and_are_kept) {
  buy_order();
  buy_order();
  EXPECT_EQ(beeps_of_revalue(4), 2);
  EXPECT_EQ(beeps_of_revalue(5), 2);
  EXPECT_EQ(position, 2);
}

TEST_F(overlong, a_short_unit_beeps_too) {
  sell_order();
  EXPECT_EQ(beeps_of_revalue(3), 0);
  EXPECT_EQ(beeps_of_revalue(4), 1);
}

TEST_F(overlong, closed_units_do_not_beep) {
  buy_order();
  cur_pos = 2;
  sell_order(); // closed on 950828
  buy_order();  // open since 950828
  EXPECT_EQ(beeps_of_revalue(5), 0);
}

TEST_F(overlong, the_order_step_beeps_only_without_an_order) {
  buy_order();
  cur_pos = 4;
  int before = beep_count();
  order_side = 1;
  order_step();
  EXPECT_EQ(beep_count() - before, 0);
  order_side = 0; // as the game loop does after the order step
  order_step();   // the old unit beeps, the one just bought on 950830 not
  EXPECT_EQ(beep_count() - before, 1);
}

TEST_F(order_step_test, an_evaluation_beyond_32_bits_is_held_at_the_bound) {
  set_bars({{950428, 1, 1, 1, 1},
            {950501, 1, 1, 1, 1},
            {950502, 2000000000, 2000000000, 2000000000, 2000000000},
            {950503, 1, 1, 1, 1}});
  buy_order();
  buy_order();
  cur_pos = 3;
  revalue();
  EXPECT_EQ(valuation, INT32_MAX);
  settle_all();
  EXPECT_EQ(int32_t(trade_tbl[0].sell_amount), INT32_MAX);
  EXPECT_EQ(int32_t(trade_tbl[0].profit), INT32_MAX - trade_amount(1, 1));
  // the total is the true sum of the rows; the evaluation holds it at the bound
  EXPECT_EQ(total_pl, 2 * (int64_t(INT32_MAX) - trade_amount(1, 1)));
  EXPECT_EQ(valuation, INT32_MAX);
  EXPECT_EQ(cash, 5000000);

  // and the other way: a short against a last close far above it
  memset(trade_tbl, 0, MAXTRADE * sizeof(trade_rec));
  trade_count = 0;
  total_pl = 0;
  cur_pos = 1;
  sell_order();
  sell_order();
  cur_pos = 3;
  revalue();
  EXPECT_EQ(valuation, INT32_MIN);
  settle_all();
  EXPECT_EQ(int32_t(trade_tbl[0].buy_amount), INT32_MAX);
  EXPECT_EQ(int32_t(trade_tbl[0].profit), INT32_MIN); // -1587 - 2147483647 is held at the bound
  EXPECT_EQ(total_pl, 2 * int64_t(INT32_MIN));
  EXPECT_EQ(valuation, INT32_MIN);
}

} // namespace
