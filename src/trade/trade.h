// Trading: commission and money text, the trade table and orders, the order step with
// valuation and closing, the trade log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/settings.h"

// ---- commission and money text (commission.cpp) -------------------------------------------
int32_t trade_amount(int32_t price_units, int kind); // kind 1 buy (paid), 2 sell (received)
const char *money_text(int64_t value);               // 0x5C, sign, commas; own buffer until the next call
// trade_amount without the 32-bit limit, for whole positions; trade_amount is this, held
// at the int32 bounds when it does not fit.
int64_t trade_amount_wide(int64_t price_units, int kind);
int32_t clamp32(int64_t value);   // an amount held at the int32 bounds
int64_t sale_levy(int64_t value); // the levy a sale of this trade value (yen) pays

// ---- trade table and orders (orders.cpp) --------------------------------------------------
constexpr int MAXTRADE = 100;

#pragma pack(push, 1)
struct trade_rec {
  char buy_mark[3];
  int32_t buy_date;
  int32_t buy_price;
  int32_t buy_amount;
  char sell_mark[3];
  int32_t sell_date;
  int32_t sell_price;
  int32_t sell_amount;
  int16_t days;
  int32_t profit;
};
#pragma pack(pop)
static_assert(sizeof(trade_rec) == 36);
static_assert(offsetof(trade_rec, buy_date) == 3 && offsetof(trade_rec, buy_amount) == 11);
static_assert(offsetof(trade_rec, sell_mark) == 15 && offsetof(trade_rec, sell_date) == 18);
static_assert(offsetof(trade_rec, sell_amount) == 26 && offsetof(trade_rec, days) == 30);
static_assert(offsetof(trade_rec, profit) == 32);

// Written here (orders.cpp), by the orders and by close_unit.
extern trade_rec *trade_tbl; // MAXTRADE records, for the whole run
extern int16_t trade_count;
extern int32_t cash;     // yen: init_fund at the start of a game, less the value of the units held
extern int16_t position; // open units: + long, - short
extern int64_t total_pl; // realised profit: the sum of the rows, never held at a bound

// trade_tbl for the run, zero-filled; "error : can't alloc [trade_tbl] area." and exit code 1.
void alloc_trade_tbl();
void free_trade_tbl();
// A game begins: an empty table, no position, no profit, cash = init_fund.
void start_trading();

void buy_order();
void sell_order();

// The fill of a limit order on a bar: kind 1 buy, 2 sell; a buy limit of 0 takes the open.
// draw() is asked for a random number (0..32767) only when the limit is just the bar's low
// (buy) or high (sell), where an even chance decides.
struct limit_fill_result {
  bool filled;
  int32_t price; // the price it fills at
};
limit_fill_result limit_fill(int kind, int32_t limit, int32_t open, int32_t high, int32_t low, int (*draw)());

// The oldest open unit, long or short: the first record in use whose closing side is empty;
// trade_count when there is none. The open units are the records from it to the end.
int16_t oldest_open(bool long_unit);
// Closes the open unit r, long or short, on day at price with mark ("落" by an order, "評" at
// the end): its closing side, days and profit; cash gets the opening value back, position
// moves toward 0.
void close_unit(trade_rec &r, bool long_unit, const char mark[3], int32_t day, int32_t price);

// ---- order step, valuation, closing (order_step.cpp) --------------------------------------
extern int32_t valuation; // written by revalue and settle_all

void order_step();
int ex_rights_check();
void revalue();
// What the open units would bring closed at close, less what they cost, as revalue values them
// (one sale of the long position, one purchase of the short one); 0 without a position.
int64_t open_profit(int32_t close);
void settle_all();

// ---- trade log (trade_log.cpp) ------------------------------------------------------------
extern char log_name[32];   // empty when no log is written, or this game's block was taken back
extern char log_error[128]; // "error : NAME: reason\n" when the block could not be written whole

void open_trade_log();
void write_trade_log();
// A replay checks a game and keeps nothing: with no_log_file set, open_trade_log opens no file
// and write_trade_log only makes the block (log_block, Shift-JIS); log_name stays empty.
extern bool no_log_file;
extern std::string log_block;

// The marks of a unit's sides: the Japanese mark is what the record and the log hold, in every
// language; the English one is how the log reads in English.
extern const text_pair MARK_OPEN;   // the side that opened the unit
extern const text_pair MARK_CLOSE;  // the side that closed it by an order
extern const text_pair MARK_VALUED; // closed at the end of the game, at the last close

// A line of a trade log (Shift-JIS, without its line end) as a reader of English sees it: the
// log's own words in English in the same columns; the stock's name and the figures as they are.
// Any other line is given back as it is.
std::string log_line_in_english(const std::string &line);
