// The CSV price histories people have, read into days of the dpac format. The reader reports a
// fault instead of ending the program, so that the tool, its tests and the fuzz target all run
// the same code.
#pragma once

#include "market/dpac_format.h"

#include <cstdint>
#include <istream>
#include <map>
#include <string>

struct csv_history {
  std::map<int32_t, dpac_record> days; // by yymmdd date
  int skipped = 0;                     // rows without prices (null or empty), left out
  int no_trading = 0;                  // days under 10,000 shares: the game counts volume in units of
                                       // 10,000 shares and makes no bar of a day of none
  char separator = ',';                // found from the header line
};

struct csv_fault {
  int line = 0; // 0: the file as a whole
  std::string why;
};

// Reads a whole CSV text: a header naming Date, Open, High, Low, Close and Volume (any order and
// case, other columns ignored) separated by ',', ';' or tab, then one row a day. Prices are
// multiplied by scale before they are rounded to their price code. False, with the line and the
// reason, at the first fault; a file without a single day with prices is a fault too.
bool read_csv_history(std::istream &in, double scale, csv_history *out, csv_fault *fault);
