// dpac build OUT.dpac CODE=FILE.csv ... [--name CODE=NAME ...]: CSV price histories into one
// dpac file whose date table is the union of their dates.
#include "dpac_tool.h"

#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

namespace {

struct csv_day {
  double open, high, low, close;
  int64_t volume;
};

struct csv_stock {
  int32_t code;
  std::string file;
  std::string name;
  std::map<int32_t, csv_day> days;
};

std::string trim(const std::string &s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) a++;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) b--;
  std::string t = s.substr(a, b - a);
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
  return t;
}

std::vector<std::string> split(const std::string &line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t comma = line.find(',', start);
    out.push_back(trim(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

std::string lower(std::string s) {
  for (char &c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool all_digits(const std::string &s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// YYYY-MM-DD of a day that exists, in the years a dpac file can hold (1971 .. 2225).
bool parse_date(const std::string &s, int32_t *out, std::string *why) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !all_digits(s.substr(0, 4)) ||
      !all_digits(s.substr(5, 2)) || !all_digits(s.substr(8, 2))) {
    *why = "date not in the form YYYY-MM-DD: \"" + s + "\"";
    return false;
  }
  int y = atoi(s.substr(0, 4).c_str()), m = atoi(s.substr(5, 2).c_str()), d = atoi(s.substr(8, 2).c_str());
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

// A price: digits with an optional fraction.
bool parse_price(const std::string &s, double *out) {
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
  if (dot != std::string::npos) {
    std::string frac = s.substr(dot + 1);
    if (!frac.empty() && frac.find_first_not_of('0') != std::string::npos) return false;
  }
  if (!all_digits(whole)) return false;
  if (whole.size() > 12) {
    *out = INT64_MAX;
    return true;
  }
  *out = strtoll(whole.c_str(), nullptr, 10);
  return true;
}

void read_csv(csv_stock &s) {
  std::ifstream f(s.file, std::ios::binary);
  if (!f) stop(s.file, "can't open");
  std::string line;
  int line_no = 0;
  int col[6] = {-1, -1, -1, -1, -1, -1};
  static const char *const col_name[6] = {"date", "open", "high", "low", "close", "volume"};
  size_t needed = 0;
  while (std::getline(f, line)) {
    line_no++;
    std::string where = s.file + ":" + std::to_string(line_no);
    if (line_no == 1) {
      if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line = line.substr(3); // a UTF-8 byte-order mark
      std::vector<std::string> head = split(line);
      for (size_t i = 0; i < head.size(); i++)
        for (int k = 0; k < 6; k++)
          if (lower(head[i]) == col_name[k]) {
            if (col[k] >= 0) stop(where, std::string("column ") + col_name[k] + " twice");
            col[k] = static_cast<int>(i);
            needed = std::max(needed, i + 1);
          }
      for (int k = 0; k < 6; k++)
        if (col[k] < 0) stop(where, std::string("no ") + col_name[k] + " column in the header");
      continue;
    }
    if (trim(line).empty()) continue;
    std::vector<std::string> f6 = split(line);
    if (f6.size() < needed) stop(where, "malformed row: too few fields");
    int32_t d;
    std::string why;
    if (!parse_date(f6[col[0]], &d, &why)) stop(where, why);
    csv_day day;
    if (!parse_price(f6[col[1]], &day.open) || !parse_price(f6[col[2]], &day.high) ||
        !parse_price(f6[col[3]], &day.low) || !parse_price(f6[col[4]], &day.close))
      stop(where, "malformed row: a price is not a number");
    if (!parse_volume(f6[col[5]], &day.volume))
      stop(where, "malformed row: the volume is not a whole number");
    dpac_record rec;
    if (!make_record(day.open, day.high, day.low, day.close, day.volume, &rec, &why)) stop(where, why);
    if (s.days.count(d)) stop(where, "date " + date_text(d) + " twice");
    s.days[d] = day;
  }
  if (line_no == 0) stop(s.file + ":1", "no header line");
}

bool parse_code(const std::string &s, int32_t *code) {
  if (!all_digits(s) || s.size() > 7) return false;
  *code = atoi(s.c_str());
  return *code >= 1 && *code <= MAX_CODE;
}

} // namespace

int dpac_build(int argc, char **argv) {
  if (argc < 2) stop("build", "usage: dpac build OUT.dpac CODE=FILE.csv ... [--name CODE=NAME ...]");
  std::string out = argv[0];
  std::vector<csv_stock> stocks;
  std::map<int32_t, std::string> names;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    bool is_name = arg == "--name";
    if (is_name) {
      if (++i == argc) stop("build", "--name needs CODE=NAME");
      arg = argv[i];
    }
    size_t eq = arg.find('=');
    int32_t code;
    if (eq == std::string::npos || !parse_code(arg.substr(0, eq), &code))
      stop("build", "not CODE=" + std::string(is_name ? "NAME" : "FILE.csv") + " (CODE 1.." +
                        std::to_string(MAX_CODE) + "): " + arg);
    std::string value = arg.substr(eq + 1);
    if (is_name) {
      bool ok = true;
      std::string sjis = utf8_to_sjis(value, &ok);
      if (!ok) stop("build", "name of " + std::to_string(code) + " has characters Shift-JIS cannot hold");
      if (sjis.size() > NAME_BYTES)
        stop("build", "name of " + std::to_string(code) + " over " + std::to_string(NAME_BYTES) +
                          " bytes in Shift-JIS: " + value);
      names[code] = sjis;
    } else {
      for (const csv_stock &s : stocks)
        if (s.code == code) stop("build", "code " + std::to_string(code) + " twice");
      stocks.push_back(csv_stock{code, value, "", {}});
    }
  }
  if (stocks.empty()) stop("build", "no CODE=FILE.csv given");
  for (auto &[code, name] : names) {
    auto it =
        std::find_if(stocks.begin(), stocks.end(), [c = code](const csv_stock &s) { return s.code == c; });
    if (it == stocks.end()) stop("build", "a name for code " + std::to_string(code) + " without a CSV file");
    it->name = name;
  }
  if (stocks.size() > 32767) stop("build", "more than 32767 stocks");
  std::set<int32_t> all_dates;
  for (csv_stock &s : stocks) {
    read_csv(s);
    for (auto &kv : s.days) all_dates.insert(kv.first);
  }
  if (all_dates.empty()) stop("build", "no rows in the CSV files"); // the game cannot read a file of no days
  if (all_dates.size() > 32767) stop("build", "more than 32767 dates");
  dpac_image image;
  image.dates.assign(all_dates.begin(), all_dates.end());
  for (csv_stock &s : stocks) {
    dpac_stock ds{s.code, s.name, {}};
    for (int32_t d : image.dates) {
      auto it = s.days.find(d);
      dpac_record rec{0, 0, 0, 0, 0}; // no row on this date: a day of zero volume
      if (it != s.days.end()) {
        std::string why;
        const csv_day &c = it->second;
        make_record(c.open, c.high, c.low, c.close, c.volume, &rec, &why);
      }
      ds.days.push_back(rec);
    }
    image.stocks.push_back(ds);
  }
  std::string err;
  if (!write_whole_file(out, dpac_bytes(image), &err)) stop(out, err);
  return 0;
}
