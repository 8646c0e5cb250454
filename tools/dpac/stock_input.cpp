// The stocks of the command lines of dpac build and dpac import: [CODE=|TICKER=]FILE.csv ...,
// --name KEY=NAME and --scale=N; each CSV file read, a ticker given a free code.
#include "dpac_tool.h"

#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#include "market/market.h"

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

// A ticker as the tool keeps it: on a line of its own in the import's record, so no control
// character.
bool plain_ticker(const std::string &key) {
  return std::none_of(key.begin(), key.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The smallest power of ten at which the stock's lowest price keeps three digits in the game's
// price steps (100 or more), as far as its highest stays a price the format holds. Tenths are
// no currency's unit: where they would do, cents play the same steps (12.34 dollars as 1,230
// cents or 123 tenths).
double chosen_scale(const csv_history &h) {
  double lowest = 0, highest = 0;
  for (const auto &kv : h.days) {
    if (kv.second.low > 0 && (lowest == 0 || kv.second.low < lowest)) lowest = kv.second.low;
    highest = std::max(highest, kv.second.high);
  }
  double scale = 1;
  while (lowest > 0 && lowest * scale < 99.5 && highest * scale * 10 <= static_cast<double>(MAX_PRICE_YEN))
    scale *= 10;
  if (scale == 10 && highest * 100 <= static_cast<double>(MAX_PRICE_YEN)) scale = 100;
  return scale;
}

// The smallest power of ten that brings every volume of the history into 32 bits.
int64_t volume_divisor(const csv_history &h) {
  int64_t most = 0, divisor = 1;
  for (const auto &kv : h.days) most = std::max(most, kv.second.volume);
  while ((most + divisor / 2) / divisor > INT32_MAX) divisor *= 10;
  return divisor;
}

// The stock's days in the format at its scale, into the scratch file with what each year
// brings. A scale the tool chose that puts a day's high and low too many price codes apart gives
// way to a smaller one (whole units at the least).
// A date's place among those a file may hold (1971 .. 2225), and back.
constexpr int32_t FIRST_YEAR = 71, DATE_PLACES = (2225 - 1971 + 1) * 13 * 32;
size_t date_place(int32_t date) {
  return static_cast<size_t>(((date / 10000 - FIRST_YEAR) * 13 + date / 100 % 100) * 32 + date % 100);
}
int32_t date_at(size_t place) {
  int32_t p = static_cast<int32_t>(place);
  return (p / 32 / 13 + FIRST_YEAR) * 10000 + p / 32 % 13 * 100 + p % 32;
}

void make_days(stock_inputs *in, stock_input *s, const csv_history &h) {
  s->divisor = volume_divisor(h);
  record_days days;
  csv_fault fault;
  for (;;) {
    if (history_records(h, s->scale, s->divisor, &days, &fault)) break;
    if (!s->scale_chosen || s->scale <= 1) stop(s->file + ":" + std::to_string(fault.line), fault.why);
    s->scale /= 10;
  }
  s->spill_at = in->spilled();
  size_t before = in->held.size();
  for (const auto &[date, rec] : days) {
    year_stats &y = s->years[1900 + date / 10000];
    if (!y.days++) {
      y.first = date;
      y.at = static_cast<int64_t>(in->held.size() - before);
    }
    y.last = date;
    y.traded += rec.volume >= 10000;
    s->no_trading += rec.volume < 10000;
    dpac_prices p = record_prices(rec);
    y.dearest = std::max(y.dearest, p.close);
    y.highest = std::max(y.highest, p.high);
    in->held.push_back({date, rec});
    in->dates_seen[date_place(date)] = true;
  }
  // past a few MB the days go to the scratch file, so any number of stocks takes little memory
  if (in->held.size() < days_held) return;
  if (!in->spill && !(in->spill = tmpfile()))
    stop("dpac", std::string("can't make a scratch file (") + strerror(errno) + ")");
  if (fseeko(in->spill, 0, SEEK_END) != 0 ||
      fwrite(in->held.data(), sizeof(dated_record), in->held.size(), in->spill) != in->held.size() ||
      fflush(in->spill) != 0)
    stop("dpac", "can't write the scratch file (" + std::string(strerror(errno)) + ")");
  in->in_file += static_cast<int64_t>(in->held.size());
  in->held.clear();
}

bool read_scale(const std::string &text, double *scale) {
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  char *end = nullptr;
  *scale = strtod(text.c_str(), &end);
  return *end == '\0' && std::isfinite(*scale) && *scale > 0;
}

} // namespace

std::string dpac_program;
size_t days_held = (8 << 20) / sizeof(dated_record);

std::string stock_key(const stock_input &s) { return s.ticker.empty() ? std::to_string(s.code) : s.ticker; }

std::string stock_input::label() const { return key.empty() ? file : file + " (" + key + ")"; }

stock_inputs read_stock_inputs(const std::string &command, int argc, char **argv, bool choose_scale) {
  stock_inputs in;
  std::vector<std::string> names; // KEY=NAME, UTF-8
  date_order order = DATES_BY_FILE;
  struct file_word {
    std::string file, key;
    bool keyed;
    std::string word; // as the command line gives it
  };
  std::vector<file_word> words;
  for (int i = 0; i < argc; i++) {
    std::string arg = argv[i];
    if (arg == "--name") {
      if (++i == argc) usage_fault(command, "--name needs CODE=NAME or TICKER=NAME");
      names.push_back(argv[i]);
      continue;
    }
    if (arg.rfind("--scale=", 0) == 0) {
      if (!read_scale(arg.substr(8), &in.scale)) stop(command, "--scale=N takes a number above 0: " + arg);
      in.scale_given = true;
      continue;
    }
    if (arg == "--dates=dmy" || arg == "--dates=mdy") {
      order = arg == "--dates=dmy" ? DATES_DMY : DATES_MDY;
      continue;
    }
    if (arg.rfind("--dates=", 0) == 0)
      stop(command, "--dates= takes dmy (DD/MM/YYYY) or mdy (MM/DD/YYYY): " + arg);
    if (arg.rfind("--", 0) == 0) usage_fault(command, "no such option: " + arg);
    // KEY=FILE, or a file alone; the text before "=" is a path when it holds "/", and a file
    // whose own name holds "=" (GC=F.csv) is taken alone when it is there.
    size_t eq = arg.find('=');
    if (eq != std::string::npos && (arg.substr(0, eq).find('/') != std::string::npos || is_file(arg)))
      eq = std::string::npos;
    file_word w{arg, base_key(arg), false, arg};
    if (eq != std::string::npos) w = {arg.substr(eq + 1), arg.substr(0, eq), true, arg};
    if (w.file.empty()) usage_fault(command, "no CSV file in " + arg);
    if (w.key.empty()) stop(command, "no code or ticker for " + arg);
    words.push_back(w);
  }
  if (words.empty()) usage_fault(command, "no CSV file given");
  in.dates_seen.assign(DATE_PLACES, false);
  // Each file read; a file with a column of tickers is a stock of each.
  for (const file_word &w : words) {
    std::ifstream f(w.file, std::ios::binary);
    if (!f) stop(w.file, "can't open");
    csv_file file;
    csv_fault fault;
    if (!read_csv_file(f, order, &file, &fault))
      stop(fault.line ? w.file + ":" + std::to_string(fault.line) : w.file, fault.why);
    if (w.keyed && file.stocks.size() > 1)
      stop(command, w.file + " holds " + std::to_string(file.stocks.size()) + " stocks by its " +
                        file.split_by + " column: give it without " + w.key + "=");
    for (csv_history &h : file.stocks) {
      std::string key = w.keyed || h.key.empty() ? w.key : h.key;
      if (!w.keyed && file.stocks.size() == 1) h.key.clear(); // one stock: the file's own
      key = canonical_key(key);
      if (!plain_ticker(key)) stop(command, "a ticker with a control character in " + w.file);
      stock_input s;
      s.file = w.file;
      if (all_digits(key)) {
        if (key.size() > 7 || atoi(key.c_str()) < 1 || atoi(key.c_str()) > MAX_CODE)
          stop(command, "code " + key + " outside 1.." + std::to_string(MAX_CODE) + ": " + w.word);
        s.code = atoi(key.c_str());
      } else {
        s.ticker = key;
      }
      s.key = h.key;
      s.skipped = h.skipped;
      s.volumes = file.volumes;
      for (const stock_input &t : in.stocks)
        if (stock_key(t) == stock_key(s))
          stop(command, (s.ticker.empty() ? "code " : "ticker ") + stock_key(s) + " twice");
      if (in.stocks.size() == 32767) stop(command, "more than 32767 stocks");
      s.scale_chosen = choose_scale && !in.scale_given;
      s.scale = s.scale_chosen ? chosen_scale(h) : in.scale;
      make_days(&in, &s, h);
      h = csv_history{}; // read into the scratch file
      in.stocks.push_back(std::move(s));
    }
  }
  for (size_t place = 0; place < in.dates_seen.size(); place++)
    if (in.dates_seen[place]) in.dates.insert(in.dates.end(), date_at(place));
  in.dates_seen = {};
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
  // A ticker is its own name unless --name says otherwise.
  for (stock_input &s : in.stocks)
    if (!s.ticker.empty() && !s.named) s.name = game_name(command, s.ticker, s.ticker);
  return in;
}

void assign_codes(stock_inputs *in, std::map<std::string, int32_t> *kept) {
  std::set<int32_t> used;
  for (const stock_input &s : in->stocks)
    if (s.ticker.empty()) used.insert(s.code);
  // a code a CODE= now takes is that stock's: the ticker that had it gets another
  for (auto it = kept->begin(); it != kept->end();)
    it = used.count(it->second) ? kept->erase(it) : std::next(it);
  std::set<int32_t> held;
  for (const auto &kv : *kept) held.insert(kv.second);
  std::vector<stock_input *> tickers;
  for (stock_input &s : in->stocks)
    if (!s.ticker.empty()) tickers.push_back(&s);
  std::sort(tickers.begin(), tickers.end(),
            [](const stock_input *a, const stock_input *b) { return a->ticker < b->ticker; });
  int32_t next = FIRST_FREE_CODE;
  for (stock_input *s : tickers) {
    auto it = kept->find(s->ticker);
    if (it != kept->end()) {
      s->code = it->second;
      continue;
    }
    while (used.count(next) || held.count(next)) next++;
    if (next > MAX_CODE) stop("import", "no free code left for " + s->ticker);
    s->code = next;
    held.insert(next);
    (*kept)[s->ticker] = next;
  }
}

void say_warnings(const stock_inputs &in) {
  for (const stock_input &s : in.stocks) {
    std::string label = s.label();
    const char *at = label.c_str();
    if (s.skipped)
      fprintf(stderr, "dpac: %s: %d row%s without prices skipped\n", at, s.skipped,
              s.skipped == 1 ? "" : "s");
    if (s.scale_chosen && s.scale != 1)
      fprintf(
          stderr,
          "dpac: %s: prices x%.0f (--scale=%.0f), so that they keep three digits in the game's price steps\n",
          at, s.scale, s.scale);
    if (!s.volumes)
      fprintf(
          stderr,
          "dpac: %s: no volumes: every day plays with a nominal 10,000 shares (the volume pane is flat)\n",
          at);
    if (s.divisor != 1)
      fprintf(stderr,
              "dpac: %s: volumes divided by %lld to fit the file's 32 bits (the data line shows them so)\n",
              at, static_cast<long long>(s.divisor));
    int32_t highest = 0;
    for (const auto &kv : s.years) highest = std::max(highest, kv.second.highest);
    if (highest < 100)
      fprintf(stderr,
              "dpac: %s: prices below 100 keep fewer than three digits in whole units; %s keeps more\n", at,
              s.scale == 1 ? "--scale=100" : "a larger --scale");
    if (s.no_trading)
      fprintf(stderr,
              "dpac: %s: %d day%s of less than 10,000 shares: the game counts volume in 10,000 shares and "
              "makes no bar of a day without\n",
              at, s.no_trading, s.no_trading == 1 ? "" : "s");
  }
}

void say_codes(const stock_inputs &in) {
  for (const stock_input &s : in.stocks)
    if (!s.ticker.empty()) printf("%s is code %d (%s)\n", s.ticker.c_str(), s.code, s.file.c_str());
}

std::vector<dated_record> stock_days(const stock_inputs &in, const stock_input &s, int32_t from, int32_t to) {
  std::vector<dated_record> days;
  auto first = s.years.lower_bound(1900 + from / 10000);
  if (first == s.years.end()) return days;
  int64_t at = first->second.at, end = at;
  for (auto it = first; it != s.years.end() && it->first <= 1900 + to / 10000; ++it)
    end = it->second.at + it->second.days;
  days.resize(static_cast<size_t>(end - at));
  // the days' places among all the days: those before in_file in the scratch file
  int64_t from_at = s.spill_at + at, to_at = s.spill_at + end, file_end = std::min(to_at, in.in_file);
  if (from_at < file_end &&
      (fseeko(in.spill, static_cast<off_t>(from_at * static_cast<int64_t>(sizeof(dated_record))), SEEK_SET) !=
           0 ||
       fread(days.data(), sizeof(dated_record), static_cast<size_t>(file_end - from_at), in.spill) !=
           static_cast<size_t>(file_end - from_at)))
    stop("dpac", "can't read the scratch file back");
  for (int64_t i = std::max(from_at, in.in_file); i < to_at; i++)
    days[static_cast<size_t>(i - from_at)] = in.held[static_cast<size_t>(i - in.in_file)];
  days.erase(std::remove_if(days.begin(), days.end(),
                            [&](const dated_record &d) { return d.date < from || d.date > to; }),
             days.end());
  return days;
}

bool put_stocks(const stock_inputs &in, const std::vector<const stock_input *> &stocks,
                const std::vector<int32_t> &dates, const std::function<bool(const uint8_t *, size_t)> &put) {
  std::vector<int32_t> codes;
  for (const stock_input *s : stocks) codes.push_back(s->code);
  if (dates.empty())
    return put_dpac(
        dates, codes, 0, [](size_t, uint8_t *) {}, put);
  return put_dpac(
      dates, codes, 0,
      [&](size_t k, uint8_t *block) {
        put_block_name(stocks[k]->name, block);
        // each day at its date's place; a date without one stays a day of zero volume
        size_t i = 0;
        for (const dated_record &d : stock_days(in, *stocks[k], dates.front(), dates.back())) {
          while (i < dates.size() && dates[i] < d.date) i++;
          if (i < dates.size() && dates[i] == d.date)
            put_dpac_record(d.rec, block + DPAC_NAME_SIZE + DPAC_RECORD_SIZE * i);
        }
      },
      put);
}
