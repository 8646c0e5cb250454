// Game control: the command line, the start-up order of a run and the game loop. What main
// needs; the settings and the window state the other folders read are in settings/settings.h.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game_state/game_state.h"
#include "market/market.h"
#include "settings/settings.h"
#include "trade/trade.h"

// ---- command line and settings screen (options.cpp) ---------------------------------------
void scan_options(int argc, char **argv);
void list_defaults(); // an empty -A or -R list means the default periods
void print_usage();   // the usage text of the '?' word (no exit)
void show_settings();

// ---- the program's own words (run_words.cpp) ----------------------------------------------
// The stocks a game draws from (--codes): the listed codes in their order, or with all every
// code of the data ascending; neither gives the game's own 5401 .. 5406.
struct code_pool {
  bool all = false;
  std::vector<int32_t> codes;
};

// The "--" words; the game's own option scan ignores every word that begins with "--".
struct run_words {
  bool headless = false;
  const char *keys = nullptr;
  std::string record; // the files the run writes: "" when not given
  std::string key_times;
  std::string shots; // --shots: the folder SHOT= and TEXT= may write below besides the current one
  bool clock_given = false;
  int64_t clock = 0;
  bool print_bars = false;
  bool no_results = false;
  bool history = false;
  text_language lang = LANG_JA; // --lang=, else TRAVEKON_LANG
  bool lang_given = false;
  code_pool codes;
  bool help = false;
  bool version = false;
  int scale = 0;    // 0: the largest whole scale that fits the desktop
  int pace_ms = -1; // -1: not given
  bool sample = false;
  bool assist = false;
  bool daily = false; // --daily or --daily=DATE: day is the day's number (daily_date.cpp)
  int64_t day = 0;
  bool share = false;
  std::string replay; // --replay=LINK
};
// The files and the folder the run writes, besides --keys: with --sample they are taken from the
// folder the game was started in (a word that names a file of the player's joins this list).
constexpr std::string run_words::*PATH_WORDS[] = {&run_words::record, &run_words::key_times,
                                                  &run_words::shots};

// The "--" words of the command line, and TRAVEKON_LANG when --lang= is not among them; a word
// that is none of them, or lacks its value, ends the run with "error : unknown or incomplete
// word WORD", a language other than ja and en with "error : ... takes ja or en (...)".
run_words scan_run_words(int argc, char **argv);
void print_help(); // the usage text, the "--" words and the keys

// ---- --sample (sample_play.cpp) ------------------------------------------------------------
// The sample that came with the program: ../share/travekon/sample/ from the program's folder
// once installed, sample/ beside it in a build; "" when there is none.
std::string sample_folder();
std::string play_folder(); // the data folder's play/, or "" (see history_folder)
// --sample: the play folder made, its RDD.CFG written to name the sample, the words' files taken
// from where the game was started, and the run moved into the play folder; what goes wrong ends
// the run with "error : --sample: ...". (The page drops the word: it always plays its sample.)
void play_on_sample(run_words &words);

// ---- start-up (startup.cpp) ---------------------------------------------------------------
// Bars a stock needs so that the chart window fits: 100 + 880 / bar_width + 1 (bar_width > 0).
int16_t min_bars();
void choose_stock(const code_pool &pool = {});
// The order of a run up to the game: trade table, option scan, list defaults, display series,
// settings screen (unless quiet), stock choice. end_run releases what it took.
void start_run(int argc, char **argv, bool quiet, const code_pool &pool = {});
// After play_game: the game's line in the history, then (unless results is false, or the
// run was told to quit) a key on the log's screen, the results screen and a key to close it.
// argv's words are the history's options.
void after_game(int argc, char **argv, bool results);
void end_run();

// ---- game loop (game_loop.cpp) ------------------------------------------------------------
extern int16_t step_count;
extern uint16_t key_code;
extern char view_cmd[64];

void play_game();
// One pass of the game loop, for the benchmarks: act on the key (false when it ends the game),
// then redraw, order step, end test, status line and layers (false when the end test ends it).
bool do_command(uint16_t code);
bool draw_pass();
// start_pos for a history of count bars at candle width width, r a draw of random_number().
int16_t window_start(int16_t count, int16_t width, int r);

// What a game leaves for its results; none of it is shown or written by the game itself.
enum game_end_kind : int16_t { END_ESC, END_FINISHED, END_LOSS_LIMIT, END_TARGET, END_SIGNAL };
extern int16_t first_pos; // cur_pos when the game began: an order on the first key fills there
// The valuation after the last pass on each bar from first_pos - 1 on (index 0: the first
// pass), up to the game's last bar, whose value is the total once the units are closed.
extern int32_t step_eval[MAXDATA + 1];
extern game_end_kind game_end;
extern int64_t game_clock; // the clock reading the game was seeded with

// ---- --assist: the player's trades on the screen while playing (assist.cpp) ----------------
// Display only: nothing of it changes a rule, a figure, the log, the output or a key read.
extern bool assist_on; // main, from --assist
// In each pass after the status line and the layers: the marks of the fills on the bars on
// the chart, and the open units at the right of the layer line (row 19).
void assist_pass();
// On the log's screen, after the log: the reason when a limit or the target ended the game.
void assist_log_screen();

// ---- the keys' screen (key_list.cpp) -------------------------------------------------------
// Its lines for set_key_help: the game's keys as they stand (the layers on or off, the options
// that change what a key does), in the run's language.
std::vector<std::string> key_list_lines();

// ---- the results of a game (results.cpp) --------------------------------------------------
// One game as it was recorded: the figures are worked out from this alone.
struct game_record {
  const trade_rec *trades; // every unit, all closed
  int16_t trade_count;
  // The bars played: index 0 is the last bar on the chart when the game began, index steps the
  // game's last bar; bars of index steps + 1 (the bar after it, where an order of the last pass
  // filled) may follow: bars counts them all.
  const int32_t *dates, *closes;
  int16_t bars;
  int16_t steps;
  const int32_t *evals;       // evals[0 .. steps]: the evaluation at each bar played, the last one the total
  int32_t first_open;         // the open of bar 1, where an order on the first key fills
  int32_t total;              // total_pl: the log's total line
  int32_t fund;               // the starting fund
  int32_t loss_limit, target; // max_loss, target_profit
  game_end_kind end;
};
game_record recorded_game(); // the game just played, from the globals

struct game_results {
  int units_bought, units_sold;         // sides filled by orders (the closing at the end is neither)
  int closed, wins, losses;             // units; a win has a profit above 0, a loss one below
  double win_rate;                      // percent of the closed units; 0 when none
  int64_t gross_profit, gross_loss;     // sums of the wins' and the losses' profits (loss <= 0)
  int64_t avg_profit, avg_loss;         // per winning or losing unit, truncated; 0 when none
  bool has_profit_factor;               // false without a loss
  double profit_factor;                 // gross_profit / -gross_loss
  int64_t largest_profit, largest_loss; // best and worst unit (0 when there is none of the kind)
  int64_t max_drawdown;                 // largest fall of the evaluation from an earlier peak, >= 0
  double avg_days;                      // days held per closed unit
  int64_t commission, levy;             // paid on every side, fees with their surcharge
  int64_t total;
  int16_t buy_hold_units;
  int64_t buy_hold; // those units bought at first_open, closed at the last close, fees included
  game_end_kind end;
};
game_results results_of(const game_record &g);

// Units the fund buys at open as the game books them: while the cash stays above 0, at most
// MAXTRADE; none at an open of 0 or below or a value that 32 bits do not hold.
int16_t buy_hold_units(int32_t fund, int32_t open);
// What units bought at open one by one are worth at close, sold one by one (each pays its fees).
int64_t buy_hold_value(int16_t units, int32_t open, int32_t close);
// The largest fall from a peak to a later value, the start of 0 counting as the first peak.
int64_t max_drawdown(const int32_t *values, int count);

// Where a fill goes in the picture: the bar (index as in game_record) and the price.
struct fill_mark {
  int16_t bar;
  int32_t price;
  bool buy;
  bool closes;    // the side that closed its unit (else the one that opened it)
  int32_t profit; // the unit's, on its closing side
};
// Every side filled by an order, and with end_closes the closings at the end of the game too.
std::vector<fill_mark> fill_marks(const game_record &g, bool end_closes = false);

// ---- the review after the game (review.cpp) ------------------------------------------------
// The key of the results screen that opens the review (r or R).
bool review_key(int ch);
// The review of the game: the candles of the bars played and of those that followed (up to
// REVIEW_AFTER), the fills marked, stepped by the arrows, Page Up / Down, Home and HELP,
// until ESC. The game's chart state is as it was when it returns.
constexpr int REVIEW_AFTER = 100;
void review_game(const game_record &g);

const char *end_word(game_end_kind end); // esc, finished, loss_limit, target, signal
const char *period_word(int16_t period); // daily, weekly, monthly
std::string iso_date(int32_t yymmdd);    // 960329 -> 1996-03-29, 1191127 -> 2019-11-27

// ---- the results screen (results_screen.cpp) ----------------------------------------------
extern const text_pair PERIOD_NAMES[3]; // the periods' names, in the order of chart_period
// Games and wins (a game with a total above 0) and their total, of one stock and of all.
struct history_tally {
  int games, wins;
  int64_t total;
};
// Draws the results on an open screen; tallies null: the history could not be written.
void draw_results(const game_record &g, const game_results &r, const history_tally *stock,
                  const history_tally *all);

// ---- the history of every game (history_store.cpp) ----------------------------------------
// One line of history.csv, as written and as read.
struct history_entry {
  std::string finished; // local time, ISO 8601 with its offset
  int64_t clock;
  int32_t code;
  std::string name; // UTF-8
  std::string period;
  int32_t bar_width;
  std::string first_date, last_date; // YYYY-MM-DD
  int32_t steps, units, wins, losses;
  int64_t total, buy_hold, max_drawdown, fees;
  std::string end, options;
  bool operator==(const history_entry &) const = default;
};
extern const char HISTORY_HEADER[]; // the header line, without its line end

// The folder of history.csv: $XDG_DATA_HOME/travekon/ (an absolute XDG_DATA_HOME), else
// $HOME/.local/share/travekon/; "" when neither is set.
std::string history_folder();
std::string history_path(); // the folder's history.csv, or ""
// The folders on the way to path (every part before a "/"), made 0700 where missing; false with
// errno and the folder that could not be made.
bool make_folders(const std::string &path, std::string *failed);

std::string local_time_iso(int64_t seconds);      // 2024-05-01T12:34:56+09:00
std::string command_words(int argc, char **argv); // argv[1..] joined by blanks, as UTF-8
history_entry history_entry_of(const game_record &g, const game_results &r, const std::string &finished,
                               const std::string &options); // with the stock and settings of the game
std::string history_line(const history_entry &e);           // one CSV line with its "\n"
bool parse_history_line(const std::string &line, history_entry *e);
// A line of history.csv as it is read, its '\r' taken off: a game (in *e), nothing (the header, a
// blank line), or a line that does not read (a reader counts it as skipped).
enum class history_line_is { game, nothing, unreadable };
history_line_is read_history_line(std::string &line, history_entry *e);

// Appends the line in one write, the header first into a new or empty file; false with the
// reason when the folder or the file cannot be written.
bool append_history(const std::string &path, const std::string &line, std::string *why);

struct history_book {
  bool found; // the file could be opened
  std::vector<history_entry> games;
  int skipped; // lines that could not be read
};
history_book read_history(const std::string &path);
// Each game of the file in its order to each_game, the file read a line at a time; the lines
// that could not be read are counted in *skipped. False when the file cannot be opened.
bool for_each_history_game(const std::string &path,
                           const std::function<void(const history_entry &)> &each_game, int *skipped);
// Each line of a file from the byte at from, in its order, to each_line to use as it likes:
// without its '\n', and whole when it had one (a last line may not). False when the file cannot
// be opened. No streams: they would bring the library's locales into the program, and their
// start into every run.
bool for_each_line(const std::string &path, const std::function<void(std::string &, bool whole)> &each_line,
                   int64_t from = 0);
// A blank between words: space, tab, the line ends, form and line feeds (as the C locale has them).
inline bool is_blank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// The words of a text as blanks part them.
std::vector<std::string> blank_words(const std::string &text);

// What the results screen and --history show of a history, kept game by game without holding
// its lines: the tallies of all, of each period and of each stock, the best and the worst game
// (the first of each), the last games of the table and of the picture.
constexpr int HISTORY_LAST_GAMES = 10;     // the table's
constexpr int HISTORY_PICTURE_GAMES = 575; // the picture's: one pixel column at the least a game
struct history_sums {
  bool found = false; // the file could be opened
  int skipped = 0;
  history_tally all{0, 0, 0}, periods[3]{};
  std::map<std::pair<int32_t, std::string>, history_tally> stocks; // by code and name
  history_entry best{}, worst{};
  std::deque<history_entry> last;      // the last HISTORY_LAST_GAMES games
  std::deque<int64_t> totals, running; // the last HISTORY_PICTURE_GAMES games' totals, running sums
};
void add_game(history_sums &s, const history_entry &e);
history_sums sum_history_lines(const std::string &path); // the file, streamed whole
// The same, from the sums kept beside the file (history.sums, history_sums.cpp) and the lines
// added since, the sums written again; made of the whole file when they do not fit it.
history_sums sum_history(const std::string &path);
history_sums sums_of(const history_book &h);
// The games of one stock (code 0: every stock) and one period (null: every period); the total
// is held at the 64-bit bounds.
history_tally tally_games(const history_book &h, int32_t code, const char *period = nullptr);
// a + b held at the 64-bit bounds: the history's sums and pictures never wrap, whatever totals
// a file holds.
int64_t held_sum(int64_t a, int64_t b);

// ---- --history: the table on stdout (history_table.cpp), then the picture on a screen of its
// ---- own until a key (history_screen.cpp) --------------------------------------------------
void print_history(const history_sums &h, const std::string &path);
void draw_history(const history_sums &h);

// ---- the daily game: its days (daily_date.cpp) ---------------------------------------------
// A day is counted from 1970-01-01 (day 0) in the UTC calendar.
bool parse_day(const char *text, int64_t *day); // YYYY-MM-DD from 1970-01-01 to 9999-12-31
std::string day_text(int64_t day);              // YYYY-MM-DD
int64_t today();                                // the UTC date of the real clock
int64_t last_day();                             // 9999-12-31
// The clock of the day's game: the first second of that UTC day whose low 16 bits are the
// day's seed, day x 40503 modulo 65536.
int64_t daily_clock(int64_t day);
int streak_of(const std::set<int64_t> &days, int64_t day); // days in a row up to day, in days

// ---- the link of a game (share_link.cpp) ---------------------------------------------------
// What a link claims: the figures the replay must give again.
struct game_claim {
  int64_t total = 0, buy_hold = 0;
  int32_t bars = 0, trades = 0; // bars played (the steps), sides filled by orders
};
struct shared_game {
  bool daily = false;
  int64_t day = 0;                // daily
  int64_t clock = 0;              // the clock of the game (the day's, for a daily game)
  std::vector<std::string> words; // not daily: the words that make the game
  std::vector<uint16_t> keys;     // every key the game read
  game_claim claim;
};
// A word a link may carry: one of the game's options of a letter and figures (-W, -G5,
// -A5,25 ...), --codes= of codes or all, --sample. No other: no file, folder or command.
bool link_word(const std::string &w);
std::string pack_game(const shared_game &g); // the packed part of the link, URL-safe
// false with the reason for a packed part that is cut, damaged, of another version or that
// holds a word a link may not carry.
bool unpack_game(const std::string &packed, shared_game *g, std::string *why);
// TRAVEKON_PAGE, the page's address (http:// or https://, plain characters, no ? or #), or ""
// (with a warning when it was set and is refused).
std::string page_address(std::string *warning);
std::string link_text(const std::string &page, const std::string &packed); // PAGE?replay=P or travekon:P
bool packed_of_link(const std::string &link, std::string *packed);         // false: neither form

// ---- the daily game and the shared games of a run (daily_play.cpp) -------------------------
// What the screens after a daily or --share game show of it; daily_play.cpp writes it.
struct share_info {
  bool on = false; // a daily game, or --share
  bool daily = false;
  int64_t day = 0;
  int try_number = 0;       // the day's try: 1 is the first, the one that counts and is shared
  bool first_known = false; // a later try: the first game's result could be read
  game_claim first;
  int streak = 0;
  game_claim claim;       // this game's
  std::string game_words; // not daily: --clock=N and the words that make the game
  std::string link;       // the link shared: the first game's on a later try
  game_claim link_claim;  // what it claims
  std::string kept_error; // the day's keys could not be kept: why
};
extern share_info shared;
game_claim claim_of(const game_results &r);
// --daily and --share: a word that would change the day's game ends the run with a line that
// says so; --daily plays on the sample. Before the platform opens.
void check_share_words(int argc, char **argv, run_words &words);
// After the key script is loaded: the day's clock (a script's CLOCK= is refused), and the
// game's keys kept from here on for its link.
void begin_shared_game(const run_words &words);
std::string history_options(int argc, char **argv); // command_words with --daily as --daily=DATE
// After the game's history line: the day's keys kept in the data folder's daily/, the streak,
// the link.
void share_after_game(const game_record &g, const game_results &r);
void print_share_text(); // the share text on the terminal, the last thing the run prints

// ---- the screens of a shared game (daily_screen.cpp) ---------------------------------------
std::vector<std::string> share_text_lines(); // the share text in the run's language
void draw_daily_row();                       // the results screen's last row for a daily game
void draw_share_screen();                    // the share text on a screen of its own
void draw_replay_row(bool holds);            // a replay's results screen: whether the link holds

// ---- --replay=LINK (replay.cpp) ------------------------------------------------------------
// Before the platform opens: a word that would change the link's game ends the run saying so,
// and so does a link that does not read; the sample is taken for a daily game's or --sample's.
void check_replay_words(int argc, char **argv, run_words &words);
// Plays the link's game again and checks its claim; writes no log, no history, no day's keys.
// Exits 0 when the game gives what the link claims, 1 when not.
[[noreturn]] void replay_link(char *program, const run_words &words);
