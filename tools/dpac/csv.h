// The CSV price histories people have, read into days of the dpac format. The reader reports a
// fault instead of ending the program, so that the tool, its tests and the fuzz target all run
// the same code.
#pragma once

#include "market/dpac_format.h"

#include <cstdint>
#include <istream>
#include <string>
#include <utility>
#include <vector>

// A day as the file gives it, before the scale and the volumes' divisor are chosen.
struct csv_day {
  double open, high, low, close;
  int64_t volume; // shares; NO_VOLUME in a file without volumes
  int line;       // for a message about the day
};
constexpr int64_t NO_VOLUME = -1;

// Days by yymmdd date, oldest first, each date once.
using csv_days = std::vector<std::pair<int32_t, csv_day>>;
using record_days = std::vector<std::pair<int32_t, dpac_record>>;

// The rows of one stock: a file of one stock, or one value of its Ticker, Symbol or Name column.
struct csv_history {
  std::string key; // that value; empty for a file of one stock
  csv_days days;
  int skipped = 0; // rows without prices (null or empty), left out
};

struct csv_file {
  std::vector<csv_history> stocks; // in the order of their first rows
  char separator = ',';            // found from the header line
  bool volumes = true;             // false: no volume in the whole file
  std::string split_by;            // the header's name of the column that splits the stocks, or ""
};

// How a date of day and month before the year (12/03/2024) reads: by the file itself (a day
// above 12 tells), or as the player says.
enum date_order { DATES_BY_FILE, DATES_DMY, DATES_MDY };

struct csv_fault {
  int line = 0; // 0: the file as a whole
  std::string why;
};

// Reads a whole CSV text: a header naming Date, Open, High, Low and Close (or Price, Last),
// and Volume (or Vol.) when it has volumes, in any order and case, other columns ignored,
// separated by ',', ';' or tab, then one row a day in any order of dates. False, with the line
// and the reason, at the first fault; a file without a single day with prices is a fault too.
bool read_csv_file(std::istream &in, date_order order, csv_file *out, csv_fault *fault);

// A stock's days as the format's records: prices multiplied by scale and rounded to their price
// codes, volumes divided by divisor (rounded), nominal_volume on every day of a file without
// volumes. False with the day's line and the reason at the first day the format cannot hold.
bool history_records(const csv_history &h, double scale, int64_t divisor, record_days *days,
                     csv_fault *fault);

constexpr int64_t NOMINAL_VOLUME = 10000; // one unit of the game's volume count, a bar each day
