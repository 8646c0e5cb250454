// The tests' own writer of price data: dpac files and RDD.CFG from a few lines of a test,
// a temporary directory to put them in, and a way to run the real binaries there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

// One day of one stock, prices in yen, volume in shares as the file stores it. Prices are
// rounded to their nearest price code; high and low may be at most 255 codes apart.
struct day {
  int32_t open, high, low, close;
  int32_t volume;
};

// A stock of a file: its code, up to 13 bytes of name (Shift-JIS; tests are compiled to
// Shift-JIS, so a literal "見本製鋼" is already the right bytes, unless the test is compiled
// to UTF-8 to compare terminal output: then give the name in \x escapes) and one day per date
// of the file (fewer days are padded with zero records, blanks pad the name).
struct stock {
  int32_t code;
  std::string name;
  std::vector<day> days;
};

// The bytes of a dpac file with the given dates (yymmdd, oldest first) and stocks in code-table
// order. extra_size is the header's size of the unused block (extra_size + 2 bytes are written).
std::vector<uint8_t> dpac_bytes(const std::vector<int32_t> &dates, const std::vector<stock> &stocks,
                                int16_t extra_size = 0);
void write_dpac(const std::string &path, const std::vector<int32_t> &dates, const std::vector<stock> &stocks,
                int16_t extra_size = 0);

// Offsets inside a dpac file, for tests that patch bytes.
size_t dpac_block_offset(int16_t day_count, int16_t code_count, int16_t extra_size, int index);

// A bar of the display series as the chart and the trades read it; volume may be left out.
struct bar_row {
  int32_t date, open, high, low, close, volume = 0;
};
// Writes bars into the display series from bar 0 on and sets bar_count; the indicator lines
// worked out from the bars before are stale (bars_changed).
void put_bars(const std::vector<bar_row> &bars);

// dir/RDD.CFG with one path per line, in the order given.
void write_rdd_cfg(const std::string &dir, const std::vector<std::string> &paths);

void write_file(const std::string &path, const std::vector<uint8_t> &bytes);
void write_text(const std::string &path, const std::string &text);
std::string read_bytes(const std::string &path);

// count calendar days from first on, every day of the week, as yymmdd.
std::vector<int32_t> calendar_days(int32_t first, int count);

// A stock whose every day is price at all four prices, so a bar shows which file it came from.
stock flat_stock(int32_t code, const std::string &name, size_t count, int32_t price, int32_t volume = 20000);

// The weekdays from one date to another, both included, as yymmdd.
std::vector<int32_t> market_days(int32_t from, int32_t to);

// A stock of count trading days: a fixed-seed random walk around start_price yen with moves of
// about 2 %, volumes of a few hundred thousand shares. The same arguments give the same days.
stock walk_stock(int32_t code, const std::string &name, size_t count, uint32_t seed = 1,
                 int32_t start_price = 1000);

// A fresh empty directory under the system's temporary directory.
std::string make_temp_dir(const std::string &tag); // removed when the test binary ends

// Runs "BIN args" through /bin/sh in dir (args are shell words, quote them yourself) and
// returns the exit code and everything it wrote on stdout; stderr passes through.
struct run_result {
  int exit_code;
  std::string out;
};
run_result run_in(const std::string &dir, const std::string &bin, const std::string &args,
                  const std::string &stdin_text = "");
// The game binary (environment TRAVEKON_BIN, or travekon along PATH) and the game's source tree
// (SOURCE_DIR, or "."), as every test binary's environment has them.
std::string game_bin();
std::string source_dir();
// The same with the game binary (environment TRAVEKON_BIN) or the dpac tool (DPAC_BIN).
run_result run_game(const std::string &dir, const std::string &args, const std::string &stdin_text = "");
run_result run_dpac(const std::string &dir, const std::string &args);

std::string shell_quote(const std::string &word);

// The game started in dir with these words, its stdout and stderr into out_path, running on
// while the test goes on. With quit_blocked it starts with SIGINT and SIGTERM blocked, so that a
// signal sent at once waits for the game to let it in; a file_limit above 0 is the largest file
// it may write, in bytes (ulimit -f), as on a disk that is full from there on.
struct game_process {
  int pid = -1;
  // The exit code (128 + the signal for a killed game), or -1 if it runs on after seconds.
  int wait_exit(double seconds);
  ~game_process(); // still running: killed
};
void start_game(game_process *game, const std::string &dir, const std::vector<std::string> &words,
                const std::string &out_path, bool quit_blocked = false, long file_limit = 0);

} // namespace fixture
