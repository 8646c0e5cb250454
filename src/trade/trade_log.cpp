// The trade log: one block per game appended to the file of the stock, whole or not at all.
#include "trade/trade.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "game_state/game_state.h"
#include "market/market.h"
#include "platform/platform.h"
#include "settings/settings.h"

char log_name[32];
char log_error[128];

// clang-format off
constexpr text_pair MARK_OPEN = {"建", "OP"};
constexpr text_pair MARK_CLOSE = {"落", "CL"};
constexpr text_pair MARK_VALUED = {"評", "EN"};
// clang-format on
constexpr bool one_double_byte(const char *mark) { return mark[0] && mark[1] && !mark[2]; }
static_assert(one_double_byte(MARK_OPEN.ja) && one_double_byte(MARK_CLOSE.ja) &&
                  one_double_byte(MARK_VALUED.ja),
              "a mark is one double-byte character");

namespace {

// The log's texts: the file always holds the Japanese, as logs have always been written and
// read; the English forms are what a reader of English sees, in the same columns.
// clang-format off
const text_pair LOG_HEADER = {"   買日付   株価   約定値 |    売日付   株価   約定値 |     損益 日数",
                              "   bought  price   amount |      sold  price   amount |   profit days"};
const text_pair TOTAL_LINE = {"合計損益 = ", "Total P/L = "};
const text_pair BANKRUPT = {"！！！破産！！！", "!!! BANKRUPT !!!"};
const text_pair CONGRATULATIONS = {"おめでとう！！！", "CONGRATULATIONS!!!"};
// told once at the start of a game that gets no log
const text_pair NO_LOG = {"取引記録を書けません。  何かキーを押して下さい。", "Can't write the trade log.  Hit any key."};
// clang-format on

// Where each text stands in a line of the log, for the reader of English.
enum log_place {
  WHOLE_LINE, // the line is the text
  LINE_START, // the line begins with it
  SIDE_MARK,  // a unit's row begins with it, and it follows the row's " | "
};
struct log_text {
  log_place place;
  const text_pair *text;
};
// clang-format off
const log_text LOG_TEXTS[] = {
    {WHOLE_LINE, &LOG_HEADER},
    {SIDE_MARK, &MARK_OPEN},
    {SIDE_MARK, &MARK_CLOSE},
    {SIDE_MARK, &MARK_VALUED},
    {LINE_START, &TOTAL_LINE},
    {WHOLE_LINE, &BANKRUPT},
    {WHOLE_LINE, &CONGRATULATIONS},
};
// clang-format on

int log_fd = -1;    // open from the start of a game to its end; -1 when no log is written
off_t size_before;  // the file's size before this game's block
bool made_for_game; // the file did not exist before this game

// The game does not depend on its log: the player is told once, and plays on without one.
void no_log() {
  log_name[0] = '\0';
  console_printf("\e[1;5H%s", text_of(NO_LOG));
  read_char();
}

// Only a regular file (or a link to one) holds a log: a device or a pipe would never end when
// shown, or swallow what is written.
bool regular_or_missing(const char *name) {
  struct stat st;
  if (stat(name, &st) == 0) return S_ISREG(st.st_mode);
  return errno == ENOENT;
}

// The file for appending: an existing regular file, else a new one. -1 for anything else.
int open_log_file(const char *name) {
  const int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (!regular_or_missing(name)) return -1;
  made_for_game = false;
  int fd = open(name, flags);
  if (fd < 0 && errno == ENOENT) {
    // O_EXCL: a name that is a link to nowhere is not followed
    fd = open(name, flags | O_CREAT | O_EXCL, 0666);
    made_for_game = fd >= 0;
  }
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  size_before = st.st_size;
  return fd;
}

// Everything, or false with errno set (a full disk gives a short write, then ENOSPC).
bool write_all(const std::string &bytes) {
  const char *p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(log_fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    p += n;
    left -= size_t(n);
  }
  return true;
}

// A block that could not be written whole is taken back: the file goes back to its size before
// the game (a file made for the game goes again), so the games before it stay as they were and
// no part of this one is left. The fault is told after the game.
void take_back(int fault) {
  snprintf(log_error, sizeof log_error, "error : %s: %s\n", log_name, strerror(fault));
  if (made_for_game)
    unlink(log_name);
  else if (log_fd >= 0 ? ftruncate(log_fd, size_before) : truncate(log_name, size_before)) {
    // nothing more can be done: the error above says the log is not as it should be
  }
  if (log_fd >= 0) close(log_fd);
  log_fd = -1;
}

void append_format(std::string &out, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void append_format(std::string &out, const char *fmt, ...) {
  char line[160];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  if (n > 0) out.append(line, size_t(n) < sizeof line ? size_t(n) : sizeof line - 1);
}

} // namespace

void open_trade_log() {
  if (log_fd >= 0) {
    close(log_fd);
    log_fd = -1;
  }
  log_error[0] = '\0';
  char name[64];
  int n = snprintf(name, sizeof name, "%s%ld", out_dir, (long)stock_code);
  // A cut name would be some other file: an out_dir too long for 31 characters gets no log.
  if (n < 0 || n >= int(sizeof log_name)) {
    no_log();
    return;
  }
  memcpy(log_name, name, size_t(n) + 1);
  log_fd = open_log_file(log_name);
  if (log_fd < 0) {
    no_log();
    return;
  }
  std::string head;
  append_format(head, "\n[%ld] %-12s\n\n", (long)stock_code, stock_name);
  head += std::string(LOG_HEADER.ja) + "\n";
  head += "==========================+===========================+==============\n";
  // the header is in the file from the start of the game
  if (!write_all(head)) {
    take_back(errno);
    no_log();
    return;
  }
  keep_file(log_name);
}

void write_trade_log() {
  if (log_fd < 0) return;
  std::string rest;
  for (int16_t k = 0; k < trade_count; k++) {
    const trade_rec &r = trade_tbl[k];
    append_format(rest, "%2.2s %6ld %6ld %8ld | %2.2s %6ld %6ld %8ld | %8ld %4d\n", r.buy_mark,
                  (long)r.buy_date, (long)r.buy_price, (long)r.buy_amount, r.sell_mark, (long)r.sell_date,
                  (long)r.sell_price, (long)r.sell_amount, (long)r.profit, int(r.days));
  }
  append_format(rest, "\n%s%12s\n", TOTAL_LINE.ja, money_text(total_pl));
  if (valuation < max_loss)
    rest += std::string("\n") + BANKRUPT.ja + "\n";
  else if (valuation > target_profit)
    rest += std::string("\n") + CONGRATULATIONS.ja + "\n";
  // in one piece: a fault anywhere takes the whole block back, and nothing of it is shown
  bool written = write_all(rest);
  int fault = errno;
  if (written) {
    int closed = close(log_fd);
    fault = errno;
    log_fd = -1;
    written = closed == 0;
  }
  if (!written) {
    take_back(fault);
    log_name[0] = '\0';
    return;
  }
  keep_file(log_name);
}

std::string log_line_in_english(const std::string &line) {
  std::string body = line, end;
  if (!body.empty() && body.back() == '\r') { // a log kept with DOS line ends
    body.pop_back();
    end = "\r";
  }
  auto starts = [](const std::string &s, size_t at, const char *text) {
    return at <= s.size() && s.compare(at, strlen(text), text) == 0;
  };
  for (const log_text &t : LOG_TEXTS) {
    const char *ja = t.text->ja, *en = t.text->en;
    if (t.place == WHOLE_LINE && body == ja) return en + end;
    if (t.place == LINE_START && starts(body, 0, ja)) return en + body.substr(strlen(ja)) + end;
  }
  // a unit's row: "MARK date ... | MARK date ..."; a mark and its English take the same two columns
  size_t second = body.find(" | ");
  if (second == std::string::npos) return line;
  bool row = false;
  for (size_t at : {size_t(0), second + 3})
    for (const log_text &t : LOG_TEXTS)
      if (t.place == SIDE_MARK && starts(body, at, t.text->ja) &&
          starts(body, at + strlen(t.text->ja), " ")) {
        body.replace(at, strlen(t.text->ja), t.text->en);
        row = row || at == 0;
      }
  return row ? body + end : line;
}
