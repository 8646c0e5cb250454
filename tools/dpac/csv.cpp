// The CSV price histories people have: a header line that names the columns, fields separated by
// ',', ';' or a tab, dates in one of three forms, rows without prices (the "null" rows of
// exports) left out.
#include "csv.h"

#include "dpac_tool.h"

#include "csv/csv_split.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

const char SEPARATORS[] = {',', ';', '\t'};

enum column { DATE, OPEN, HIGH, LOW, CLOSE, VOLUME, COLUMNS };
const char *const COLUMN_NAME[COLUMNS] = {"date", "open", "high", "low", "close", "volume"};

// How the dates of a file are written; the first row decides for the whole file.
enum date_form { NO_FORM, DASHED, SLASHED, PLAIN };
const char *const FORM_TEXT[] = {"", "YYYY-MM-DD", "YYYY/MM/DD", "YYYYMMDD"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(const std::string &s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_digit); }

std::string lower(std::string s) {
  for (char &c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A field's text for a message: quoted, control bytes as '?', long text cut.
std::string quoted(const std::string &s) {
  const size_t MAX = 40;
  std::string t;
  for (size_t i = 0; i < s.size() && i < MAX; i++) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    t += c < 0x20 || c == 0x7F ? '?' : s[i];
  }
  if (s.size() > MAX) t += "...";
  return "\"" + t + "\"";
}

std::string trim(const std::string &s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\r')) a++;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\r')) b--;
  return s.substr(a, b - a);
}

// The fields of a line: blanks around a field are padding, a quote inside a plain field is
// kept as it is, as spreadsheets and exports write them.
bool split(const std::string &line, char sep, std::vector<std::string> *fields, std::string *why) {
  switch (split_csv_line(line, {sep, true, false}, fields)) {
  case CSV_LINE_OK: return true;
  case CSV_QUOTE_NOT_CLOSED: *why = "malformed row: a quote is not closed"; break;
  case CSV_QUOTE_IN_FIELD: // not in this style: a plain field keeps its quotes
  case CSV_TEXT_AFTER_QUOTE: *why = "malformed row: text after a quoted field"; break;
  }
  return false;
}

// The header's columns with the separator that finds most of them.
struct header {
  char sep = ',';
  int col[COLUMNS] = {-1, -1, -1, -1, -1, -1};
  size_t needed = 0; // fields a row must have
};

bool read_header(const std::string &line, header *h, std::string *why) {
  int best_found = -1;
  long best_count = -1;
  for (char sep : SEPARATORS) {
    std::vector<std::string> names;
    std::string ignored;
    if (!split(line, sep, &names, &ignored)) names.clear();
    int found = 0;
    for (int k = 0; k < COLUMNS; k++)
      found += std::any_of(names.begin(), names.end(),
                           [k](const std::string &n) { return lower(n) == COLUMN_NAME[k]; });
    long count = std::count(line.begin(), line.end(), sep);
    if (found > best_found || (found == best_found && count > best_count)) {
      best_found = found;
      best_count = count;
      h->sep = sep;
    }
  }
  std::vector<std::string> names;
  if (!split(line, h->sep, &names, why)) return false;
  for (size_t i = 0; i < names.size(); i++)
    for (int k = 0; k < COLUMNS; k++)
      if (lower(names[i]) == COLUMN_NAME[k]) {
        if (h->col[k] >= 0) {
          *why = std::string("column ") + COLUMN_NAME[k] + " twice";
          return false;
        }
        h->col[k] = static_cast<int>(i);
        h->needed = std::max(h->needed, i + 1);
      }
  if (best_found == 0) {
    *why = "the header names none of the columns Date, Open, High, Low, Close, Volume";
    return false;
  }
  for (int k = 0; k < COLUMNS; k++)
    if (h->col[k] < 0) {
      *why = std::string("no ") + COLUMN_NAME[k] + " column in the header";
      return false;
    }
  return true;
}

date_form form_of(const std::string &s) {
  if (s.size() == 8 && all_digits(s)) return PLAIN;
  if (s.size() != 10 || s[4] != s[7] || (s[4] != '-' && s[4] != '/')) return NO_FORM;
  if (!all_digits(s.substr(0, 4)) || !all_digits(s.substr(5, 2)) || !all_digits(s.substr(8, 2)))
    return NO_FORM;
  return s[4] == '-' ? DASHED : SLASHED;
}

// A day that exists, in the file's form, in the years a dpac file can hold (1971 .. 2225).
bool parse_date(const std::string &s, date_form *file_form, int32_t *out, std::string *why) {
  date_form form = form_of(s);
  if (form == NO_FORM) {
    *why = "date not in the form YYYY-MM-DD, YYYY/MM/DD or YYYYMMDD: " + quoted(s);
    return false;
  }
  if (*file_form == NO_FORM) *file_form = form;
  if (form != *file_form) {
    *why = "date " + quoted(s) + " not in the form " + FORM_TEXT[*file_form] + " of the file's first row";
    return false;
  }
  size_t m_at = form == PLAIN ? 4 : 5, d_at = form == PLAIN ? 6 : 8;
  int y = atoi(s.substr(0, 4).c_str()), m = atoi(s.substr(m_at, 2).c_str()),
      d = atoi(s.substr(d_at, 2).c_str());
  if (m < 1 || m > 12 || d < 1 || d > month_length(y, m)) {
    *why = "no such date: " + s;
    return false;
  }
  if (y < 1971 || y > 2225) {
    *why = "year outside 1971..2225: " + s;
    return false;
  }
  *out = (y - 1900) * 10000 + m * 100 + d;
  return true;
}

bool is_missing(const std::string &s) {
  std::string l = lower(s);
  return l.empty() || l == "null" || l == "nan";
}

// A price: digits with an optional fraction. Where the fields are not separated by commas, a
// comma may stand for the decimal point ("157,92").
bool parse_price(std::string s, char sep, double *out) {
  if (sep != ',' && s.find('.') == std::string::npos) std::replace(s.begin(), s.end(), ',', '.');
  size_t dot = s.find('.');
  std::string whole = s.substr(0, dot), frac = dot == std::string::npos ? "" : s.substr(dot + 1);
  if (whole.empty() && frac.empty()) return false;
  if (!whole.empty() && !all_digits(whole)) return false;
  if (!frac.empty() && !all_digits(frac)) return false;
  if (whole.size() > 12) return false;
  *out = strtod(s.c_str(), nullptr);
  return true;
}

// A volume: whole shares (a fraction of zeros is allowed).
bool parse_volume(const std::string &s, int64_t *out) {
  size_t dot = s.find('.');
  std::string whole = s.substr(0, dot);
  if (dot != std::string::npos && s.find_first_not_of('0', dot + 1) != std::string::npos) return false;
  if (!all_digits(whole)) return false;
  if (whole.size() > 12) {
    *out = INT64_MAX;
    return true;
  }
  *out = strtoll(whole.c_str(), nullptr, 10);
  return true;
}

// One row of prices into a day; false with the reason.
bool read_row(const std::vector<std::string> &f, const header &h, double scale, date_form *form,
              int32_t *date, bool *skipped, dpac_record *rec, std::string *why) {
  *skipped = false;
  if (f.size() < h.needed) {
    *why = "malformed row: too few fields";
    return false;
  }
  if (!parse_date(f[h.col[DATE]], form, date, why)) return false;
  const column PRICES[4] = {OPEN, HIGH, LOW, CLOSE};
  std::string missing;
  int missing_count = 0;
  for (column c : PRICES)
    if (is_missing(f[h.col[c]])) {
      missing += (missing_count++ ? ", " : "") + std::string(COLUMN_NAME[c]);
    }
  if (missing_count == 4) {
    *skipped = true;
    return true;
  }
  if (missing_count > 0) {
    *why = "malformed row: no " + missing + " (a row gives all its prices or none)";
    return false;
  }
  double price[COLUMNS];
  for (column c : PRICES) {
    if (!parse_price(f[h.col[c]], h.sep, &price[c])) {
      *why = std::string("malformed row: the ") + COLUMN_NAME[c] + " is not a number: " + quoted(f[h.col[c]]);
      return false;
    }
    price[c] *= scale;
  }
  const std::string &volume_text = f[h.col[VOLUME]];
  int64_t volume;
  if (is_missing(volume_text)) {
    *why = "malformed row: the volume is missing";
    return false;
  }
  if (!parse_volume(volume_text, &volume)) {
    *why = "malformed row: the volume is not a whole number: " + quoted(volume_text);
    return false;
  }
  if (price[LOW] > price[HIGH]) {
    *why = "the low " + f[h.col[LOW]] + " above the high " + f[h.col[HIGH]];
    return false;
  }
  for (column c : {OPEN, CLOSE})
    if (price[c] < price[LOW] || price[c] > price[HIGH]) {
      *why = std::string("the ") + COLUMN_NAME[c] + " " + f[h.col[c]] + " outside the day's low..high " +
             f[h.col[LOW]] + ".." + f[h.col[HIGH]];
      return false;
    }
  if (!make_record(price[OPEN], price[HIGH], price[LOW], price[CLOSE], volume, rec, why)) {
    if (scale != 1 && why->find("price") != std::string::npos) *why += " once multiplied by the scale";
    return false;
  }
  return true;
}

// The next line of the text: lines end at "\n", "\r\n" or a lone "\r" (old Mac files).
bool next_line(std::istream &in, std::string *line) {
  line->clear();
  int c = in.get();
  if (c == EOF) return false;
  for (; c != EOF; c = in.get()) {
    if (c == '\n') break;
    if (c == '\r') {
      if (in.peek() == '\n') in.get();
      break;
    }
    *line += static_cast<char>(c);
  }
  return true;
}

} // namespace

bool read_csv_history(std::istream &in, double scale, csv_history *out, csv_fault *fault) {
  *out = csv_history{};
  header h;
  date_form form = NO_FORM;
  std::string line;
  std::vector<std::string> fields;
  int line_no = 0;
  auto fail = [&](int at, const std::string &why) {
    fault->line = at;
    fault->why = why;
    return false;
  };
  while (next_line(in, &line)) {
    line_no++;
    std::string why;
    if (line_no == 1) {
      if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line = line.substr(3); // a UTF-8 byte-order mark
      if (line.compare(0, 2, "\xFF\xFE") == 0 || line.compare(0, 2, "\xFE\xFF") == 0)
        return fail(line_no, "a text in UTF-16: save it as CSV in UTF-8");
      if (!read_header(line, &h, &why)) return fail(line_no, why);
      out->separator = h.sep;
      continue;
    }
    if (trim(line).empty()) continue;
    if (!split(line, h.sep, &fields, &why)) return fail(line_no, why);
    int32_t date;
    bool skipped;
    dpac_record rec;
    if (!read_row(fields, h, scale, &form, &date, &skipped, &rec, &why)) return fail(line_no, why);
    if (skipped) {
      out->skipped++;
      continue;
    }
    if (out->days.count(date)) return fail(line_no, "date " + date_text(date) + " twice");
    out->days[date] = rec;
    if (rec.volume < 10000) out->no_trading++;
  }
  if (line_no == 0) return fail(1, "no header line");
  if (out->days.empty())
    return fail(0, out->skipped ? "no day with prices (" + std::to_string(out->skipped) +
                                      (out->skipped == 1 ? " row" : " rows") + " without them)"
                                : "no day with prices: no rows after the header");
  return true;
}
