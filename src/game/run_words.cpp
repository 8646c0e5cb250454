// The program's own "--" words: one table RUN_WORDS serves their parse, --help and the README's
// table of words.
#include "game/game.h"

#include "market/dpac_format.h"
#include "platform/platform.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Turns the arguments that begin with "--" into one run_words value and prints the help from the
// same table. scan_run_words hands each such argument to take_word, which looks for its row in
// RUN_WORDS through match_word and stores the value by the row's kind. The language from the
// environment and the scratch folder come after that loop, because both depend on what the whole
// command line said. A bad word ends the run with a message, so a caller gets only a complete
// result. print_help walks the table too, and print_word folds each text to the line.
enum word_kind {
  HEADLESS,
  KEYS,
  RECORD,
  KEY_TIMES,
  SHOTS,
  CLOCK,
  CODES,
  SCALE,
  PACE,
  PRINT_BARS,
  NO_RESULTS,
  HISTORY,
  SAMPLE,
  LANG,
  ASSIST,
  DAILY,
  DAILY_DATE,
  SHARE,
  REPLAY,
  HELP,
  VERSION
};

// Both bounds are also written out in the help texts of --scale and --pace, so a change here has
// to be made there as well.
const int MAX_SCALE = 16;
const int MAX_PACE_MS = 60000;

// One row per word: as it is typed (a word with "=" takes the rest as its value), and what it
// does. --help prints these texts, and the README's table of words says the same.
struct word_row {
  // Only the part up to and including "=" is compared with an argument; what follows it, such as
  // FILE or N, is shown in the help and has no other effect.
  const char *word;
  // Picks the case in take_word. A new kind needs a case there, or its word matches the row and is
  // still reported as unknown.
  word_kind kind;
  // Folded at its blanks by print_word, which counts bytes as columns: plain ASCII without line
  // breaks keeps the count right.
  const char *text;
};

// clang-format off
const word_row RUN_WORDS[] = {
    {"--headless", HEADLESS, "run without a window"},
    {"--keys=FILE", KEYS,
     "take every key from the key script FILE (- for standard input; a pipe is read as the game asks for "
     "keys); when it runs out, every later read gives ESC"},
    {"--record=FILE", RECORD,
     "write the keys of this game to FILE as a key script, its first token CLOCK=N; --keys on it plays "
     "the same game again"},
    {"--key-times=FILE", KEY_TIMES,
     "write to FILE a line for every key the run reads, the game's and those of the screens after it: the "
     "milliseconds since the start of the run and the key as a key-script token (the pace of the window "
     "shows there)"},
    {"--shots=DIR", SHOTS,
     "let SHOT= and TEXT= of a key script write below the folder DIR too (without it, only below the "
     "current folder: a relative name without ..)"},
    {"--clock=N", CLOCK,
     "the clock reads N seconds for the whole run, so the stock and the chart window are the same every "
     "time"},
    {"--codes=LIST", CODES,
     "the stocks a game draws from: codes separated by commas (--codes=7203,9984), or all for every "
     "code in the files of RDD.CFG; without it the game draws among 5401..5406 as it always did"},
    {"--scale=N", SCALE,
     "open the window at N times the game's 640 x 400 (1 to 16; without it, the largest whole scale "
     "that fits the desktop)"},
    {"--pace=MS", PACE,
     "in the window, wait MS milliseconds (0 to 60000) before each key of a key script (100 without "
     "it) and between the bars of auto-play (300 without it); without a window nothing waits"},
    {"--print-bars", PRINT_BARS,
     "after the stock choice, print the chosen stock's bars as CSV and end with exit code 0 instead of "
     "playing: the line code,name (the name in UTF-8), the line date,open,high,low,close,volume, then "
     "one line per bar (dates as yymmdd, yy the year less 1900: 1000929 is 29 September 2000; volumes "
     "in units of 10,000 shares); nothing else is printed"},
    {"--no-results", NO_RESULTS,
     "after the game no key for the log and no results screen (the game still goes into the history)"},
    {"--history", HISTORY,
     "the history of every game (history.csv in the data folder) as a table, then as a picture until a "
     "key, then end with exit code 0 instead of playing"},
    {"--sample", SAMPLE,
     "play on the sample that came with the game, in play/ of the data folder (its RDD.CFG is written "
     "at every start), where the trade logs collect; the files of --keys, --record, --key-times and --shots "
     "are taken from where the game was started, $out and a key script's SHOT= and TEXT= from play/"},
    {"--lang=LANG", LANG,
     "the language of the game's texts and screens: ja, Japanese, the game's own, or en, English "
     "(without it, TRAVEKON_LANG=LANG in the environment chooses; without both, Japanese); the screens "
     "after the game then also say which key goes on; the trade log's file is the same in both"},
    {"--assist", ASSIST,
     "while playing: each fill marked at its bar (a buy below it, a sale above it), the open units "
     "(side and count, average price, open profit at the last close) at the right of the layer line, "
     "a word while auto-play runs, and the reason a limit or the target ended the game on the log's "
     "screen; the game, its log and its output stay the same"},
    {"--daily", DAILY,
     "the day's game: today's by the UTC date, the same stock from the same day for everyone, on the sample "
     "with the game's own settings (a word that would change it, such as -W, -G, --codes or --clock, or a "
     "CLOCK= in the key script, is refused); its keys are kept in daily/ of the data folder, and after the "
     "results a screen and the terminal's last lines give its share text and link"},
    {"--daily=DATE", DAILY_DATE, "the game of the day DATE (YYYY-MM-DD, up to today by the UTC date), as --daily"},
    {"--share", SHARE,
     "after any game, its share text and link (the game's clock and words in the link) on a screen after the "
     "results and on the terminal's last lines"},
    {"--replay=LINK", REPLAY,
     "play the game of a link again (travekon:... or a page's address with ?replay=...), print its figures "
     "and whether they are the ones the link claims (exit code 1 when not); writes no log, no history and no "
     "day's keys"},
    {"--help", HELP, "the usage text, these words and the keys, then end with exit code 0"},
    {"--version", VERSION, "the banner, then this program's version, then end with exit code 0"},
};
// clang-format on

// The value of a word that matches the row: "" for a word without "=", else what follows it.
const char *match_word(const char *word, const word_row &row) {
  const char *eq = strchr(row.word, '=');
  // The whole word has to be equal here, so --daily=2024-01-05 passes by the row --daily and goes
  // on to the row --daily=DATE. The result "" means a match and nullptr none, so callers test the
  // pointer, not the text.
  if (!eq) return strcmp(word, row.word) == 0 ? "" : nullptr;
  // The "=" is part of the compared length: for --keys=FILE it stands at index 6, so n is 7,
  // --keys=a.txt gives a.txt, and --keys alone does not match.
  size_t n = static_cast<size_t>(eq - row.word) + 1;
  // The result points into the argument itself and is "" when nothing follows the "="; take_word
  // decides whether that is allowed.
  return strncmp(word, row.word, n) == 0 ? word + n : nullptr;
}

// A whole number of decimal digits, at most 18 of them, up to max.
bool read_number(const char *s, int64_t max, int64_t *out) {
  // Eighteen digits stay below the largest int64_t (about 9.2 times 10 to the 18th), so the sum
  // below can't overflow. Leading zeros count among the eighteen.
  if (*s == '\0' || strlen(s) > 18) return false;
  int64_t v = 0;
  for (; *s; s++) {
    // Signs, blanks and points are refused too, so a number that gets through is never negative.
    if (*s < '0' || *s > '9') return false;
    v = v * 10 + (*s - '0');
  }
  // The caller's value is written only on success and keeps its old content otherwise.
  if (v > max) return false;
  *out = v;
  return true;
}

// As read_number, with a lower bound too. Since max is an int and no negative number gets through,
// the cast below loses nothing.
bool read_int(const char *s, int min, int max, int *out) {
  int64_t v = 0;
  if (!read_number(s, max, &v) || v < min) return false;
  *out = static_cast<int>(v);
  return true;
}

// A --codes list: "all", or codes of the dpac format separated by commas (empty fields count
// for nothing); anything else ends the run.
bool read_codes(const char *word, const char *s, code_pool *pool) {
  *pool = code_pool{};
  // Only the exact word counts: all,7203 goes on to the digits and ends the run there. The pool
  // was emptied first, so a second --codes= replaces the first instead of adding to it.
  if (strcmp(s, "all") == 0) {
    pool->all = true;
    return true;
  }
  // Each pass takes either one comma or one code, and a code leaves s on a comma or at the end;
  // 7203,,9984 thus gives two codes.
  while (*s) {
    if (*s == ',') {
      s++;
      continue;
    }
    int64_t v = 0;
    size_t digits = 0;
    // Digits past the eighth are still counted and stepped over but no longer added, so a long run
    // of them can't overflow v and is refused by its count below.
    for (; *s >= '0' && *s <= '9'; s++)
      if (++digits <= 8) v = v * 10 + (*s - '0');
    // No digits at all means some other character stood where a code should begin. The limit is on
    // digits, not on value: 000007203 has nine and is refused.
    if ((*s != ',' && *s != '\0') || digits == 0 || digits > 8 || v < 1 || v > DPAC_MAX_CODE)
      fatal_printf("error : --codes= takes codes 1..%ld separated by commas, or all (%s)\n",
                   static_cast<long>(DPAC_MAX_CODE), word);
    // Codes stay in the order typed, and one given twice is held twice.
    pool->codes.push_back(static_cast<int32_t>(v));
  }
  // An empty list, or one of commas only, gives false, which scan_run_words reports as an
  // incomplete word.
  return !pool->codes.empty();
}

// The languages --lang= and TRAVEKON_LANG take.
bool read_language(const char *s, text_language *out) {
  // Compared exactly, so JA or english is refused; out is left alone then.
  if (strcmp(s, "ja") == 0)
    *out = LANG_JA;
  else if (strcmp(s, "en") == 0)
    *out = LANG_EN;
  else
    return false;
  return true;
}

// False when the word is none of the rows or lacks its value.
bool take_word(const char *word, run_words &w) {
  for (const word_row &row : RUN_WORDS) {
    const char *v = match_word(word, row);
    if (!v) continue;
    switch (row.kind) {
    case HEADLESS: w.headless = true; return true;
    case PRINT_BARS: w.print_bars = true; return true;
    case NO_RESULTS: w.no_results = true; return true;
    case HISTORY: w.history = true; return true;
    case SAMPLE: w.sample = true; return true;
    case ASSIST: w.assist = true; return true;
    // This and --daily=DATE set the same two fields, so the later of them on the command line
    // decides the day.
    case DAILY: w.daily = true, w.day = today(); return true;
    case DAILY_DATE:
      // An empty date is left to the caller's message for incomplete words; the message below is
      // for a date that was given but can't be used.
      if (*v == '\0') return false;
      // The day is compared only after parse_day has accepted the text and filled it in.
      if (!parse_day(v, &w.day) || w.day > today())
        fatal_printf(
            "error : --daily= takes a date YYYY-MM-DD from 1970-01-01 up to today, %s by the UTC date "
            "(%s)\n",
            day_text(today()).c_str(), word);
      w.daily = true;
      return true;
    case SHARE: w.share = true; return true;
    case REPLAY: w.replay = v; return *v != '\0';
    // At most one of the two flags is ever set: with --help --version, help is true and version
    // stays false, and giving the first one again changes nothing.
    case HELP: w.help = w.help || !w.version; return true; // the first of the two counts
    case VERSION: w.version = w.version || !w.help; return true;
    // The pointer into the argument is kept, not a copy of the text, so argv has to outlive the
    // run_words.
    case KEYS: w.keys = v; return *v != '\0';
    case RECORD: w.record = v; return *v != '\0';
    case KEY_TIMES: w.key_times = v; return *v != '\0';
    case SHOTS: w.shots = v; return *v != '\0';
    // The flag is needed because 0 is a clock like any other and can't stand for "not given". The
    // value is held to 18 digits by read_number, whatever its max.
    case CLOCK: return (w.clock_given = read_number(v, INT64_MAX, &w.clock));
    case SCALE: return read_int(v, 1, MAX_SCALE, &w.scale);
    case PACE: return read_int(v, 0, MAX_PACE_MS, &w.pace_ms);
    case CODES: return read_codes(word, v, &w.codes);
    case LANG:
      if (*v == '\0') return false;
      if (!read_language(v, &w.lang)) fatal_printf("error : --lang= takes ja or en (%s)\n", word);
      // Set so that scan_run_words leaves TRAVEKON_LANG unread.
      w.lang_given = true;
      return true;
    }
  }
  return false;
}

// A word's text folded at the end of the 80-column line, under its own column (a word longer
// than its column pushes only its first line on).
void print_word(const word_row &row) {
  // The indent is the two blanks, the 14 columns of the word and the two blanks of the format
  // below; a change to one needs the other. A width of 79 leaves the last column of the line free.
  const int INDENT = 18, WIDTH = 79;
  console_printf("  %-14s  ", row.word);
  // A long word moves the start: --key-times=FILE has 16 characters, so its text begins at column
  // 20 instead of 18.
  int col = INDENT + std::max(0, static_cast<int>(strlen(row.word)) - 14);
  bool line_start = true; // no blank before the first word of a line
  const char *p = row.text;
  while (*p) {
    size_t n = strcspn(p, " ");
    // The 1 is the blank before the word: at column 70 a word of 8 letters ends at 79 and stays,
    // one of 9 goes to the next line. The first word is printed wherever it stands, since folding
    // could not help it.
    if (!line_start && col + 1 + static_cast<int>(n) > WIDTH) {
      console_printf("\n%*s", INDENT, "");
      col = INDENT;
    } else if (!line_start) {
      console_printf(" ");
      col++;
    }
    // The word is not terminated within the text, so its length is given as the precision.
    console_printf("%.*s", static_cast<int>(n), p);
    col += static_cast<int>(n);
    line_start = false;
    p += n;
    // Several blanks count as one, and blanks at the end of a text print nothing.
    p += strspn(p, " ");
  }
  console_printf("\n");
}

// Where the platform has a scratch folder (the page), a word that writes a file takes a plain
// name in it; the folder of --shots is made there.
void into_scratch(const char *word, std::string *value, bool folder) {
  // An empty value is a word that was not given, and an empty scratch folder means the platform
  // has none; the path then stays as typed.
  const char *scratch = scratch_folder();
  if (value->empty() || *scratch == '\0') return;
  // The two dot names are made of allowed letters, so they need a test of their own. With "/"
  // outside the set, the name can't lead to another folder.
  bool plain = *value != "." && *value != ".." &&
               value->find_first_not_of(
                   "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-") == std::string::npos;
  if (!plain)
    fatal_printf(
        "error : %s%s: the page writes only a plain name (letters, digits, . _ -), in its folder %s\n", word,
        value->c_str(), scratch);
  *value = scratch + *value;
  // Mode 0700 opens the folder to its owner alone; one that exists already is kept as it is. The
  // name was joined without a separator, so scratch_folder has to end its own with a slash.
  if (folder) mkdir(value->c_str(), 0700);
}

} // namespace

// Arguments without the leading "--" are passed over here. For a word given more than once with
// different values, the last one counts, as with --scale=2 --scale=3.
run_words scan_run_words(int argc, char **argv) {
  run_words w;
  for (int i = 1; i < argc; i++)
    if (strncmp(argv[i], "--", 2) == 0 && !take_word(argv[i], w))
      fatal_printf("error : unknown or incomplete word %s\n", argv[i]);
  // --lang wins; an empty TRAVEKON_LANG is none
  const char *env = w.lang_given ? nullptr : getenv("TRAVEKON_LANG");
  if (env && *env) {
    // A language the environment names wrongly ends the run too, but only when no --lang= was
    // given, as the variable is not looked at otherwise.
    if (!read_language(env, &w.lang))
      fatal_printf("error : TRAVEKON_LANG takes ja or en (TRAVEKON_LANG=%s)\n", env);
    // From here on the flag says that a language was chosen, no longer by which of the two ways.
    w.lang_given = true;
  }
  // Done once on the final values: inside the loop, a folder would be made even for a --shots=
  // that a later one replaces. The first argument serves only the error message. --keys= is not
  // among them, since it names a file to read.
  into_scratch("--record=", &w.record, false);
  into_scratch("--key-times=", &w.key_times, false);
  into_scratch("--shots=", &w.shots, true);
  return w;
}

// The words below come from the table, while the key lists are fixed text that has to be changed
// by hand together with the keys they describe.
void print_help() {
  print_usage();
  console_printf("\n");
  for (const word_row &row : RUN_WORDS) print_word(row);
  console_printf("\n");
  console_printf("keys : RETURN or SPACE  next bar        k, K, b, B or F10  buy\n");
  console_printf("       u, U, s, S or F9 sell            F1 dates  F2 prices  F3 averages\n");
  console_printf("       F4 RCI  F5 data line             HELP (F12 or End)  the stock's name\n");
  console_printf("       ESC  end the game\n");
  console_printf("       h or H  the keys over the screen in the window (KEYS in a key script);\n");
  console_printf("               any key gives the screen back\n");
  console_printf("       a or A  auto-play in the window: a bar every --pace ms (300); any other\n");
  console_printf("               key stops it and is then taken as usual, a notice stops it too;\n");
  console_printf("               a key the game has not (the arrow up) only stops it\n");
  console_printf("       F11 or Alt+Enter  fullscreen on / off\n");
  console_printf("review (r on the results screen) : LEFT, RIGHT  a bar back, on; Page Up, Page\n");
  console_printf("       Down  a screen; Home  the first bar; HELP  the last; F1 .. F5; ESC  back\n");
  console_printf("\n");
  // The codes are printed from the KEY_ constants, so these lines follow a change of value without
  // an edit.
  console_printf("window keys : RETURN or Enter 0x%04X, SPACE 0x%04X, ESC 0x%04X, BS 0x%04X,\n", KEY_RETURN,
                 KEY_SPACE, KEY_ESC, KEY_BS);
  // Only the ends of F1 .. F10 are printed, which tells the reader the right codes as long as the
  // constants run on without a gap.
  console_printf("              TAB 0x%04X, F1 .. F10 0x%04X .. 0x%04X, F12 or End (HELP) 0x%04X;\n", KEY_TAB,
                 KEY_F1, KEY_F10, KEY_HELP);
  console_printf("              LEFT 0x%04X, RIGHT 0x%04X, Page Up 0x%04X, Page Down 0x%04X,\n", KEY_LEFT,
                 KEY_RIGHT, KEY_PGUP, KEY_PGDN);
  console_printf("              Home 0x%04X;\n", KEY_HOME);
  console_printf("              letters, digits and - , . / carry their key number and character;\n");
  console_printf("              the window keeps F11 and Alt+Enter, and a, A, h and H where the\n");
  console_printf("              game waits for its next command: the game never sees them\n");
}
