// The stocks of the command lines of dpac build and dpac import: [CODE=|TICKER=]FILE.csv ...,
// --name KEY=NAME and --scale=N; each CSV file read, a ticker given a free code.
#include "dpac_tool.h"

#include "platform/platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

#include <sys/stat.h>

namespace {

bool all_digits(const std::string &s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A file given alone is named by its base name less a .csv, .tsv or .txt ending.
std::string base_key(const std::string &file) {
  size_t slash = file.find_last_of('/');
  std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > 0) {
    std::string ext = base.substr(dot);
    for (char &c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (ext == ".csv" || ext == ".tsv" || ext == ".txt") base = base.substr(0, dot);
  }
  return base;
}

// A name as the game shows it: Shift-JIS, at most NAME_BYTES.
std::string game_name(const std::string &command, const std::string &key, const std::string &utf8) {
  bool ok = true;
  std::string sjis = utf8_to_sjis(utf8, &ok);
  if (!ok) stop(command, "name of " + key + " has characters Shift-JIS cannot hold");
  if (sjis.size() > NAME_BYTES)
    stop(command, "name of " + key + " over " + std::to_string(NAME_BYTES) + " bytes in Shift-JIS: " + utf8 +
                      (key == utf8 ? " (give a shorter one with --name " + key + "=NAME)" : ""));
  return sjis;
}

// A code's key without leading zeros, so that 0042 and 42 are one stock; a ticker as it is.
std::string canonical_key(const std::string &key) {
  if (!all_digits(key)) return key;
  size_t first = key.find_first_not_of('0');
  return first == std::string::npos ? "0" : key.substr(first);
}

bool is_file(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool read_scale(const std::string &text, double *scale) {
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  char *end = nullptr;
  *scale = strtod(text.c_str(), &end);
  return *end == '\0' && std::isfinite(*scale) && *scale > 0;
}

} // namespace

std::string stock_key(const stock_input &s) { return s.ticker.empty() ? std::to_string(s.code) : s.ticker; }

stock_inputs read_stock_inputs(const std::string &command, int argc, char **argv) {
  stock_inputs in;
  std::vector<std::string> names; // KEY=NAME, UTF-8
  for (int i = 0; i < argc; i++) {
    std::string arg = argv[i];
    if (arg == "--name") {
      if (++i == argc) usage_fault(command, "--name needs CODE=NAME or TICKER=NAME");
      names.push_back(argv[i]);
      continue;
    }
    if (arg.rfind("--scale=", 0) == 0) {
      if (!read_scale(arg.substr(8), &in.scale)) stop(command, "--scale=N takes a number above 0: " + arg);
      continue;
    }
    if (arg.rfind("--", 0) == 0) usage_fault(command, "no such option: " + arg);
    // KEY=FILE, or a file alone; the text before "=" is a path when it holds "/", and a file
    // whose own name holds "=" (GC=F.csv) is taken alone when it is there.
    size_t eq = arg.find('=');
    if (eq != std::string::npos && (arg.substr(0, eq).find('/') != std::string::npos || is_file(arg)))
      eq = std::string::npos;
    stock_input s;
    std::string key;
    if (eq == std::string::npos) {
      s.file = arg;
      key = base_key(arg);
    } else {
      s.file = arg.substr(eq + 1);
      key = arg.substr(0, eq);
    }
    if (s.file.empty()) usage_fault(command, "no CSV file in " + arg);
    if (key.empty()) stop(command, "no code or ticker for " + arg);
    key = canonical_key(key);
    if (all_digits(key)) {
      if (key.size() > 7 || atoi(key.c_str()) < 1 || atoi(key.c_str()) > MAX_CODE)
        stop(command, "code " + key + " outside 1.." + std::to_string(MAX_CODE) + ": " + arg);
      s.code = atoi(key.c_str());
    } else {
      s.ticker = key;
    }
    for (const stock_input &t : in.stocks)
      if (stock_key(t) == stock_key(s))
        stop(command, (s.ticker.empty() ? "code " : "ticker ") + stock_key(s) + " twice");
    in.stocks.push_back(s);
  }
  if (in.stocks.empty()) usage_fault(command, "no CSV file given");
  if (in.stocks.size() > 32767) stop(command, "more than 32767 stocks");
  // The key of a name is the first text before a "=" that names a stock (a ticker may hold "=").
  for (const std::string &value : names) {
    auto it = in.stocks.end();
    size_t eq = value.find('=');
    for (size_t at = eq; at != std::string::npos && it == in.stocks.end(); at = value.find('=', at + 1)) {
      std::string key = canonical_key(value.substr(0, at));
      it = std::find_if(in.stocks.begin(), in.stocks.end(),
                        [&](const stock_input &s) { return stock_key(s) == key; });
      if (it != in.stocks.end()) eq = at;
    }
    if (eq == std::string::npos || eq == 0)
      usage_fault(command, "--name needs CODE=NAME or TICKER=NAME: " + value);
    if (it == in.stocks.end()) stop(command, "a name for " + value.substr(0, eq) + " without a CSV file");
    it->name = game_name(command, value.substr(0, eq), value.substr(eq + 1));
    it->named = true;
  }
  // A ticker is its own name unless --name says otherwise, and takes the first free code from
  // FIRST_FREE_CODE on, in the order of the command line.
  std::set<int32_t> used;
  for (const stock_input &s : in.stocks)
    if (s.ticker.empty()) used.insert(s.code);
  int32_t next = FIRST_FREE_CODE;
  for (stock_input &s : in.stocks) {
    if (s.ticker.empty()) continue;
    if (!s.named) s.name = game_name(command, s.ticker, s.ticker);
    while (used.count(next)) next++;
    s.code = next++;
  }
  for (stock_input &s : in.stocks) {
    std::ifstream f(s.file, std::ios::binary);
    if (!f) stop(s.file, "can't open");
    csv_fault fault;
    if (!read_csv_history(f, in.scale, &s.history, &fault))
      stop(fault.line ? s.file + ":" + std::to_string(fault.line) : s.file, fault.why);
  }
  return in;
}

void say_warnings(const stock_inputs &in) {
  for (const stock_input &s : in.stocks) {
    if (s.history.skipped)
      fprintf(stderr, "dpac: %s: %d row%s without prices skipped\n", s.file.c_str(), s.history.skipped,
              s.history.skipped == 1 ? "" : "s");
    int32_t highest = 0;
    for (auto &kv : s.history.days) highest = std::max(highest, record_prices(kv.second).high);
    if (highest < 100)
      fprintf(stderr,
              "dpac: %s: prices below 100 keep fewer than three digits in whole units; %s keeps more\n",
              s.file.c_str(), in.scale == 1 ? "--scale=100" : "a larger --scale");
    if (s.history.no_trading)
      fprintf(stderr,
              "dpac: %s: %d day%s of less than 10,000 shares: the game counts volume in 10,000 shares and "
              "makes no bar of a day without\n",
              s.file.c_str(), s.history.no_trading, s.history.no_trading == 1 ? "" : "s");
  }
}

void say_codes(const stock_inputs &in) {
  for (const stock_input &s : in.stocks)
    if (!s.ticker.empty()) printf("%s is code %d (%s)\n", s.ticker.c_str(), s.code, s.file.c_str());
}

dpac_image stocks_image(const std::vector<stock_input> &stocks, const std::vector<int32_t> &dates,
                        bool only_present) {
  dpac_image image;
  image.dates = dates;
  for (const stock_input &s : stocks) {
    dpac_stock ds{s.code, s.name, {}};
    bool present = false;
    for (int32_t d : dates) {
      auto it = s.history.days.find(d);
      present = present || it != s.history.days.end();
      // no row on this date: a day of zero volume
      ds.days.push_back(it != s.history.days.end() ? it->second : dpac_record{0, 0, 0, 0, 0});
    }
    if (present || !only_present) image.stocks.push_back(ds);
  }
  return image;
}
