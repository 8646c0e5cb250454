// The dpac tool: CSV import, dump, and the sample data.
#pragma once

#include "csv.h"
#include "market/dpac_format.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

struct dpac_stock {
  int32_t code;
  std::string name;              // Shift-JIS, at most NAME_BYTES
  std::vector<dpac_record> days; // one per date of the file
};

struct dpac_image {
  std::vector<int32_t> dates;     // yymmdd, oldest first
  std::vector<dpac_stock> stocks; // code-table order
  int16_t extra_size = 0;
};

constexpr size_t NAME_BYTES = 12; // the game keeps 12 of the 13 name bytes
constexpr int32_t MAX_CODE = DPAC_MAX_CODE;

std::vector<uint8_t> dpac_bytes(const dpac_image &image);
// A dpac file of these dates and codes given to put in pieces: the header and the tables, then
// the stocks' blocks, a few at a time, each filled by fill(k, block) over zeros (a day without a
// record of the stock stays zero). False when put is.
bool put_dpac(const std::vector<int32_t> &dates, const std::vector<int32_t> &codes, int16_t extra_size,
              const std::function<void(size_t, uint8_t *)> &fill,
              const std::function<bool(const uint8_t *, size_t)> &put);
void put_block_name(const std::string &name, uint8_t *block); // the name bytes that open a block
// Writes through a temporary file and renames it, so a failure leaves no file behind.
bool write_whole_file(const std::string &path, const std::vector<uint8_t> &bytes, std::string *err);

// A record from prices in yen: false (with the reason) when the format cannot hold them.
bool make_record(double open, double high, double low, double close, int64_t volume, dpac_record *rec,
                 std::string *why);

std::string date_text(int32_t yymmdd); // YYYY-MM-DD
int month_length(int year, int month); // days, February of a leap year 29

// "dpac: WHERE: WHY" on standard error, exit code 1.
[[noreturn]] void stop(const std::string &where, const std::string &why);
// A command line the tool cannot read: "dpac: COMMAND: WHY", then the command's usage, on
// standard error, exit code 1.
[[noreturn]] void usage_fault(const std::string &command, const std::string &why);

// ---- the stocks of build and import (stock_input.cpp) -----------------------------------------
constexpr int32_t FIRST_FREE_CODE = 9001; // a ticker gets the first free code from here on

// How the tool was started (argv[0]), so that it can name the game beside it.
extern std::string dpac_program;

// What a year of a stock's history brings to the game.
struct year_stats {
  int days = 0, traded = 0;         // traded: days of 10,000 shares or more, the game's bars
  int32_t first = 0, last = 0;      // dates
  int32_t dearest = 0, highest = 0; // the highest close and high, as the game decodes them
  int64_t at = 0;                   // the year's first day among the stock's days in the spill
};

// A day as the spill keeps it.
struct dated_record {
  int32_t date;
  dpac_record rec;
};

struct stock_input {
  int32_t code = 0;   // given, or a free one for a ticker
  std::string ticker; // empty for a stock given by its code
  std::string file;
  std::string key;           // its value of the file's Ticker, Symbol or Name column; "" for a file of one
  std::string name;          // Shift-JIS, at most NAME_BYTES
  bool named = false;        // by --name
  int skipped = 0;           // rows without prices
  bool volumes = true;       // false: the file has none, every day a nominal volume
  double scale = 1;          // the prices' factor, given or chosen
  bool scale_chosen = false; // chosen by the tool
  int64_t divisor = 1;       // the volumes', a power of ten
  int no_trading = 0;        // days under 10,000 shares: the game counts volume in units of
                             // 10,000 shares and makes no bar of a day of none
  // The days as the file format holds them, oldest first, in the scratch file of the inputs
  // from spill_at on, and what each year of them brings.
  int64_t spill_at = 0;
  std::map<int, year_stats> years;
  std::string label() const; // the file, and the ticker of a file of several stocks
};

// The stocks of a command line, their days kept in a scratch file so that any number of them
// is read in little memory.
struct stock_inputs {
  std::vector<stock_input> stocks; // in the order of the command line
  double scale = 1;
  bool scale_given = false;
  std::set<int32_t> dates;      // of every stock
  std::vector<bool> dates_seen; // while they are read: by (year - 1971, month, day)
  // The days, stock after stock: the first in_file of them in a scratch file, the rest held.
  FILE *spill = nullptr;
  int64_t in_file = 0;
  std::vector<dated_record> held;
  int64_t spilled() const { return in_file + static_cast<int64_t>(held.size()); }
};

// How many days the inputs hold in memory before they go to the scratch file (8 MB of them).
extern size_t days_held;

// The stock's days from date from to date to (both included), oldest first.
std::vector<dated_record> stock_days(const stock_inputs &in, const stock_input &s, int32_t from, int32_t to);
// A dpac file of the stocks on the dates given to put in pieces; a stock without a record on a
// date has zeros there.
bool put_stocks(const stock_inputs &in, const std::vector<const stock_input *> &stocks,
                const std::vector<int32_t> &dates, const std::function<bool(const uint8_t *, size_t)> &put);

// The words after the output of build or import, each file read; every fault ends the tool
// with its one line and no output written. The tickers get their codes by assign_codes. Without
// --scale, choose_scale picks each stock's own scale; else the prices are taken as they are.
stock_inputs read_stock_inputs(const std::string &command, int argc, char **argv, bool choose_scale);
// The tickers' codes: a ticker of kept keeps its code unless a CODE= of the command line takes
// it; the others get the first free codes from FIRST_FREE_CODE on, in the order of their
// tickers, never a code of kept. kept becomes the list with every ticker of in.
void assign_codes(stock_inputs *in, std::map<std::string, int32_t> *kept);
// On standard error, once nothing can fail but the writing: rows skipped, the scale chosen, the
// volumes divided or nominal, prices of few digits, days without trading.
void say_warnings(const stock_inputs &in);
std::string stock_key(const stock_input &s); // its ticker, or its code
void say_codes(const stock_inputs &in);      // "AAPL is code 9001 (AAPL.csv)" for each ticker
int dpac_build(int argc, char **argv);
int dpac_import(int argc, char **argv);
int dpac_dump(int argc, char **argv);
int dpac_sample(int argc, char **argv);
