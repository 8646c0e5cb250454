// The CSV price histories people have: a header line that names the columns, fields separated by
// ',', ';' or a tab, dates in the forms of the world's exports, newest first or oldest first,
// prices and volumes as sites write them (1,234.50, 1.85M), rows without prices (the "null" rows
// of exports) left out, and a column of tickers making one stock of each.
#include "csv.h"

#include "dpac_tool.h"

#include "csv/csv_split.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

const char SEPARATORS[] = {',', ';', '\t'};

enum column { DATE, OPEN, HIGH, LOW, CLOSE, VOLUME, SPLIT, COLUMNS };
const char *const COLUMN_NAME[COLUMNS] = {"date", "open", "high", "low", "close", "volume", "ticker"};
// The names a column goes by in exports, the first found counting.
const std::vector<std::string> COLUMN_NAMES[COLUMNS] = {
    {"date"},
    {"open"},
    {"high"},
    {"low"},
    {"close", "price", "last", "close/last", "last close"},
    {"volume", "vol.", "vol"},
    {"ticker", "symbol", "name"},
};

// How the dates of a file are written; the first row decides for the whole file.
enum date_form { NO_FORM, DASHED, SLASHED, PLAIN, DOTTED_DM, SLASHED_DM };
const char *const FORM_TEXT[] = {"",         "YYYY-MM-DD", "YYYY/MM/DD",
                                 "YYYYMMDD", "DD.MM.YYYY", "DD/MM/YYYY or MM/DD/YYYY"};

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
  int col[COLUMNS] = {-1, -1, -1, -1, -1, -1, -1};
  size_t needed = 0; // fields a row must have
  std::string split_name;
};

// The column of names k in the header: -1 without one, -2 when its name is there twice.
int find_column(const std::vector<std::string> &names, int k, std::string *twice) {
  for (const std::string &n : COLUMN_NAMES[k]) {
    int at = -1;
    for (size_t i = 0; i < names.size(); i++)
      if (lower(names[i]) == n) {
        if (at >= 0) {
          *twice = lower(names[i]);
          return -2;
        }
        at = static_cast<int>(i);
      }
    if (at >= 0) return at;
  }
  return -1;
}

bool read_header(const std::string &line, header *h, std::string *why) {
  int best_found = -1;
  long best_count = -1;
  for (char sep : SEPARATORS) {
    std::vector<std::string> names;
    std::string ignored;
    if (!split(line, sep, &names, &ignored)) names.clear();
    int found = 0;
    for (int k = 0; k <= VOLUME; k++) found += find_column(names, k, &ignored) != -1;
    long count = std::count(line.begin(), line.end(), sep);
    if (found > best_found || (found == best_found && count > best_count)) {
      best_found = found;
      best_count = count;
      h->sep = sep;
    }
  }
  std::vector<std::string> names;
  if (!split(line, h->sep, &names, why)) return false;
  if (best_found == 0) {
    *why = "the header names none of the columns Date, Open, High, Low, Close, Volume";
    return false;
  }
  for (int k = 0; k < COLUMNS; k++) {
    std::string twice;
    h->col[k] = find_column(names, k, &twice);
    if (h->col[k] == -2) {
      *why = "column " + twice + " twice";
      return false;
    }
    if (h->col[k] >= 0) h->needed = std::max(h->needed, static_cast<size_t>(h->col[k]) + 1);
    if (h->col[k] < 0 && k < VOLUME) {
      *why = std::string("no ") + COLUMN_NAME[k] + " column in the header" +
             (k == CLOSE ? " (nor Price, Last or Close/Last)" : "");
      return false;
    }
  }
  if (h->col[SPLIT] >= 0) h->split_name = names[static_cast<size_t>(h->col[SPLIT])];
  return true;
}

// A date's numbers as the file writes them; which of a and b is the day is known once the
// whole file is read when the form is SLASHED_DM.
struct date_parts {
  int y, a, b; // a, b: month and day, or for the _DM forms the first and second number
};

// "1.2.2024", "01.02.2024": two numbers of one or two digits and a year, around sep.
bool day_month_year(const std::string &s, char sep, date_parts *p) {
  size_t one = s.find(sep), two = one == std::string::npos ? one : s.find(sep, one + 1);
  if (two == std::string::npos || s.find(sep, two + 1) != std::string::npos) return false;
  std::string a = s.substr(0, one), b = s.substr(one + 1, two - one - 1), y = s.substr(two + 1);
  if (!all_digits(a) || !all_digits(b) || !all_digits(y) || a.size() > 2 || b.size() > 2 || y.size() != 4)
    return false;
  *p = {atoi(y.c_str()), atoi(a.c_str()), atoi(b.c_str())};
  return true;
}

int two_digits(const char *c) { return (c[0] - '0') * 10 + (c[1] - '0'); }

date_form form_of(const std::string &s, date_parts *p) {
  // the common YYYY-MM-DD first, read in place
  if (s.size() == 10 && s[4] == '-' && s[7] == '-' && is_digit(s[0]) && is_digit(s[1]) && is_digit(s[2]) &&
      is_digit(s[3]) && is_digit(s[5]) && is_digit(s[6]) && is_digit(s[8]) && is_digit(s[9])) {
    *p = {two_digits(&s[0]) * 100 + two_digits(&s[2]), two_digits(&s[5]), two_digits(&s[8])};
    return DASHED;
  }
  if (s.size() == 8 && all_digits(s)) {
    *p = {atoi(s.substr(0, 4).c_str()), atoi(s.substr(4, 2).c_str()), atoi(s.substr(6, 2).c_str())};
    return PLAIN;
  }
  if (day_month_year(s, '.', p)) return DOTTED_DM;
  if (day_month_year(s, '/', p)) return SLASHED_DM;
  if (s.size() != 10 || s[4] != s[7] || (s[4] != '-' && s[4] != '/')) return NO_FORM;
  if (!all_digits(s.substr(0, 4)) || !all_digits(s.substr(5, 2)) || !all_digits(s.substr(8, 2)))
    return NO_FORM;
  *p = {atoi(s.substr(0, 4).c_str()), atoi(s.substr(5, 2).c_str()), atoi(s.substr(8, 2).c_str())};
  return s[4] == '-' ? DASHED : SLASHED;
}

// A day that exists, in the years a dpac file can hold (1971 .. 2225).
bool make_date(int y, int m, int d, const std::string &text, int32_t *out, std::string *why) {
  if (m < 1 || m > 12 || d < 1 || d > month_length(y, m)) {
    *why = "no such date: " + text;
    return false;
  }
  if (y < 1971 || y > 2225) {
    *why = "year outside 1971..2225: " + text;
    return false;
  }
  *out = (y - 1900) * 10000 + m * 100 + d;
  return true;
}

bool is_missing(const std::string &s) {
  if (s.size() > 4) return false;
  std::string l = lower(s);
  return l.empty() || l == "null" || l == "nan" || l == "-" || l == "n/a";
}

// Digits in groups of three after the first group of one to three: "1,234,567" less its marks.
bool grouped(const std::string &s, char mark, std::string *digits) {
  size_t first = s.find(mark);
  if (first == 0 || first > 3) return false;
  for (size_t at = first; at != std::string::npos; at = s.find(mark, at + 1)) {
    size_t next = s.find(mark, at + 1);
    if ((next == std::string::npos ? s.size() : next) - at - 1 != 3) return false;
  }
  digits->clear();
  for (char c : s)
    if (c != mark) *digits += c;
  return all_digits(*digits);
}

// A number as exports write it: digits with a fraction, the thousands marked or not. With both
// ',' and '.' the last is the decimal point; a lone ',' is one where the fields are not
// separated by commas, or where what follows it is not a group of three ("157,92"); more than
// one of a kind are thousands marks. whole and frac get the digits.
bool number_digits(const std::string &text, char sep, std::string *whole, std::string *frac) {
  std::string s = text;
  if (!s.empty() && s[0] == '$') s = s.substr(1);
  size_t commas = std::count(s.begin(), s.end(), ','), dots = std::count(s.begin(), s.end(), '.');
  char point = 0, mark = 0;
  if (commas && dots) {
    point = s.find_last_of(",.") == s.rfind(',') ? ',' : '.';
    mark = point == ',' ? '.' : ',';
  } else if (commas == 1) {
    std::string ignored;
    point = sep != ',' || !grouped(s, ',', &ignored) ? ',' : 0;
    mark = point ? 0 : ',';
  } else if (commas > 1) {
    mark = ',';
  } else if (dots == 1) {
    point = '.';
  } else if (dots > 1) {
    mark = '.';
  }
  if (point && std::count(s.begin(), s.end(), point) != 1) return false;
  size_t at = point ? s.find(point) : std::string::npos;
  std::string w = s.substr(0, at);
  *frac = at == std::string::npos ? "" : s.substr(at + 1);
  if (mark && w.find(mark) != std::string::npos) {
    if (!grouped(w, mark, whole)) return false;
  } else {
    *whole = w;
  }
  if (whole->empty() && frac->empty()) return false;
  if (!whole->empty() && !all_digits(*whole)) return false;
  if (!frac->empty() && !all_digits(*frac)) return false;
  return true;
}

// The value of whole.frac: of up to 15 digits the integer of them over a power of ten, which is
// the nearest double as strtod gives it (both exact, the division rounded once); longer ones by
// strtod.
double decimal_value(const std::string &whole, const std::string &frac) {
  static const double TENS[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (whole.size() + frac.size() > 15) return strtod((whole + "." + frac).c_str(), nullptr);
  int64_t m = 0;
  for (char c : whole) m = m * 10 + (c - '0');
  for (char c : frac) m = m * 10 + (c - '0');
  return static_cast<double>(m) / TENS[frac.size()];
}

// Digits with at most one '.' among them, the common number: its value, read in place.
bool plain_number(const std::string &s, double *out) {
  static const double TENS[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (s.empty() || s.size() > 16) return false;
  int64_t m = 0;
  int digits = 0, after = -1;
  for (char c : s) {
    if (c == '.' && after < 0) {
      after = 0;
      continue;
    }
    if (!is_digit(c)) return false;
    m = m * 10 + (c - '0');
    digits++;
    if (after >= 0) after++;
  }
  if (digits == 0 || digits > 15 || (after < 0 && digits > 12) || (after >= 0 && digits - after > 12))
    return false;
  *out = static_cast<double>(m) / TENS[after < 0 ? 0 : after];
  return true;
}

// A price: digits with an optional fraction.
bool parse_price(const std::string &s, char sep, double *out) {
  if (plain_number(s, out)) return true;
  std::string whole, frac;
  if (!number_digits(s, sep, &whole, &frac) || whole.size() > 12) return false;
  *out = decimal_value(whole, frac);
  return true;
}

constexpr double MAX_VOLUME = 1e15; // shares; a divisor of ten to the sixth brings it to 32 bits

// A volume: whole shares, or a fraction of thousands, millions or billions ("1.85M").
bool parse_volume(const std::string &s, char sep, int64_t *out, std::string *why) {
  if (s.size() <= 12 && all_digits(s)) { // the common whole number of shares
    int64_t v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    *out = v;
    return true;
  }
  double times = 1;
  std::string text = s;
  if (!text.empty()) {
    char last = static_cast<char>(text.back() & ~0x20);
    times = last == 'K' ? 1e3 : last == 'M' ? 1e6 : last == 'B' ? 1e9 : 1;
    if (times != 1) text.pop_back();
  }
  // where a comma is the decimal point, "810.000" shares are 810,000
  std::string grouped_digits;
  if (sep != ',' && times == 1 && text.find(',') == std::string::npos && grouped(text, '.', &grouped_digits))
    text = grouped_digits;
  std::string whole, frac;
  if (!number_digits(text, sep, &whole, &frac) ||
      (times == 1 && frac.find_first_not_of('0') != std::string::npos)) {
    *why = "malformed row: the volume is not a whole number: " + quoted(s);
    return false;
  }
  double v = whole.size() > 16 ? 2 * MAX_VOLUME : decimal_value(whole, frac) * times;
  if (v > MAX_VOLUME) {
    *why = "a volume above 10^15 shares: " + quoted(s);
    return false;
  }
  *out = static_cast<int64_t>(std::llround(v));
  return true;
}

// A row as read, its date still in the file's numbers.
struct row {
  date_parts date;
  std::string date_text;
  size_t stock;
  csv_day day;
};

// One row of prices; false with the reason. skipped: a row without prices.
bool read_row(const std::vector<std::string> &f, const header &h, date_form *form, row *r, bool *skipped,
              std::string *why) {
  *skipped = false;
  if (f.size() < h.needed) {
    *why = "malformed row: too few fields";
    return false;
  }
  r->date_text = f[static_cast<size_t>(h.col[DATE])];
  date_form this_form = form_of(r->date_text, &r->date);
  if (this_form == NO_FORM) {
    *why = "date not in the form YYYY-MM-DD, YYYY/MM/DD, YYYYMMDD, DD.MM.YYYY, DD/MM/YYYY or MM/DD/YYYY: " +
           quoted(r->date_text);
    return false;
  }
  if (*form == NO_FORM) *form = this_form;
  if (this_form != *form) {
    *why =
        "date " + quoted(r->date_text) + " not in the form " + FORM_TEXT[*form] + " of the file's first row";
    return false;
  }
  auto field = [&](column c) -> const std::string & { return f[static_cast<size_t>(h.col[c])]; };
  const column PRICES[4] = {OPEN, HIGH, LOW, CLOSE};
  std::string missing;
  int missing_count = 0;
  for (column c : PRICES)
    if (is_missing(field(c))) missing += (missing_count++ ? ", " : "") + std::string(COLUMN_NAME[c]);
  if (missing_count == 4) {
    *skipped = true;
    return true;
  }
  if (missing_count > 0) {
    *why = "malformed row: no " + missing + " (a row gives all its prices or none)";
    return false;
  }
  double price[COLUMNS];
  for (column c : PRICES)
    if (!parse_price(field(c), h.sep, &price[c])) {
      *why = std::string("malformed row: the ") + COLUMN_NAME[c] + " is not a number: " + quoted(field(c));
      return false;
    }
  r->day = {price[OPEN], price[HIGH], price[LOW], price[CLOSE], NO_VOLUME, 0};
  if (h.col[VOLUME] >= 0 && !is_missing(field(VOLUME)) &&
      !parse_volume(field(VOLUME), h.sep, &r->day.volume, why))
    return false;
  if (price[LOW] > price[HIGH]) {
    *why = "the low " + field(LOW) + " above the high " + field(HIGH);
    return false;
  }
  for (column c : {OPEN, CLOSE})
    if (price[c] < price[LOW] || price[c] > price[HIGH]) {
      *why = std::string("the ") + COLUMN_NAME[c] + " " + field(c) + " outside the day's low..high " +
             field(LOW) + ".." + field(HIGH);
      return false;
    }
  return true;
}

// The lines of the text, read in blocks: lines end at "\n", "\r\n" or a lone "\r" (old Mac files).
class line_reader {
public:
  explicit line_reader(std::istream &in) : in_(in), block_(1 << 16) {}
  bool next(std::string *line) {
    line->clear();
    if (!fill()) return false;
    for (;;) {
      const char *from = block_.data() + at_, *end = block_.data() + size_;
      const char *stop = static_cast<const char *>(memchr(from, '\n', static_cast<size_t>(end - from)));
      if (!stop) stop = end;
      if (const void *cr = memchr(from, '\r', static_cast<size_t>(stop - from)))
        stop = static_cast<const char *>(cr);
      line->append(from, stop);
      at_ += static_cast<size_t>(stop - from);
      if (stop < end) {
        char c = block_[at_++];
        if (c == '\r' && fill() && block_[at_] == '\n') at_++;
        return true;
      }
      if (!fill()) return true; // the last line, without its end
    }
  }

private:
  // Something left to read: false at the end of the text.
  bool fill() {
    if (at_ < size_) return true;
    in_.read(block_.data(), static_cast<std::streamsize>(block_.size()));
    size_ = static_cast<size_t>(in_.gcount());
    at_ = 0;
    return size_ > 0;
  }
  std::istream &in_;
  std::vector<char> block_;
  size_t at_ = 0, size_ = 0;
};

// Whether the file's dates of two numbers and a year put the day first: a number above 12 tells;
// a file where neither does, or both do, is the player's to say.
bool day_first(const std::vector<row> &rows, date_form form, date_order order, csv_fault *fault) {
  if (order != DATES_BY_FILE) return order == DATES_DMY;
  if (form == DOTTED_DM) return true;
  const row *first_day = nullptr, *second_day = nullptr;
  for (const row &r : rows) {
    if (!first_day && r.date.a > 12) first_day = &r;
    if (!second_day && r.date.b > 12) second_day = &r;
  }
  if (first_day && second_day) {
    const row &later = first_day->day.line > second_day->day.line ? *first_day : *second_day;
    const row &earlier = &later == first_day ? *second_day : *first_day;
    fault->line = later.day.line;
    fault->why = "date " + quoted(later.date_text) + " and " + quoted(earlier.date_text) + " (line " +
                 std::to_string(earlier.day.line) + ") put the day in other places";
    return false;
  }
  if (!first_day && !second_day) {
    fault->line = 0;
    fault->why =
        "no date says whether the day or the month comes first (no number above 12): give "
        "--dates=dmy for DD/MM/YYYY or --dates=mdy for MM/DD/YYYY";
    return false;
  }
  return first_day != nullptr;
}

} // namespace

bool read_csv_file(std::istream &in, date_order order, csv_file *out, csv_fault *fault) {
  *out = csv_file{};
  header h;
  date_form form = NO_FORM;
  std::string line;
  std::vector<std::string> fields;
  std::vector<row> rows;
  rows.reserve(8192); // twenty years of days before it grows
  std::map<std::string, size_t> stock_of;
  int line_no = 0;
  auto fail = [&](int at, const std::string &why) {
    fault->line = at;
    fault->why = why;
    return false;
  };
  line_reader lines(in);
  while (lines.next(&line)) {
    line_no++;
    std::string why;
    if (line_no == 1) {
      if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line = line.substr(3); // a UTF-8 byte-order mark
      if (line.compare(0, 2, "\xFF\xFE") == 0 || line.compare(0, 2, "\xFE\xFF") == 0)
        return fail(line_no, "a text in UTF-16: save it as CSV in UTF-8");
      if (!read_header(line, &h, &why)) return fail(line_no, why);
      out->separator = h.sep;
      out->volumes = h.col[VOLUME] >= 0;
      out->split_by = h.split_name;
      continue;
    }
    if (line.find_first_not_of(" \r") == std::string::npos) continue; // a blank line

    if (!split(line, h.sep, &fields, &why)) return fail(line_no, why);
    row r;
    bool skipped;
    if (!read_row(fields, h, &form, &r, &skipped, &why)) return fail(line_no, why);
    std::string key = h.col[SPLIT] >= 0 ? fields[static_cast<size_t>(h.col[SPLIT])] : "";
    if (h.col[SPLIT] >= 0 && key.empty()) return fail(line_no, "malformed row: no " + h.split_name);
    auto it = stock_of.find(key);
    if (it == stock_of.end()) {
      it = stock_of.emplace(key, out->stocks.size()).first;
      out->stocks.push_back(csv_history{key, {}, 0});
    }
    if (skipped) {
      out->stocks[it->second].skipped++;
      continue;
    }
    r.stock = it->second;
    r.day.line = line_no;
    rows.push_back(std::move(r));
  }
  if (line_no == 0) return fail(1, "no header line");
  // A file with volumes gives one on every day.
  if (out->volumes) {
    auto without =
        std::find_if(rows.begin(), rows.end(), [](const row &r) { return r.day.volume == NO_VOLUME; });
    auto with =
        std::find_if(rows.begin(), rows.end(), [](const row &r) { return r.day.volume != NO_VOLUME; });
    if (with == rows.end())
      out->volumes = false;
    else if (without != rows.end())
      return fail(without->day.line, "malformed row: the volume is missing");
  }
  bool dm_first = true;
  if (form == DOTTED_DM || form == SLASHED_DM) {
    csv_fault order_fault;
    dm_first = day_first(rows, form, order, &order_fault);
    if (!order_fault.why.empty()) return fail(order_fault.line, order_fault.why);
  }
  // The first fault in the order of the lines: a date that does not exist, or one a stock has
  // had before.
  int bad_line = 0;
  std::string bad_why;
  for (const row &r : rows) {
    int month = r.date.a, day = r.date.b;
    if ((form == DOTTED_DM || form == SLASHED_DM) && dm_first) std::swap(month, day);
    int32_t when;
    if (!make_date(r.date.y, month, day, r.date_text, &when, &bad_why)) {
      bad_line = r.day.line;
      break;
    }
    out->stocks[r.stock].days.emplace_back(when, r.day);
  }
  for (csv_history &s : out->stocks) {
    // oldest first, a date of two rows in the order of their lines
    std::stable_sort(s.days.begin(), s.days.end(),
                     [](const std::pair<int32_t, csv_day> &a, const std::pair<int32_t, csv_day> &b) {
                       return a.first < b.first;
                     });
    for (size_t i = 1; i < s.days.size(); i++)
      if (s.days[i].first == s.days[i - 1].first && (bad_line == 0 || s.days[i].second.line < bad_line)) {
        bad_line = s.days[i].second.line;
        bad_why = "date " + date_text(s.days[i].first) + " twice" +
                  (s.key.empty() ? "" : " for " + h.split_name + " " + quoted(s.key));
      }
  }
  if (bad_line) return fail(bad_line, bad_why);
  for (const csv_history &s : out->stocks)
    if (s.days.empty()) {
      std::string what = s.key.empty() ? "" : " for " + h.split_name + " " + quoted(s.key);
      return fail(0, s.skipped ? "no day with prices" + what + " (" + std::to_string(s.skipped) +
                                     (s.skipped == 1 ? " row" : " rows") + " without them)"
                               : "no day with prices: no rows after the header");
    }
  if (out->stocks.empty()) return fail(0, "no day with prices: no rows after the header");
  return true;
}

bool history_records(const csv_history &h, double scale, int64_t divisor, record_days *days,
                     csv_fault *fault) {
  days->clear();
  days->reserve(h.days.size());
  for (const auto &[when, d] : h.days) {
    int64_t volume = d.volume == NO_VOLUME ? NOMINAL_VOLUME : (d.volume + divisor / 2) / divisor;
    dpac_record rec;
    std::string why;
    if (!make_record(d.open * scale, d.high * scale, d.low * scale, d.close * scale, volume, &rec, &why)) {
      if (scale != 1 && why.find("price") != std::string::npos) why += " once multiplied by the scale";
      fault->line = d.line;
      fault->why = why;
      return false;
    }
    days->emplace_back(when, rec);
  }
  return true;
}
