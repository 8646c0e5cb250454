// The dpac tool: CSV import, dump, and the sample data.
#pragma once

#include "market/dpac_format.h"

#include <cstdint>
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
constexpr int32_t MAX_CODE = 255 * 10000 + 9999;

std::vector<uint8_t> dpac_bytes(const dpac_image &image);
// Writes through a temporary file and renames it, so a failure leaves no file behind.
bool write_whole_file(const std::string &path, const std::vector<uint8_t> &bytes, std::string *err);

// A record from prices in yen: false (with the reason) when the format cannot hold them.
bool make_record(double open, double high, double low, double close, int64_t volume, dpac_record *rec,
                 std::string *why);

std::string date_text(int32_t yymmdd); // YYYY-MM-DD
int month_length(int year, int month); // days, February of a leap year 29

// "dpac: WHERE: WHY" on standard error, exit code 1.
[[noreturn]] void stop(const std::string &where, const std::string &why);

int dpac_build(int argc, char **argv);
int dpac_dump(int argc, char **argv);
int dpac_sample(int argc, char **argv);
