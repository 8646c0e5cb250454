// The fixture writer: dpac files laid out byte for byte as the reader expects them.
#include "support/fixture.h"

#include "market/market.h"
#include "support/real_calendar.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fixture {

// Low byte first, so 0x1234 goes in as 34 12 whatever the byte order of the host.
static void put16(std::vector<uint8_t> &b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

static void put32(std::vector<uint8_t> &b, uint32_t v) {
  for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A price that encode_price refuses stops the test here instead of ending up in the file as code
// 0.
static uint16_t code_of(int32_t yen) {
  uint16_t c = 0;
  if (!encode_price(yen, &c))
    throw std::invalid_argument("fixture: price out of range " + std::to_string(yen));
  return c;
}

// A day's record holds the low as a full code and the other prices as one-byte distances above it.
// With the low at code 500, code 755 gives 255 and code 756 throws.
static uint8_t offset_of(uint16_t code, uint16_t low) {
  if (code < low || code - low > 255)
    throw std::invalid_argument("fixture: price more than 255 codes above the low, or below it");
  return static_cast<uint8_t>(code - low);
}

// Builds the file front to back: a 6-byte header, 3 bytes per date, 3 bytes per stock code, the
// unused block, then one block per stock. dpac_block_offset works out the same layout by
// arithmetic, so a change to one needs the other.
std::vector<uint8_t> dpac_bytes(const std::vector<int32_t> &dates, const std::vector<stock> &stocks,
                                int16_t extra_size) {
  std::vector<uint8_t> b;
  put16(b, static_cast<uint16_t>(stocks.size()));
  put16(b, static_cast<uint16_t>(dates.size()));
  put16(b, static_cast<uint16_t>(extra_size));
  for (int32_t d : dates) {
    // The date counts years from 1900, the file from 1970: 850104 is stored as 15, 1, 4 and
    // 1000104 as 30, 1, 4.
    int32_t year = d / 10000 - 70;
    if (year < 0 || year > 255)
      throw std::invalid_argument("fixture: year out of range " + std::to_string(d));
    b.push_back(static_cast<uint8_t>(year));
    b.push_back(static_cast<uint8_t>(d / 100 % 100));
    b.push_back(static_cast<uint8_t>(d % 100));
  }
  for (const stock &s : stocks) {
    // The code is split by decimal digits: 13017 becomes 3017 in two bytes and 1 in the third.
    put16(b, static_cast<uint16_t>(s.code % 10000));
    b.push_back(static_cast<uint8_t>(s.code / 10000));
  }
  // Two bytes are written even for an extra_size of 0. It must not be below -2, as the negative
  // sum would turn into a huge count.
  b.insert(b.end(), static_cast<size_t>(extra_size + 2), 0);
  for (const stock &s : stocks) {
    // The limit is in bytes, so a name of two-byte Shift-JIS characters has room for six of them.
    if (s.name.size() > 13) throw std::invalid_argument("fixture: name over 13 bytes");
    std::string name = s.name;
    name.resize(13, ' ');
    b.insert(b.end(), name.begin(), name.end());
    for (size_t i = 0; i < dates.size(); i++) {
      // Days beyond the number of dates are dropped, so each block has the same length and can be
      // found by its index.
      day d = i < s.days.size() ? s.days[i] : day{0, 0, 0, 0, 0};
      uint16_t low = code_of(d.low);
      b.push_back(offset_of(code_of(d.open), low));
      b.push_back(offset_of(code_of(d.high), low));
      put16(b, low);
      b.push_back(offset_of(code_of(d.close), low));
      put32(b, static_cast<uint32_t>(d.volume));
    }
  }
  return b;
}

void write_dpac(const std::string &path, const std::vector<int32_t> &dates, const std::vector<stock> &stocks,
                int16_t extra_size) {
  write_file(path, dpac_bytes(dates, stocks, extra_size));
}

// With 2 days, 3 codes, extra_size 0 and index 1 this is 6 + 6 + 9 + 2 + 1 * (13 + 18) = 54.
size_t dpac_block_offset(int16_t day_count, int16_t code_count, int16_t extra_size, int index) {
  return 6 + 3 * static_cast<size_t>(day_count) + 3 * static_cast<size_t>(code_count) +
         static_cast<size_t>(extra_size + 2) +
         static_cast<size_t>(index) * (13 + 9 * static_cast<size_t>(day_count));
}

void write_rdd_cfg(const std::string &dir, const std::vector<std::string> &paths) {
  std::string text;
  for (const std::string &p : paths) text += p + "\n";
  write_text(dir + "/RDD.CFG", text);
}

void write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // One check covers both steps: a stream that failed to open ignores the write and stays failed.
  if (!f) throw std::runtime_error("fixture: can't write " + path);
}

void write_text(const std::string &path, const std::string &text) {
  write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A file that can't be opened reads as an empty string, just like an empty file.
std::string read_bytes(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<int32_t> calendar_days(int32_t first, int count) {
  std::vector<int32_t> out;
  for (int i = 0; i < count; i++) out.push_back(real_date_after(first, i));
  return out;
}

stock flat_stock(int32_t code, const std::string &name, size_t count, int32_t price, int32_t volume) {
  stock s{code, name, {}};
  for (size_t i = 0; i < count; i++) s.days.push_back(day{price, price, price, price, volume});
  return s;
}

std::vector<int32_t> market_days(int32_t from, int32_t to) {
  std::vector<int32_t> out;
  // Dates as yymmdd order like plain numbers, but the step must go through the calendar to get
  // from 850131 to 850201. With from after to the list is empty.
  for (int32_t d = from; d <= to; d = real_date_after(d, 1)) {
    int wd = real_weekday(d);
    if (wd != 0 && wd != 6) out.push_back(d);
  }
  return out;
}

// Each day takes its draws in a fixed order: close, high, low, volume. One draw more or less
// shifts all that follow, and with them the prices of tests that rely on a seed.
stock walk_stock(int32_t code, const std::string &name, size_t count, uint32_t seed, int32_t start_price) {
  stock s{code, name, {}};
  uint32_t state = seed;
  auto next = [&state]() {
    // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The result comes from
    // the upper bits, as the low ones repeat after short cycles.
    state = state * 1103515245u + 12345u;
    return static_cast<int32_t>((state >> 16) & 0x7FFF);
  };
  int64_t price = start_price;
  for (size_t i = 0; i < count; i++) {
    int64_t open = price;
    // The draw gives -20 to 20 thousandths: from 1000 yen the close lies between 980 and 1020.
    int64_t close = open + open * (next() % 41 - 20) / 1000; // within 2 % of the open
    if (close < 10) close = 10;
    int64_t high = std::max(open, close) + std::max(open, close) * (next() % 11) / 1000;
    int64_t low = std::min(open, close) - std::min(open, close) * (next() % 11) / 1000;
    if (low < 1) low = 1;
    auto r = [](int64_t yen) {
      uint16_t c = 0;
      encode_price(yen, &c);
      return decode_price(c);
    };
    // Rounding each price to its code keeps low <= open, close <= high.
    s.days.push_back(day{r(open), r(high), r(low), r(close), 200000 + next() * 20});
    // The walk goes on from the unrounded close, so rounding to price codes doesn't add up over
    // the days.
    price = close;
  }
  return s;
}

// The directories made for a test binary, removed when it ends. Only by the process that made
// them: a death test's child ends early and must not take its parent's files away.
namespace {
struct temp_dirs {
  pid_t owner = getpid();
  std::vector<std::string> paths;
  ~temp_dirs() {
    if (getpid() != owner) return;
    // With an error_code remove_all reports a failure instead of throwing, which would end the
    // program from inside a destructor.
    std::error_code ignored;
    for (const std::string &p : paths) std::filesystem::remove_all(p, ignored);
  }
} made_dirs;
} // namespace

std::string make_temp_dir(const std::string &tag) {
  const char *base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/travekon-" + tag + "-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable buffer with its own
  // terminator.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("fixture: mkdtemp failed");
  made_dirs.paths.push_back(buf.data());
  return buf.data();
}

// Within single quotes the shell treats only the quote itself as special, so each one closes the
// word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quote(const std::string &word) {
  std::string q = "'";
  for (char c : word) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

run_result run_in(const std::string &dir, const std::string &bin, const std::string &args,
                  const std::string &stdin_text) {
  // The input is a file of its own: tests run side by side, some in the same directory.
  const char *base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/travekon-stdin-XXXXXX";
  std::vector<char> name(templ.begin(), templ.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) throw std::runtime_error("fixture: mkstemp failed");
  // mkstemp has already created the file, which keeps the name taken; write_text opens it again by
  // name.
  close(fd);
  std::string input = name.data();
  write_text(input, stdin_text);
  // The shell opens the input after the cd, so its path has to be absolute. If the cd fails, the
  // program isn't started and the shell's own failure is the exit code.
  std::string cmd =
      "cd " + shell_quote(dir) + " && " + shell_quote(bin) + " " + args + " < " + shell_quote(input);
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) throw std::runtime_error("fixture: popen failed");
  run_result r{-1, {}};
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // The output is read to its end first; waiting earlier could hang on a program blocked by a full
  // pipe.
  int status = pclose(p);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  unlink(input.c_str());
  return r;
}

static std::string env_or(const char *name, const char *fallback) {
  const char *v = std::getenv(name);
  return v && *v ? v : fallback;
}

std::string game_bin() { return env_or("TRAVEKON_BIN", "travekon"); }
std::string source_dir() { return env_or("SOURCE_DIR", "."); }

run_result run_game(const std::string &dir, const std::string &args, const std::string &stdin_text) {
  return run_in(dir, game_bin(), args, stdin_text);
}

// The tool sits beside the game in the build directory, should only TRAVEKON_BIN be set.
run_result run_dpac(const std::string &dir, const std::string &args) {
  // With TRAVEKON_BIN as build/travekon this gives build/dpac; without a slash in it, plain dpac
  // is looked up along PATH.
  std::string bin = env_or("DPAC_BIN", "");
  if (bin.empty()) {
    std::string game = env_or("TRAVEKON_BIN", "");
    size_t slash = game.rfind('/');
    bin = slash == std::string::npos ? "dpac" : game.substr(0, slash + 1) + "dpac";
  }
  return run_in(dir, bin, args);
}

void start_game(game_process *game, const std::string &dir, const std::vector<std::string> &words,
                const std::string &out_path, bool quit_blocked, long file_limit) {
  std::string bin = env_or("TRAVEKON_BIN", "travekon");
  std::vector<std::string> argv_words = {bin};
  argv_words.insert(argv_words.end(), words.begin(), words.end());
  sigset_t quit, old;
  sigemptyset(&quit);
  sigaddset(&quit, SIGINT);
  sigaddset(&quit, SIGTERM);
  // A blocked signal mask passes through fork and exec, so blocking before the fork leaves no
  // moment in which the child could be hit unprotected.
  if (quit_blocked) sigprocmask(SIG_BLOCK, &quit, &old);
  pid_t pid = fork();
  if (pid == 0) {
    // Opened before the chdir, so a relative out_path counts from the test's directory and not
    // from dir.
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    // _exit skips the destructors and buffered output that the child copied from the test binary.
    if (out < 0 || in < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(in, 0), dup2(out, 1), dup2(out, 2);
    rlimit limit;
    if (file_limit > 0 && getrlimit(RLIMIT_FSIZE, &limit) == 0) {
      // Only the soft limit is lowered. It counts for out_path too, and a write beyond it raises
      // SIGXFSZ, which kills a process that doesn't handle or ignore it.
      limit.rlim_cur = rlim_t(file_limit);
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char *> argv;
    for (std::string &w : argv_words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  if (quit_blocked) sigprocmask(SIG_SETMASK, &old, nullptr);
  if (pid < 0) throw std::runtime_error("fixture: fork failed");
  game->pid = pid;
}

// Looks every 10 ms and at least once, even for 0 seconds. Once the exit is collected pid becomes
// -1, so the destructor can't kill a later process with the same number; another call then returns
// -1.
int game_process::wait_exit(double seconds) {
  for (int i = 0; pid > 0 && i <= int(seconds * 100); i++) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    usleep(10000);
  }
  return -1;
}

game_process::~game_process() {
  if (pid > 0) {
    // SIGKILL can't be blocked, so the wait that collects the process ends even if it was started
    // with quit_blocked.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

void put_bars(const std::vector<bar_row> &bars) {
  for (size_t i = 0; i < bars.size(); i++) {
    date[i] = bars[i].date;
    op[i] = bars[i].open;
    hp[i] = bars[i].high;
    lp[i] = bars[i].low;
    cp[i] = bars[i].close;
    vol[i] = bars[i].volume;
  }
  // The count must fit in 16 bits, and bars_changed comes last, when the series and its length
  // agree.
  bar_count = int16_t(bars.size());
  bars_changed();
}

} // namespace fixture
