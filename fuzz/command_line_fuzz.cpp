// The command line on any words: the program's "--" words, then the game's option scan and its
// list defaults, as a run does them before the settings screen.
//
// Input: the words of the command line after the program's name, separated by NUL bytes (at
// most 64 of them). A word that begins with '?' ends the run with the usage text by design, so
// such a line is left out. What each scan must give is worked out here from the words on their
// own: the refusals and their words, the first word of each kind counting, numbers in 16 bits.
#include "game/game.h"
#include "market/dpac_format.h"
#include "market/market.h"

#include "fuzz_support.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

char rdd_name[64] = "RDD.CFG"; // the settings screen's, which the scan never shows

namespace {

// Blanks, one sign, digits; the low 16 bits of the value.
int16_t number_of(const std::string &s) {
  size_t i = 0;
  while (i < s.size() && strchr(" \t\n\v\f\r", s[i]) && s[i] != '\0') i++;
  bool negative = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) i++;
  uint32_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; i++) v = (v * 10 + uint32_t(s[i] - '0')) & 0xFFFF;
  if (negative) v = (0x10000 - v) & 0xFFFF;
  return int16_t(uint16_t(v));
}

// The value of the first option word of this letter (either case, after '-' or '/'), as the
// scan sees it: the text from the third character, cut at its first NUL.
bool first_option(const std::vector<std::string> &words, char letter, std::string *value) {
  for (const std::string &w : words) {
    if (w.size() < 2 || (w[0] != '-' && w[0] != '/')) continue;
    char l = w[1] >= 'a' && w[1] <= 'z' ? char(w[1] - 'a' + 'A') : w[1];
    if (l != letter) continue;
    *value = w.c_str() + 2;
    return true;
  }
  return false;
}

// The first '#' or '$' word, without its mark.
bool first_marked(const std::vector<std::string> &words, char mark, std::string *value) {
  for (const std::string &w : words)
    if (!w.empty() && w[0] == mark) {
      *value = w.c_str() + 1;
      return true;
    }
  return false;
}

// A list "n1,n2,..." as the scan reads it: the first 31 characters, empty fields skipped, up to
// the first value of 0 or less, at most five.
std::vector<int16_t> list_of(const std::string &text) {
  std::string t = text.substr(0, 31);
  std::vector<int16_t> days;
  size_t at = 0;
  while (days.size() < 5) {
    while (at < t.size() && t[at] == ',') at++;
    if (at >= t.size()) break;
    size_t end = t.find(',', at);
    if (end == std::string::npos) end = t.size();
    int16_t v = number_of(t.substr(at, end - at));
    if (v <= 0) break;
    days.push_back(v);
    at = end;
  }
  return days;
}

void check_list(const std::vector<std::string> &words, char letter, const int16_t days[5], int16_t count,
                const int16_t defaults[2]) {
  std::string text;
  std::vector<int16_t> want;
  if (first_option(words, letter, &text)) want = list_of(text);
  if (want.empty()) want = {defaults[0], defaults[1]};
  check(count == int16_t(want.size()), "the count of a list");
  for (int16_t i = 0; i < count; i++) check(days[i] == want[size_t(i)], "a value of a list");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  unsetenv("TRAVEKON_LANG"); // the language comes from the words alone here
  std::vector<std::string> words;
  if (size > 0) {
    std::string all(reinterpret_cast<const char *>(data), size);
    size_t at = 0;
    while (words.size() < 64) {
      size_t end = all.find('\0', at);
      words.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  for (const std::string &w : words)
    if (!w.empty() && w[0] == '?') return 0; // the usage text ends the run
  std::vector<char *> argv;
  std::string program = "travekon";
  argv.push_back(program.data());
  for (std::string &w : words) argv.push_back(w.data());
  int argc = int(argv.size());
  argv.push_back(nullptr);

  // The "--" words: each one known and complete, or the run ends naming the first that is not.
  const char *known[] = {"--headless", "--print-bars", "--no-results", "--history", "--sample",
                         "--assist",   "--help",       "--version",    "--daily",   "--share"};
  const char *valued[] = {"--keys=", "--record=", "--key-times=", "--shots=", "--clock=", "--scale=",
                          "--pace=", "--codes=",  "--lang=",      "--daily=", "--replay="};
  std::string refused;
  bool codes_refused = false; // a --codes= list of something else than codes: its own message
  bool lang_refused = false;  // a --lang= of another language: its own message
  bool day_refused = false;   // a --daily= of no day up to today: its own message
  std::string lang_word;      // the last --lang= taken
  auto whole_number = [](const char *value, long long max) {
    if (*value == '\0' || strlen(value) > 18 || strspn(value, "0123456789") != strlen(value)) return -1LL;
    long long n = atoll(value);
    return n <= max ? n : -1LL;
  };
  for (const std::string &w : words) {
    const char *c = w.c_str();
    if (strncmp(c, "--", 2) != 0) continue;
    bool ok = false;
    for (const char *k : known) ok = ok || strcmp(c, k) == 0;
    for (const char *v : valued)
      if (strncmp(c, v, strlen(v)) == 0) {
        const char *value = c + strlen(v);
        std::string kind = v;
        if (kind == "--clock=") {
          ok = whole_number(value, 999999999999999999LL) >= 0;
        } else if (kind == "--scale=") {
          ok = whole_number(value, 16) >= 1;
        } else if (kind == "--pace=") {
          ok = whole_number(value, 60000) >= 0;
        } else if (kind == "--lang=") {
          ok = strcmp(value, "ja") == 0 || strcmp(value, "en") == 0;
          lang_refused = !ok && *value != '\0';
          if (ok) lang_word = value;
        } else if (kind == "--daily=") {
          // YYYY-MM-DD of the calendar, from 1970 up to today by the UTC date
          unsigned y = 0, m = 0, d = 0;
          int read = 0;
          bool form = strlen(value) == 10;
          for (int k = 0; form && k < 10; k++)
            form = k == 4 || k == 7 ? value[k] == '-' : value[k] >= '0' && value[k] <= '9';
          form = form && sscanf(value, "%4u-%2u-%2u%n", &y, &m, &d, &read) == 3 && read == 10;
          std::chrono::year_month_day day{std::chrono::year(int(y)), std::chrono::month(m),
                                          std::chrono::day(d)};
          long long n = form && day.ok() ? std::chrono::sys_days(day).time_since_epoch().count() : -1;
          ok = form && day.ok() && y >= 1970 && n <= (long long)(time(nullptr) / 86400);
          day_refused = !ok && *value != '\0';
        } else if (kind == "--codes=") {
          if (strcmp(value, "all") == 0) {
            ok = true;
            break;
          }
          std::string list = value;
          size_t codes = 0;
          bool bad = false;
          for (size_t at = 0; at <= list.size();) {
            size_t end = list.find(',', at);
            if (end == std::string::npos) end = list.size();
            std::string field = list.substr(at, end - at);
            at = end + 1;
            if (field.empty()) continue;
            long long n = field.size() <= 8 && strspn(field.c_str(), "0123456789") == field.size()
                              ? atoll(field.c_str())
                              : -1;
            if (n < 1 || n > DPAC_MAX_CODE) bad = true;
            codes++;
          }
          codes_refused = bad;
          ok = !bad && codes > 0;
        } else {
          ok = *value != '\0';
        }
      }
    if (!ok) {
      refused = c;
      break;
    }
  }
  run_words run;
  try {
    run = scan_run_words(argc, argv.data());
  } catch (const fatal_end &end) {
    check(!refused.empty(), "a good -- word refused");
    if (lang_refused)
      check(end.what() == "error : --lang= takes ja or en (" + refused + ")\n", "the refusal of a language");
    else if (day_refused)
      check(std::string(end.what()).rfind("error : --daily= takes a date YYYY-MM-DD", 0) == 0 &&
                std::string(end.what()).find("(" + refused + ")\n") != std::string::npos,
            "the refusal of a day");
    else if (codes_refused)
      check(end.what() == "error : --codes= takes codes 1.." + std::to_string(DPAC_MAX_CODE) +
                              " separated by commas, or all (" + refused + ")\n",
            "the refusal of a --codes list");
    else
      check(end.what() == "error : unknown or incomplete word " + refused + "\n", "the refusal's words");
    return 0;
  }
  check(refused.empty(), "a bad -- word taken");
  check(run.lang_given == !lang_word.empty(), "--lang given");
  bool assist_word = false;
  for (const std::string &w : words) assist_word = assist_word || w == "--assist";
  check(run.assist == assist_word, "--assist given");
  if (!lang_word.empty())
    check(run.lang == (lang_word == "en" ? LANG_EN : LANG_JA), "the language of --lang");
  if (run.help || run.version) check(run.help != run.version, "both --help and --version");

  // The game's option scan: the first word of each kind counts.
  reset_settings();
  std::string viewer, out;
  bool has_viewer = first_marked(words, '#', &viewer), has_out = first_marked(words, '$', &out);
  try {
    scan_options(argc, argv.data());
  } catch (const fatal_end &end) {
    std::string said = end.what();
    if (has_viewer && viewer.size() > 31)
      check(said == "error : viewer or editor over 31 characters\n", "the long viewer's refusal");
    else
      check(has_out && out.size() > 31 && said == "error : output directory over 31 characters\n",
            "a refusal without a long word");
    return 0;
  }
  check(!(has_viewer && viewer.size() > 31) && !(has_out && out.size() > 31), "a long word taken");
  check(viewer_cmd == viewer && out_dir == out, "the viewer or the output directory");
  list_defaults();
  check_list(words, 'A', avg_days, avg_count, AVG_DEFAULT_DAYS);
  check_list(words, 'R', rci_days, rci_count, RCI_DEFAULT_DAYS);

  std::string v;
  check(bar_width == (first_option(words, 'G', &v) ? number_of(v) : 6), "the candle width");
  check(init_fund == (first_option(words, 'S', &v) ? number_of(v) : 500) * 10000, "the starting fund");
  check(max_loss == int16_t(-(first_option(words, 'L', &v) ? number_of(v) : 50)) * 10000, "the loss limit");
  check(short_ok == (first_option(words, 'K', &v) ? 0 : 1), "short selling");
  check(limit_orders == (first_option(words, 'P', &v) ? 1 : 0), "limit orders");
  check(chart_period >= 0 && chart_period <= 2, "the period");
  return 0;
}
