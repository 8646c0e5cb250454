// Buy and sell orders: fills against the next bar, the limit line, booking unit by unit.
#include <climits>
#include <string>

#include "trade_fixture.h"

#include <fstream>
#include <sstream>

namespace {

#define BUY_FILLED \
  "\x20\x89\x7E\x82\xC5\x94\x83\x82\xA2\x92\x8D\x95\xB6\x82\xAA\x96\xF1\x92\xE8\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42"
#define BUY_NOT_FILLED \
  "\x20\x89\x7E\x82\xCC\x94\x83\x82\xA2\x92\x8D\x95\xB6\x82\xCD\x96\xF1\x92\xE8\x82\xB5\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81\x42"
#define SELL_FILLED \
  "\x20\x89\x7E\x82\xC5\x94\x84\x82\xE8\x92\x8D\x95\xB6\x82\xAA\x96\xF1\x92\xE8\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42"
#define SELL_NOT_FILLED \
  "\x20\x89\x7E\x82\xCC\x94\x84\x82\xE8\x92\x8D\x95\xB6\x82\xCD\x96\xF1\x92\xE8\x82\xB5\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81\x42"

// Bar 0 is on the chart; orders fill on the bar at cur_pos.
const std::vector<fixture::bar_row> BARS = {
    {950428, 500, 520, 490, 510},
    {950501, 550, 580, 500, 560},
    {950502, 1000, 1050, 950, 1000},
    {950508, 10, 12, 8, 10},
    {950509, 3000000, 3000000, 3000000, 3000000}, // one unit is worth more than 32 bits hold
    {950510, 2147483, 2147483, 2147483, 2147483}, // a sale of one unit still fits, a purchase not
    {950511, 0, 0, 0, 0},
};

std::string fixture_read(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class orders : public trade_fixture {
protected:
  void SetUp() override {
    trade_fixture::SetUp();
    set_bars(BARS);
  }
  // After an order: the key the order has not taken.
  static void expect_next_key(char k) { EXPECT_EQ(read_char(), k); }
};

TEST_F(orders, market_buy_while_flat) {
  keys("z");
  buy_order();
  ASSERT_EQ(trade_count, 1);
  EXPECT_EQ(position, 1);
  EXPECT_EQ(cash, 5000000 - 550000);
  EXPECT_TRUE(same(trade_tbl[0], open_long(950501, 550))) << trade_tbl[0];
  EXPECT_EQ(std::string(trade_tbl[0].buy_mark, 3), std::string("\x8C\x9A\0", 3));
  EXPECT_EQ(message(), "");
  expect_next_key('z'); // no key waited for
}

TEST_F(orders, market_order_on_a_bar_without_open_books_nothing) {
  cur_pos = 6;
  keys("z");
  buy_order();
  sell_order();
  EXPECT_EQ(trade_count, 0);
  EXPECT_EQ(cash, 5000000);
  expect_next_key('z');
}

// The fill rule alone: limit against the bar's open, high and low; the draw only on equality.
TEST(limit_fill, the_rule_of_a_limit_order_on_one_bar) {
  struct rule_case {
    int kind;
    int32_t limit;
    int draw; // what the generator would give; -1: it must not be asked
    bool filled;
    int32_t price;
  };
  // Bar: open 550, high 580, low 500.
  // clang-format off
  const rule_case cases[] = {
      {1, 600, -1, true, 550},     // a buy above the open fills at the open
      {1, 551, -1, true, 550},
      {1, 0, -1, true, 550},       // no price: at the open
      {1, 550, -1, true, 550},     // at the open, above the low: at the limit (the open)
      {1, 501, -1, true, 501},
      {1, 500, 16383, false, 500}, // at the low: the draw decides
      {1, 500, 16384, true, 500},
      {1, 499, -1, false, 499},    // below the low: not filled
      {2, 0, -1, true, 550},       // a sell below the open fills at the open
      {2, 549, -1, true, 550},
      {2, 550, -1, true, 550},
      {2, 579, -1, true, 579},     // below the high: at the limit
      {2, 580, 16383, false, 580}, // at the high: the draw decides
      {2, 580, 32767, true, 580},
      {2, 581, -1, false, 581},    // above the high
      {2, 2147483647, -1, false, 2147483647},
  };
  // clang-format on
  static int next_draw, asked;
  for (const rule_case &c : cases) {
    SCOPED_TRACE(std::string(c.kind == 1 ? "buy " : "sell ") + std::to_string(c.limit));
    next_draw = c.draw;
    asked = 0;
    limit_fill_result r = limit_fill(c.kind, c.limit, 550, 580, 500, [] {
      asked++;
      return next_draw;
    });
    EXPECT_EQ(r.filled, c.filled);
    EXPECT_EQ(r.price, c.price);
    EXPECT_EQ(asked, c.draw >= 0 ? 1 : 0);
  }
}

struct fill_case {
  int kind;         // 1 buy, 2 sell
  const char *line; // typed limit line
  uint32_t seed;    // generator state before the order
  int32_t fill;     // 0: not filled
  int32_t shown;    // price in the message
  bool draws;       // the generator is drawn (equality row only)
};

// Bar 1: open 550, high 580, low 500. The first draw after seed 37139 is 16383 (no fill),
// after 30137 it is 16384 (fill), after 1 it is 346.
// clang-format off
const fill_case FILL_CASES[] = {
    {1, "600", 1, 550, 550, false},  // above the open: at the open
    {1, "551", 1, 550, 550, false},
    {1, "550", 1, 550, 550, false},  // at the open, above the low: at the limit
    {1, "520", 1, 520, 520, false},  // between: at the limit
    {1, "501", 1, 501, 501, false},
    {1, "500", 1, 0, 500, true},     // at the low: the draw decides
    {1, "500", 37139, 0, 500, true},
    {1, "500", 30137, 500, 500, true},
    {1, "499", 30137, 0, 499, false},   // below the low
    {1, "", 1, 550, 550, false},     // no price: at the open
    {1, "0", 1, 550, 550, false},
    {2, "", 1, 550, 550, false},     // no price: at the open
    {2, "0", 1, 550, 550, false},
    {2, "540", 1, 550, 550, false},  // below the open: at the open
    {2, "549", 1, 550, 550, false},
    {2, "550", 1, 550, 550, false},  // at the open, below the high: at the limit
    {2, "570", 1, 570, 570, false},
    {2, "579", 1, 579, 579, false},
    {2, "580", 37139, 0, 580, true},    // at the high: the draw decides
    {2, "580", 30137, 580, 580, true},
    {2, "581", 30137, 0, 581, false},   // above the high
    // A price typed beyond 32 bits is the dearest price there is, never a small or negative one.
    {1, "4294967816", 1, 550, 550, false},
    {1, "2147483648", 1, 550, 550, false},
    {2, "4294967816", 1, 0, 2147483647, false},
    {2, "2147483648", 1, 0, 2147483647, false},
    {2, "2147483647", 1, 0, 2147483647, false},
};
// clang-format on

TEST_F(orders, limit_fills_table) {
  limit_orders = 1;
  for (const fill_case &c : FILL_CASES) {
    SCOPED_TRACE(std::string(c.kind == 1 ? "buy \"" : "sell \"") + c.line + "\" seed " +
                 std::to_string(c.seed));
    memset(trade_tbl, 0, MAXTRADE * sizeof(trade_rec));
    trade_count = 0;
    position = 0;
    cash = 5000000;
    clear_row1();
    seed_random(c.seed);
    int first = random_number(), second = random_number();
    seed_random(c.seed);
    keys(std::string("\"") + c.line + "\" RETURN a z");
    if (c.kind == 1)
      buy_order();
    else
      sell_order();
    std::string text = std::to_string(c.shown);
    if (c.kind == 1)
      text += c.fill ? BUY_FILLED : BUY_NOT_FILLED;
    else
      text += c.fill ? SELL_FILLED : SELL_NOT_FILLED;
    EXPECT_TRUE(message_is(text)) << message();
    if (c.fill == 0) {
      EXPECT_EQ(trade_count, 0);
      EXPECT_EQ(cash, 5000000);
    } else {
      ASSERT_EQ(trade_count, 1);
      trade_rec expected = c.kind == 1 ? open_long(950501, c.fill) : open_short(950501, c.fill);
      EXPECT_TRUE(same(trade_tbl[0], expected)) << trade_tbl[0];
      EXPECT_EQ(cash, 5000000 - c.fill * 1000);
    }
    EXPECT_EQ(random_number(), c.draws ? second : first);
    expect_next_key('z');
  }
}

TEST_F(orders, limit_prompts_stand_at_row_1_column_5) {
  limit_orders = 1;
  const struct {
    int kind;
    const char *prompt;
  } prompts[] = {{1, "\x94\x83\x92\x8D\x95\xB6\x20\x3D"}, {2, "\x94\x84\x92\x8D\x95\xB6\x20\x3D"}};
  for (const auto &p : prompts) {
    set_shots_folder(testing::TempDir());
    std::string dump = testing::TempDir() + "trade_prompt.txt";
    std::string typed = testing::TempDir() + "trade_prompt_typed.txt";
    clear_row1();
    keys("TEXT=" + dump + " \"520\" TEXT=" + typed + " RETURN a");
    if (p.kind == 1)
      buy_order();
    else
      sell_order();
    std::string text = fixture_read(dump);
    EXPECT_EQ(text.substr(0, text.find('\n')), "    " + sjis_to_utf8(p.prompt)) << p.kind;
    // the typed line is echoed one blank after the "="
    text = fixture_read(typed);
    EXPECT_EQ(text.substr(0, text.find('\n')), "    " + sjis_to_utf8(p.prompt) + " 520") << p.kind;
  }
}

struct units_case {
  const char *line;
  int32_t price; // 0: not filled
  int units;     // units booked
};

// Bar 1: open 550, low 500, cash enough for many units.
// clang-format off
const units_case UNITS_CASES[] = {
    {"520 3", 520, 3},
    {"520,1000", 520, 1},   // 1000 modulo 1000 is 0, which becomes 1
    {"-520", 520, 1},       // the hyphen separates; no minus reaches the number
    {"520.2", 520, 2},
    {"520/2", 520, 2},
    {",,520 -.,/ 2", 520, 2}, // runs of separators count as one
    {"520 3 9", 520, 3},    // further tokens are ignored
    {"520 3x", 520, 3},     // the number at the start of the token
    {"520 x", 520, 1},      // no number: 0, which becomes 1
    {"520 1003", 520, 3},
    {"520 40000", 520, 0},  // 16 bits: -25536, remainder -536, below 1: nothing booked
    {"520 65537", 520, 1},  // 16 bits: 1
    {"5x20", 0, 0},         // price 5, below the low
    {"x520", 550, 1},       // no number: price 0, at the open
};
// clang-format on

TEST_F(orders, limit_line_tokens_table) {
  limit_orders = 1;
  for (const units_case &c : UNITS_CASES) {
    SCOPED_TRACE(std::string("\"") + c.line + "\"");
    memset(trade_tbl, 0, MAXTRADE * sizeof(trade_rec));
    trade_count = 0;
    position = 0;
    cash = 50000000;
    keys(std::string("\"") + c.line + "\" RETURN a z");
    buy_order();
    EXPECT_EQ(trade_count, c.units);
    EXPECT_EQ(position, c.units);
    EXPECT_EQ(cash, 50000000 - c.units * c.price * 1000);
    for (int k = 0; k < c.units; k++) EXPECT_TRUE(same(trade_tbl[k], open_long(950501, c.price))) << k;
    EXPECT_TRUE(same(trade_tbl[c.units], trade_rec{})) << "the record after the last stays empty";
    expect_next_key('z');
  }
}

// ESC at the prompt takes the order back: no fill, no message, no key waited for; an empty
// line entered still fills at the open.
TEST_F(orders, esc_at_the_limit_prompt_takes_the_order_back) {
  limit_orders = 1;
  for (int kind : {1, 2}) {
    SCOPED_TRACE(kind == 1 ? "buy" : "sell");
    clear_row1();
    keys("\"52\" ESC z");
    if (kind == 1)
      buy_order();
    else
      sell_order();
    EXPECT_EQ(trade_count, 0);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(cash, 5000000);
    EXPECT_EQ(message().find("\x96\xF1\x92\xE8"), std::string::npos) << "no fill message: " << message();
    expect_next_key('z');
  }
  keys("RETURN a z");
  buy_order();
  EXPECT_EQ(trade_count, 1);
  EXPECT_TRUE(same(trade_tbl[0], open_long(950501, 550)));
  expect_next_key('z');
}

// A line longer than 31 characters is cut: the line input takes the first 31 and lets the
// rest go by until Enter, so no typed character reaches the game as a key.
TEST_F(orders, a_limit_line_is_cut_at_31_characters) {
  limit_orders = 1;
  cash = 50000000;
  std::string line = "520" + std::string(27, ' ') + "27";
  ASSERT_EQ(line.size(), 32u);
  keys("\"" + line + "\" RETURN a z");
  buy_order();
  EXPECT_EQ(trade_count, 2);
  expect_next_key('z');
}

TEST_F(orders, selling_three_while_two_long_closes_the_oldest_then_opens_a_short) {
  buy_order();
  buy_order();
  cur_pos = 2; // open 1000
  limit_orders = 1;
  keys("\"0 3\" RETURN a z");
  sell_order();
  trade_rec closed = open_long(950501, 550);
  memcpy(closed.sell_mark, MARK_CLOSE_BYTES, 3);
  closed.sell_date = 950502;
  closed.sell_price = 1000;
  closed.sell_amount = 975555;
  closed.days = 2;
  closed.profit = 975555 - 556514;
  EXPECT_TRUE(same(trade_tbl[0], closed)) << trade_tbl[0];
  EXPECT_TRUE(same(trade_tbl[1], closed)) << trade_tbl[1];
  EXPECT_TRUE(same(trade_tbl[2], open_short(950502, 1000))) << trade_tbl[2];
  EXPECT_EQ(trade_count, 3);
  EXPECT_EQ(position, -1);
  EXPECT_EQ(total_pl, 2 * 419041);
  EXPECT_EQ(cash, 5000000 - 1000000);
  expect_next_key('z');
}

TEST_F(orders, buying_while_short_closes_the_short_unit) {
  keys("z");
  sell_order(); // short at 550
  cur_pos = 2;
  buy_order(); // closed at 1000
  trade_rec closed = open_short(950501, 550);
  memcpy(closed.buy_mark, MARK_CLOSE_BYTES, 3);
  closed.buy_date = 950502;
  closed.buy_price = 1000;
  closed.buy_amount = 1011845;
  closed.days = 2;
  closed.profit = 536556 - 1011845;
  EXPECT_TRUE(same(trade_tbl[0], closed)) << trade_tbl[0];
  EXPECT_EQ(trade_count, 1);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(total_pl, -475289);
  EXPECT_EQ(cash, 5000000);
  expect_next_key('z');
}

TEST_F(orders, without_short_selling_a_sell_while_flat_is_refused_then_a_buy_is_clean) {
  short_ok = 0;
  keys("a z");
  sell_order();
  EXPECT_EQ(message(), NO_SHORT_BYTES);
  EXPECT_EQ(trade_count, 0);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(cash, 5000000);
  EXPECT_TRUE(same(trade_tbl[0], trade_rec{}));
  expect_next_key('z');
  buy_order();
  EXPECT_TRUE(same(trade_tbl[0], open_long(950501, 550))) << trade_tbl[0];
  EXPECT_EQ(trade_count, 1);
}

TEST_F(orders, without_short_selling_the_sale_closes_longs_then_stops) {
  short_ok = 0;
  buy_order();
  limit_orders = 1;
  keys("\"0 2\" RETURN a b z");
  sell_order();
  EXPECT_EQ(position, 0);
  EXPECT_EQ(trade_count, 1);
  EXPECT_TRUE(message_is(NO_SHORT_BYTES)) << message();
  expect_next_key('z');
}

// A unit that would leave no cash above 0 is refused with its notice and one key; the rest of
// the order is refused unit by unit, each notice waiting for its key.
TEST_F(orders, units_without_funds_are_refused_one_by_one) {
  struct funds_case {
    const char *name;
    int kind;         // 1 buy, 2 sell
    int32_t cash;     // before the order
    const char *keys; // the limit line and the keys the notices take, then z
    int16_t position; // after the order
    int32_t cash_after;
  };
  // clang-format off
  const funds_case cases[] = {
      {"the fifth unit at 1000 with 5,000,000", 1, 5000000, "\"1000 5\" RETURN a b z", 4, 1000000},
      {"the fifth leaves 1 yen and is taken, the sixth and seventh not", 1, 5000001,
       "\"1000 7\" RETURN a b c z", 5, 1},
      {"a short needs cash above zero too", 2, 5000000, "\"0 6\" RETURN a b c z", -4, 1000000},
  };
  // clang-format on
  for (const funds_case &c : cases) {
    SCOPED_TRACE(c.name);
    start_trading();
    cash = c.cash;
    clear_row1();
    cur_pos = 2; // open 1000
    limit_orders = 1;
    keys(c.keys);
    c.kind == 1 ? buy_order() : sell_order();
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(trade_count, c.position < 0 ? -c.position : c.position);
    EXPECT_EQ(cash, c.cash_after);
    EXPECT_TRUE(same(trade_tbl[trade_count], trade_rec{}));
    EXPECT_TRUE(message_is(NO_FUNDS_BYTES)) << message();
    expect_next_key('z');
  }
}

// All 100 records in use: an opening is refused with its notice, a closing still goes through.
TEST_F(orders, a_full_table_refuses_the_openings_only) {
  struct order {
    int kind;         // 1 buy, 2 sell
    const char *keys; // the limit line, the key of the fill's message and those of the notices
  };
  struct full_case {
    const char *name;
    std::vector<order> orders;
    int16_t position, trade_count;
  };
  const full_case cases[] = {
      {"the opening of the 101st long unit", {{1, "\"0 101\" RETURN a b"}}, MAXTRADE, MAXTRADE},
      {"a closing takes no record, an opening after it finds none",
       {{1, "\"0 100\" RETURN a"}, {2, "\"0 1\" RETURN a"}, {1, "\"0 1\" RETURN a b"}},
       MAXTRADE - 1,
       MAXTRADE},
      {"the 100 longs closed, then two short openings find no record",
       {{1, "\"0 100\" RETURN a"}, {2, "\"0 102\" RETURN a b c"}},
       0,
       MAXTRADE},
  };
  for (const full_case &c : cases) {
    SCOPED_TRACE(c.name);
    start_trading();
    clear_row1();
    cur_pos = 3; // open 10
    limit_orders = 1;
    for (const order &o : c.orders) {
      keys(o.keys);
      o.kind == 1 ? buy_order() : sell_order();
    }
    keys("z");
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(trade_count, c.trade_count);
    EXPECT_TRUE(message_is(TABLE_FULL_BYTES)) << message();
    expect_next_key('z');
  }
  EXPECT_EQ(int32_t(trade_tbl[0].sell_price), 10) << "the first long is the one closed";
}

TEST_F(orders, a_unit_worth_more_than_32_bits_is_refused_like_one_without_funds) {
  cash = INT32_MAX;
  cur_pos = 4; // 3,000,000 yen a share
  keys("a b z");
  buy_order();
  EXPECT_EQ(trade_count, 0);
  EXPECT_EQ(cash, INT32_MAX);
  EXPECT_EQ(message(), NO_FUNDS_BYTES);
  sell_order();
  EXPECT_EQ(trade_count, 0);
  expect_next_key('z');

  // An open long cannot be closed at such a price either; it stays open.
  cur_pos = 1;
  keys("a z");
  buy_order();
  cur_pos = 4;
  sell_order();
  EXPECT_EQ(position, 1);
  EXPECT_EQ(int32_t(trade_tbl[0].sell_date), 0);
  expect_next_key('z');

  // 2,147,483 yen: the sale amount fits and is booked.
  cur_pos = 5;
  sell_order();
  EXPECT_EQ(position, 0);
  EXPECT_EQ(int32_t(trade_tbl[0].sell_amount), 2115283124);
  EXPECT_EQ(int32_t(trade_tbl[0].profit), 2115283124 - 556514);
  EXPECT_EQ(cash, INT32_MAX);
}

TEST_F(orders, a_purchase_that_cannot_be_held_is_refused) {
  cash = INT32_MAX;
  cur_pos = 5; // 2,147,483 yen: the value fits, the amount with its fee does not
  keys("a z");
  buy_order();
  EXPECT_EQ(trade_count, 0);
  EXPECT_EQ(message(), NO_FUNDS_BYTES);
  expect_next_key('z');
}

} // namespace
