// The entry point: the program's own "--" words, then the start-up order of a run.
#include "game/game.h"

#include "market/market.h"
#include "platform/platform.h"
#include "trade/trade.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The "--" words; the game's own option scan ignores every word that begins with "--".
struct run_words {
  bool headless = false;
  const char *keys = nullptr;   // --keys=FILE
  const char *record = nullptr; // --record=FILE
  bool clock_given = false;
  int64_t clock = 0;            // --clock=N
  bool print_bars = false;
  bool help = false;
  bool version = false;
};

const char *value_of(const char *word, const char *name) {
  size_t n = strlen(name);
  return strncmp(word, name, n) == 0 ? word + n : nullptr;
}

// A clock reading: decimal digits, at most 18 of them.
bool read_clock(const char *s, int64_t *out) {
  if (*s == '\0' || strlen(s) > 18) return false;
  int64_t v = 0;
  for (; *s; s++) {
    if (*s < '0' || *s > '9') return false;
    v = v * 10 + (*s - '0');
  }
  *out = v;
  return true;
}

run_words scan_run_words(int argc, char **argv) {
  run_words w;
  for (int i = 1; i < argc; i++) {
    const char *word = argv[i];
    const char *v;
    if (strncmp(word, "--", 2) != 0) continue;
    if (strcmp(word, "--headless") == 0) w.headless = true;
    else if (strcmp(word, "--print-bars") == 0) w.print_bars = true;
    else if (strcmp(word, "--help") == 0) w.help = w.help || !w.version;
    else if (strcmp(word, "--version") == 0) w.version = w.version || !w.help;
    else if ((v = value_of(word, "--keys=")) && *v) w.keys = v;
    else if ((v = value_of(word, "--record=")) && *v) w.record = v;
    else if ((v = value_of(word, "--clock=")) && read_clock(v, &w.clock)) w.clock_given = true;
    else fatal_printf("error : unknown or incomplete word %s\n", word);
  }
  return w;
}

void print_help() {
  print_usage();
  console_printf("\n");
  console_printf("  --headless      run without a window\n");
  console_printf("  --keys=FILE     take every key from the key script FILE (- for standard input);\n");
  console_printf("                  when it runs out, every later read gives ESC\n");
  console_printf("  --record=FILE   write the keys of this game to FILE as a key script\n");
  console_printf("  --clock=N       the clock reads N seconds for the whole run\n");
  console_printf("  --print-bars    print the chosen stock's bars as CSV instead of playing\n");
  console_printf("  --help          this text\n");
  console_printf("  --version       the banner\n");
  console_printf("\n");
  console_printf("keys : RETURN or SPACE  next bar        k, K, b, B or F10  buy\n");
  console_printf("       u, U, s, S or F9 sell            F1 dates  F2 prices  F3 averages\n");
  console_printf("       F4 RCI  F5 data line             HELP (F12 or End)  the stock's name\n");
  console_printf("       ESC  end the game\n");
  console_printf("\n");
  console_printf("window keys : RETURN or Enter 0x1C0D, SPACE 0x3420, ESC 0x001B, BS 0x0E08,\n");
  console_printf("              F1 .. F10 0x6200 .. 0x6B00, F12 or End (HELP) 0x3F00; letters,\n");
  console_printf("              digits and - , . / carry their key number and character\n");
}

// The chosen stock's bars as CSV; the name in UTF-8 with its trailing blanks cut.
void print_bars() {
  std::string name = sjis_to_utf8(stock_name);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  printf("%ld,%s\n", static_cast<long>(stock_code), name.c_str());
  printf("date,open,high,low,close,volume\n");
  for (int32_t i = 0; i < bar_count; i++)
    printf("%ld,%ld,%ld,%ld,%ld,%ld\n", static_cast<long>(date[i]), static_cast<long>(op[i]),
           static_cast<long>(hp[i]), static_cast<long>(lp[i]), static_cast<long>(cp[i]),
           static_cast<long>(vol[i]));
  fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
  run_words words = scan_run_words(argc, argv);
  if (words.help) {
    print_help();
    return 0;
  }
  if (words.version) {
    console_printf("%s\n", banner);
    return 0;
  }
  platform_open(words.headless);
  if (words.clock_given) set_clock(words.clock);
  if (words.keys) {
    std::string err;
    if (!load_key_script_file(words.keys, &err)) {
      if (err.empty()) err = std::string("error : can't read ") + words.keys;
      if (err.back() != '\n') err += "\n";
      fatal_exit(err.c_str());
    }
  }
  if (words.record && !record_keys_to(words.record)) fatal_printf("error : can't open %s\n", words.record);

  trade_tbl = static_cast<trade_rec *>(calloc(MAXTRADE, sizeof(trade_rec)));
  if (!trade_tbl) fatal_exit("error : can't alloc [trade_tbl] area.\n");
  snprintf(rdd_name, sizeof rdd_name, "%s", "RDD.CFG");
  scan_options(argc, argv);
  // The chart divides by the candle width and places its window with it.
  if (bar_width <= 0) fatal_printf("error : candle width must be 1 or more (-G%d)\n", bar_width);
  // An empty list on the command line means the default.
  if (avg_count == 0) {
    avg_days[0] = 25;
    avg_days[1] = 75;
    avg_count = 2;
  }
  if (rci_count == 0) {
    rci_days[0] = 9;
    rci_days[1] = 20;
    rci_count = 2;
  }
  alloc_chart_area();
  if (!words.print_bars) show_settings();
  choose_stock();
  if (words.print_bars) print_bars();
  else play_game();
  free_chart_area();
  free(trade_tbl);
  trade_tbl = nullptr;
  return 0;
}
