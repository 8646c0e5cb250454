// The CSV import of dpac build and dpac import on any text: it accepts the file or names one
// line and one reason, and what it accepts the dpac format holds and gives back.
//
// Input: byte 0 picks the scale (1, 100, 0.01 or 1000000) and the order of a date of day and
// month (by the file, day first, month first), the rest is the CSV file.
#include "csv.h"
#include "dpac_tool.h"

#include "market/dpac_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

static void check(bool ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "broken: %s\n", what);
    abort();
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  static const double SCALES[4] = {1, 100, 0.01, 1000000};
  double scale = SCALES[data[0] % 4];
  static const date_order ORDERS[3] = {DATES_BY_FILE, DATES_DMY, DATES_MDY};
  date_order order = ORDERS[(data[0] / 4) % 3];
  std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  std::istringstream in(text);
  csv_file file;
  csv_fault fault;
  // lines end at "\n", "\r\n" or a lone "\r"
  long lines = 1;
  for (size_t i = 0; i < text.size(); i++)
    lines += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
  auto refused = [&](const csv_fault &f) {
    // one line of a message, about a line the file has (0: the file as a whole)
    check(!f.why.empty(), "a fault without its reason");
    check(f.why.find('\n') == std::string::npos && f.why.find('\r') == std::string::npos,
          "a reason of more than one line");
    check(f.line >= 0 && f.line <= lines, "a fault on a line the file does not have");
  };
  if (!read_csv_file(in, order, &file, &fault)) {
    refused(fault);
    return 0;
  }
  check(!file.stocks.empty(), "a file of no stocks accepted");
  check(file.separator == ',' || file.separator == ';' || file.separator == '\t', "the separator");
  check(file.stocks.size() == 1 || !file.split_by.empty(), "stocks split without a column");
  long rows = 0;
  for (const csv_history &h : file.stocks) {
    check(!h.days.empty(), "a stock of no days accepted");
    check(h.skipped >= 0, "the count of rows skipped");
    rows += static_cast<long>(h.days.size()) + h.skipped;
    for (size_t i = 1; i < h.days.size(); i++)
      check(h.days[i - 1].first < h.days[i].first, "days out of order or twice");
    for (const auto &[date, day] : h.days) {
      check(day.line >= 2 && day.line <= lines, "a day's line");
      check((day.volume == NO_VOLUME) == !file.volumes, "a day without its volume, or one of a file without");
      check(day.low >= 0 && day.low <= day.open && day.open <= day.high && day.low <= day.close &&
                day.close <= day.high,
            "prices outside the day's range as read");
    }
  }
  check(rows < lines, "more rows than lines after the header");
  // Every day as the format writes it and the game reads it back: a date of 1971 .. 2225 that
  // exists, prices whose open and close lie within the day's low .. high.
  for (const csv_history &h : file.stocks) {
    record_days days;
    int64_t divisor = 1;
    for (const auto &kv : h.days)
      while (kv.second.volume / divisor > INT32_MAX) divisor *= 10;
    if (!history_records(h, scale, divisor, &days, &fault)) {
      refused(fault);
      continue;
    }
    check(days.size() == h.days.size(), "a day lost on the way to the format");
    for (auto &[date, rec] : days) {
      int y = 1900 + date / 10000, m = date / 100 % 100, d = date % 100;
      check(y >= 1971 && y <= 2225 && m >= 1 && m <= 12 && d >= 1 && d <= month_length(y, m), "a date");
      uint8_t entry[DPAC_DATE_SIZE], bytes[DPAC_RECORD_SIZE];
      put_dpac_date(date, entry);
      check(get_dpac_date(entry) == date && !dpac_date_ends_table(entry), "a date read back");
      put_dpac_record(rec, bytes);
      dpac_record back = get_dpac_record(bytes);
      check(back.open_off == rec.open_off && back.high_off == rec.high_off && back.low_code == rec.low_code &&
                back.close_off == rec.close_off && back.volume == rec.volume,
            "a record read back");
      check(rec.volume >= 0, "a negative volume");
      check(file.volumes || rec.volume == NOMINAL_VOLUME, "a day of a file without volumes not nominal");
      dpac_prices p = record_prices(back);
      check(p.low >= 0 && p.low <= p.open && p.open <= p.high && p.low <= p.close && p.close <= p.high,
            "prices outside the day's range");
    }
  }
  return 0;
}
