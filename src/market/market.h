// Market data: the data list, the dpac reader and merge, the period bars, the calendar.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

constexpr int MAXDATA = 5120;      // days or bars a series holds
constexpr int MAX_DPAC_FILES = 32; // words RDD.CFG may hold
constexpr int DPAC_PATH_SIZE = 64; // 63 characters and the terminator

// ---- data list and dpac reader (dpac.cpp) -------------------------------------------------
extern char rdd_name[64]; // name of the data list: "RDD.CFG" (only tests name another)
extern char dpac_file[MAX_DPAC_FILES][DPAC_PATH_SIZE];
extern char stock_name[13];                                             // 12 bytes and NUL, Shift-JIS
extern int32_t *rdd_date, *rdd_op, *rdd_hp, *rdd_lp, *rdd_cp, *rdd_vol; // one load long
extern int16_t rdd_count;   // days that qualified in this load (may pass MAXDATA)
extern bool rdd_area_fresh; // the merged series are in pages of their own (alloc_series fresh)
extern int32_t last_date;   // date of the last day appended

int16_t read_rdd_cfg();
// What gives the line standard error gets after "error : can't open RDD.CFG" (what the player
// can do), or null for none: asked only then, since finding it out costs system calls.
void note_missing_rdd_cfg(const char *(*line)());
void load_stock(int32_t code, int16_t period);
void alloc_rdd_area();
void free_rdd_area();
void read_dpac_date();
int16_t read_dpac_ptr(int32_t code);
void read_dpac_data(int16_t index);
// Every code of every listed file, ascending, each once: what --codes=all draws from. Reads only
// the headers and tables, and ends the run on the files a load would refuse for them.
std::vector<int32_t> data_codes();

// ---- price codes (price_code.cpp) ----------------------------------------------------------
// One row per band: first code, yen per code step, yen of the band's first code.
struct price_band {
  int32_t first_code;
  int64_t step;
  int64_t first_yen;
};
// clang-format off
inline constexpr price_band price_bands[] = {
    {0, 1, 0},
    {1000, 10, 1000},
    {1900, 100, 10000},
    {2800, 1000, 100000},
    {3700, 10000, 1000000},
    {4600, 100000, 10000000},
    {5500, 1000000, 100000000},
};
// clang-format on
constexpr int PRICE_BANDS = sizeof(price_bands) / sizeof(price_bands[0]);

// yen; the top band wraps past code 7547. Inline: a load decodes four prices a day.
// The bands above the first are 900 codes each, the top one open-ended.
constexpr int price_band_of(uint16_t code) {
  return code < 1000 ? 0 : std::min((code - 1000) / 900 + 1, PRICE_BANDS - 1);
}

constexpr int32_t decode_price(uint16_t code) {
  int b = price_band_of(code);
  int64_t yen = price_bands[b].first_yen + (code - price_bands[b].first_code) * price_bands[b].step;
  // The top band runs past 32 bits and wraps, as the 32-bit arithmetic of the format does.
  return static_cast<int32_t>(static_cast<uint32_t>(yen));
}
constexpr int MAX_PRICE_CODE = 7547;          // the last code whose price does not wrap
constexpr int64_t MAX_PRICE_YEN = 2147000000; // its price
// decode_price of every code up to MAX_PRICE_CODE, made when the program is built: a load
// prices four codes a day.
inline constexpr std::array<int32_t, MAX_PRICE_CODE + 1> price_of_code = [] {
  std::array<int32_t, MAX_PRICE_CODE + 1> table{};
  for (int c = 0; c <= MAX_PRICE_CODE; c++) table[size_t(c)] = decode_price(static_cast<uint16_t>(c));
  return table;
}();
// The nearest price code of a price in yen (halves up); false below 0, above MAX_PRICE_YEN or for
// what is not a number. The dpac tool prices its files by it (a fraction of a yen allowed).
bool encode_price(double yen, uint16_t *code);

// ---- period bars (bars.cpp) ---------------------------------------------------------------
// The display series, MAXDATA each. make_bars makes the bars in the merged series and trades
// the two sets of areas: the display series are then the load's, the merged the old display's.
extern int32_t *date, *op, *hp, *lp, *cp, *vol;
extern bool chart_area_fresh; // the display series are in pages of their own (alloc_series fresh)
extern int16_t bar_count;

void alloc_chart_area();
void free_chart_area();
void make_bars(int16_t period);
// Counts every change of the display series (new areas, make_bars, and whoever else rewrites
// bars, such as a test, through bars_changed): what was worked out from the bars at another
// count is stale.
extern uint32_t bar_serial;
void bars_changed();

// ---- areas (area.cpp) ------------------------------------------------------------------------
// Each gives nullptr when it fails or when count or size is 0 or less.
// calloc of count x size bytes.
void *area_alloc(int64_t count, int64_t size);
// count x size bytes left as they come, for an area written whole before it is read.
void *area_alloc_unset(int64_t count, int64_t size);
// count x size zero bytes in pages of their own, none had until written: for a large area
// that may never be written; released by area_free_fresh of the same count and size.
void *area_alloc_fresh(int64_t count, int64_t size);
void area_free_fresh(void *p, int64_t count, int64_t size);
// n series of MAXDATA entries in one area, series[k] at k x MAXDATA of series[0], each name's
// area asked for in its turn, or "error : can't alloc [name] area.\n" and exit code 1. Fresh:
// zero pages of their own, none had until written; else left unset and its pages had at once,
// for series written through before they are read.
void alloc_series(const char *const *names, int32_t **series, int n, bool fresh);
// Lets go of the n series of one alloc_series, of the same freshness; null is nothing.
void free_series(int32_t *const *series, int n, bool fresh);
// Tests: when >= 0, the allocation after this many more succeeds fails (0: the next one).
extern int area_fail_countdown;

// ---- calendar (calendar.cpp) --------------------------------------------------------------
int32_t day_number(int32_t ymd, int16_t yy);
int16_t week_day(int32_t ymd);
int16_t count_days(int32_t from, int32_t to);
