// The platform: the 640 x 400 screen with its text plane, drawing, keys, beep, clock, random
// numbers and the command interpreter. This header is the whole contract the game relies on;
// which backend runs behind it is chosen once, by platform_open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/keys.h" // the key codes read_key gives, by name

// ---- backend -------------------------------------------------------------------------------

// What shows the screen, gives the keys and sounds the beep (the seam: platform/backend.h).
// Each lives in a folder of its own under src/backends/; a program links the ones it may choose.
struct backend;
backend *headless_backend(); // memory only: no window, no sound, never sleeps (backends/headless)
backend *default_backend();  // the one the program is linked with: the window (backends/window),
                             // or in the browser build the page (backends/browser)

// Chooses the backend for the run and the title of its window (the banner); call before
// graphics_start (before it nothing is shown: the screen is memory only, the keys a script's).
// Also installs the signal handlers.
void platform_open(backend *b, const char *window_title);
// Every signal whose default ends the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT, the user's,
// the timers', the real-time ones; a fault only when another process sent it) makes every read
// ESC from then on, so the game ends through its normal end. SIGPIPE and SIGXFSZ are ignored:
// the write fails instead. main installs them first of all, so that a signal at any moment of a
// run is heard; a second call does nothing.
void install_signal_handlers();

// The whole 4 KB pages of bytes at p had at once, for memory about to be written through: one
// call where a fault a page would cost more. Where the call is refused (an older kernel, larger
// pages) the pages come by faults as before.
void pages_at_hand(void *p, size_t bytes);

// The window's --scale and --pace: the whole scale it opens at (0: the largest that fits the
// desktop) and the milliseconds it waits before each key of a key script and between the bars
// of auto-play (-1: not given: 100 ms before a script's key, 300 ms between auto-play's bars).
// Other backends ignore them: headless never waits.
void set_window_options(int scale, int pace_ms);

// ---- screen --------------------------------------------------------------------------------

constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 400;
constexpr int TEXT_ROWS = 25;
constexpr int TEXT_COLS = 80;

// Line, fill and text style arguments as the game passes them.
constexpr int LINE_SOLID = 0; // setlinestyle: solid
constexpr int LINE_USER = 4;  // setlinestyle: user 16-bit pattern
constexpr int FILL_SOLID = 1; // setfillstyle: the only fill
constexpr int FONT_SMALL = 2; // settextstyle: the small stroked font
constexpr int TEXT_HORIZ = 0; // settextstyle: horizontal

void graphics_start();                     // opens the screen (or takes the one still up),
                                           // clears both planes, text size 4;
                                           // on failure "error : %s\n" and exit code 1
bool graphics_try_start(std::string *why); // the same, but a screen that cannot open is only
                                           // reported: false and the reason, nothing printed
void closegraph();    // hides the graphics plane; the console goes to stdout again, and still
                      // onto the text plane, which is then the whole screen (the text screen);
                      // a window stays up showing it and giving the keys (gone at once after
                      // a close of the window or a signal)
void screen_done();   // the run shows nothing more: closegraph, and the window goes; keys
                      // come from the terminal after it
bool graphics_open(); // between graphics_start and closegraph
void cleardevice();   // graphics plane to colour 0, position (0,0); text untouched
void setviewport(int left, int top, int right, int bottom, int clip); // origin moves; never clips
void setcolor(int color);                                             // lines, outlines, text
void setlinestyle(int style, uint16_t pattern, int thickness);        // LINE_SOLID or LINE_USER; bit 0 of
                                                               // the pattern is each line's first pixel, then
                                                               // bit 1 ...; thickness is always 1
void setfillstyle(int pattern, int color);                // FILL_SOLID and its colour, for bar
void bar(int x1, int y1, int x2, int y2);                 // filled, both edges, any corner order, no outline
void rectangle(int left, int top, int right, int bottom); // outline in colour and line style
void line(int x1, int y1, int x2, int y2);                // Bresenham, both ends; position stays
void moveto(int x, int y);                                // current position
void lineto(int x, int y);                                // line from the position, which moves to (x, y)
void outtextxy(int x, int y, const char *text);           // stroked font, top-left corner at (x, y)
void outtextxy_value(int x, int y, const char *text);     // the same pixels, for a text that changes
                                                          // at every step (never kept)
// setfillstyle(FILL_SOLID, fill), bar(x1, y1, x2, y2) and outtextxy(tx, ty, text) in turn: the
// same pixels, the bar and the text kept together (a label drawn on every step)
void bar_with_text(int x1, int y1, int x2, int y2, int fill, int tx, int ty, const char *text);
void settextstyle(int font, int direction, int size); // FONT_SMALL, TEXT_HORIZ, size 4 or 5
int text_width(const char *text); // pixels outtextxy advances over text at the current size
// n lineto in turn, to (x + k x step, ys[k]) for k = 0 .. n - 1: a line of the chart's rows
void polyline_to(int x, int step, const int16_t *ys, int n);
// The chart's bars, one to a column: bar k's body from row body[0] to body[1] over the columns
// x - half .. x + half of x = x0 + k x step, and with wicks its wick from wick[0] to wick[1]
// down x, each in its colour; the pixels of bar and, with wicks, line for each bar in turn with
// its colour set (a solid line style). Drawn only where drawing reaches everywhere or one box of
// the pass holds every bar, and where the bars stand apart (step > 2 x half) within the game's
// coordinates: false, with nothing drawn, where the caller is to draw them one by one.
struct chart_bar {
  int16_t body[2], wick[2];
  uint8_t colour;
};
bool chart_bars(int x0, int step, int half, const chart_bar *bars, int n, bool wicks);

// A pass that redraws only where the picture can have changed: from pass_open to pass_close
// every drawing operation paints only inside the given screen boxes (left, top, right, bottom,
// both edges included; at most MAX_PASS_BOXES), and everywhere when none are given. Every
// cleardevice, and every drawing outside a pass, moves screen_changes() on.
constexpr int MAX_PASS_BOXES = 5;
void pass_open(const int (*boxes)[4], int count);
void pass_close();
void clear_pass_boxes(); // every box of the pass open to colour 0, as cleardevice would leave them
uint32_t screen_changes();
// Whether drawing inside the rectangle (x1, y1)-(x2, y2) of the viewport can paint anything now:
// false only inside a pass kept to boxes that the rectangle misses. A caller may then leave
// out drawing that lies wholly inside it.
bool drawing_reaches(int x1, int y1, int x2, int y2);
// The same boxes in viewport coordinates, for a caller that tries many pieces; 0 when drawing
// reaches everywhere.
int reach_boxes(int (*boxes)[4]);

uint8_t screen_pixel(int x, int y);      // colour number of the graphics plane; 0 outside
std::string text_row(int row);           // text plane row 1..25 as Shift-JIS bytes, trailing blanks cut
bool write_screenshot(const char *path); // composed screen, 640 x 400 paletted PNG (text = 15);
                                         // with graphics closed, the text on black
bool write_text_dump(const char *path);  // the 25 text rows in UTF-8, trailing blanks cut

// Where the words that write a file (--record, --key-times, --shots) put it: "" where they take
// any path (the desktop: the command line is the player's own), else the folder they put it in
// by a plain name (the page's scratch folder, whose files the page never keeps: an address
// someone else made cannot name a kept log or the history).
const char *scratch_folder();

// A file that collects from game to game (the trade log), just written: on disk it is kept as
// it is; the web page keeps a copy in the browser's storage and offers it for download.
void keep_file(const char *path);

// A part of a file that the game is about to read.
struct file_part {
  const char *path;
  int64_t offset, size;
};
// The parts of the files the game reads next: where a file is not all at hand (the page's
// sample, fetched as it is read), they come in now, all of them together, in their place in the
// file. False when some could not be had (the page says why); on disk they are there already.
bool need_file_parts(const file_part *parts, size_t count);
// Every byte of the file can be read now: nothing need be asked for before reading it.
bool file_at_hand(const char *path);

// ---- files that collect from run to run ---------------------------------------------------

// Appends piece(size) to the open file fd (O_APPEND) in one write under an exclusive lock of
// the file, which every run appending to it takes, and syncs it; size is the file's size once
// the lock is held. A write or a sync that fails cuts the file back to size, so that only this
// piece is taken back and never another run's; a file then empty is removed when its name is
// given (remove_if_emptied). APPEND_GONE: the file had been removed from its folder since fd
// was opened, and nothing was written. APPEND_FAILED leaves the reason in errno.
enum append_status { APPENDED, APPEND_FAILED, APPEND_GONE };
append_status append_whole(int fd, const std::function<std::string(int64_t size)> &piece,
                           const char *remove_if_emptied = nullptr);

// Named points of the writing of those files (the trade log, the history) and of dpac import's:
// no run of the programs sets the hook; a test may, to stop a run at the n-th point and look at
// what the files hold there.
using write_point_hook = void (*)(const char *point);
extern write_point_hook at_write_point;
void write_point(const char *point);

// ---- text console --------------------------------------------------------------------------

// Shift-JIS bytes; "\e[2J", "\e[ROW;COLH", "\n", wrap after column 80, scroll past row 25,
// BEL beeps (once). On the text plane always; while graphics is closed also on stdout in UTF-8.
void console_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void console_write(const char *bytes, size_t n);
// As console_write, for a text written on every step (the status line and its clear): when
// the console and the rows of the text screen it writes to are as one of the last two such
// writes of the same text found them, they are set as it left them, without the bytes gone
// through again.
void console_write_kept(const char *bytes, size_t n);
// The same onto the text plane only, never onto stdout: a word of the screen's own (a hint of
// which key goes on) that the terminal's reader does not need.
void screen_write(const char *text);
// A word (Shift-JIS) the window and the page show at the right of the bottom row while their
// auto-play runs, over the screen only; nullptr: none (screen.cpp).
void set_autoplay_word(const char *sjis);

// "error : ..." already formatted by the caller: shown on the console, the window closed,
// the message repeated on stdout if it went to the text plane, then the note (if any) on
// standard error, then exit(code).
[[noreturn]] void fatal_exit(const char *message, int code = 1, const char *note = nullptr);
[[noreturn]] void fatal_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2))); // exit code 1

std::string sjis_to_utf8(const std::string &sjis);                     // 0x5C as "¥"; unknown bytes as "?"
std::string utf8_to_sjis(const std::string &utf8, bool *ok = nullptr); // "¥" as 0x5C

// ---- keyboard ------------------------------------------------------------------------------

// What a read waits for: the game's next command (read_key), any key to take a message away, the
// next key of a line (read_line, the limit price), the results screen's key (r opens the review)
// or the review's. Only a backend with controls of its own does anything with it.
enum class key_wait { command, any_key, line, results, review };

// waits; key number high byte, character low byte; the game's next command (in the window
// auto-play may answer: RETURN)
uint16_t read_key();
// waits; the character code only, no echo (a notice's key, or what wait says)
int read_char(key_wait wait = key_wait::any_key);
// waits; the whole code, as read_char reads (a screen's key)
uint16_t read_screen_key(key_wait wait);
bool read_line(char *buf, int capacity); // echoed, Backspace edits, Enter ends; NUL within capacity;
                                         // keys past the capacity are dropped; ESC (or a quit):
                                         // empty line and false, Enter: true
void request_quit();                     // window closed or signal: every read from now is ESC
constexpr int QUIT_NONE = 0, QUIT_WINDOW = 1, QUIT_SIGNAL = 2;
int quit_request(); // why reads give ESC: QUIT_NONE, QUIT_WINDOW (closed, request_quit) or
                    // QUIT_SIGNAL (a signal that ends the game); a signal wins over a closed window
void quit_reset();  // reads no longer give ESC for a close or a signal (tests: a new run)

// Key scripts: the headless (and replay) key source. Returns false with a message in err
// ("error : " and the token) on a bad token.
bool load_key_script(const std::string &text, std::string *err);
// A file is read whole; a pipe, a FIFO or a terminal ("-" is standard input) as the game asks for
// keys, after its tokens before the first key have been read.
bool load_key_script_file(const char *path, std::string *err);
// --shots: SHOT= and TEXT= of a key script may name files below dir too; without it (""), only
// relative names without ".." (below the current folder). Either way a SHOT= name ends in .png
// and a TEXT= name in .txt; any other is a bad token. Set it before a script is loaded.
void set_shots_folder(const std::string &dir);
// A bad token met in a script that came while the game ran ("error : " and the token): the game
// ended there as at the script's end. Empty when there was none.
std::string key_script_error();
void key_script_reset(); // forgets every loaded script, its stream and its error (tests: a new run)
bool record_keys_to(const char *path); // --record: writes CLOCK=N (the clock stays at N from now
                                       // on) and then every key read, one token a line
void stop_recording();                 // --record: the game is over; later keys are not written
// --daily and --share: from now on every key the game reads is kept in memory as --record
// would write it (the clock stays at its first reading, as with --record), up to
// stop_recording; keys_kept() gives them.
void keep_keys_read();
const std::vector<uint16_t> &keys_kept();
std::string key_script_text(const std::vector<uint16_t> &keys); // one token a line, as --record
// A replay's screens after its game: the rest of the script is dropped and the keys come from
// the backend again (headless: ESC), so that a window waits on the player there.
void key_script_release();
// --key-times: from now on every key the run reads, the game's and those of the screens after
// it, is written as the milliseconds since this call and its key-script token, one line each;
// false when the file cannot be opened.
bool time_keys_to(const char *path);

// ---- the keys' screen ----------------------------------------------------------------------

// The lines of the keys' screen, Shift-JIS, asked for each time it is shown (so they can tell
// the keys of that moment): at most 21 of at most 72 columns.
using key_help_lines = std::vector<std::string> (*)();
// h or H from the window or the page, and a key script's token KEYS, where the game waits for
// its next command (read_key): lines() in a box over the screen until any key, which is used
// up; then the screen as it was, pixels and text, and read_key waits on. The game never sees
// these keys, and --record and --key-times write none of them. Null, the default: h and H are
// keys like any other, and KEYS is passed over.
void set_key_help(key_help_lines lines);

// ---- beep, clock, random numbers -----------------------------------------------------------

void beep();      // ~2 kHz for 0.1 s; headless: one BEL byte on stdout
int beep_count(); // beeps since the start of the run

void set_clock(int64_t seconds); // --clock / CLOCK=: the clock reads this from now on
int64_t clock_seconds();         // whole seconds of time() unless set

void seed_random(uint32_t seed); // the game's generator: state = seed
int random_number();             // state = state * 22695477 + 1; bits 16..30 (0..32767)

// ---- command interpreter -------------------------------------------------------------------

// Runs the show-log line: "TYPE name" prints the file to the console (UTF-8 on stdout);
// otherwise the line is "VIEWER name" and, when file_arg is that trailing name, VIEWER runs
// through /bin/sh with the name as one separate argument, never spliced into shell text.
// Waits for it; the status is ignored. A line over 123 characters runs nothing.
void run_command(const char *line, const char *file_arg = nullptr);
std::string last_command(); // what run_command was last asked to run
// How TYPE shows each line of its file (given without its line end): a reader of another
// language may see its words in their place (the trade log in English). Null, the default: the
// file's bytes as they are.
void set_type_lines(std::string (*line_for_reader)(const std::string &line));
