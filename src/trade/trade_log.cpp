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
bool no_log_file;
std::string log_block;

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
bool made_for_game; // the file did not exist before this game

// The game does not depend on its log: the player is told once, and plays on without one.
void no_log() {
  log_name[0] = '\0';
  console_printf("\e[1;5H%s", text_of(NO_LOG));
  read_char();
}

// The file for appending: an existing regular file, else a new one. -1 for anything else: a
// device or a pipe would never end when shown, or swallow what is written, and a symbolic link
// would put the log (and the stock's name in it) wherever whoever made the folder wanted.
int open_log_file(const char *name) {
  const int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
  made_for_game = false;
  int fd = -1;
  // A game beside this one may make the file between the two opens: then it is opened as it is.
  for (int tries = 0; fd < 0 && tries < 8; tries++) {
    fd = open(name, flags);
    if (fd >= 0 || errno != ENOENT) break;
    fd = open(name, flags | O_CREAT | O_EXCL, 0666); // O_EXCL: a link to nowhere is not followed
    made_for_game = fd >= 0;
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

void close_log() {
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
  close_log();
  log_error[0] = '\0';
  log_block.clear();
  if (no_log_file) {
    log_name[0] = '\0';
    return;
  }
  char name[64];
  int n = snprintf(name, sizeof name, "%s%ld", out_dir, (long)stock_code);
  // A cut name would be some other file: an out_dir too long for 31 characters gets no log.
  if (n < 0 || n >= int(sizeof log_name)) {
    no_log();
    return;
  }
  memcpy(log_name, name, size_t(n) + 1);
  // Only opened: the whole block is written at the end, so a game killed on the way leaves no
  // part of it, and games played side by side never interleave.
  log_fd = open_log_file(log_name);
  if (log_fd < 0) no_log();
}

void write_trade_log() {
  if (log_fd < 0 && !no_log_file) return;
  std::string &block = log_block;
  block.clear();
  append_format(block, "\n[%ld] %-12s\n\n", (long)stock_code, stock_name);
  block += std::string(LOG_HEADER.ja) + "\n";
  block += "==========================+===========================+==============\n";
  for (int16_t k = 0; k < trade_count; k++) {
    const trade_rec &r = trade_tbl[k];
    append_format(block, "%2.2s %6ld %6ld %8ld | %2.2s %6ld %6ld %8ld | %8ld %4d\n", r.buy_mark,
                  (long)r.buy_date, (long)r.buy_price, (long)r.buy_amount, r.sell_mark, (long)r.sell_date,
                  (long)r.sell_price, (long)r.sell_amount, (long)r.profit, int(r.days));
  }
  append_format(block, "\n%s%12s\n", TOTAL_LINE.ja, money_text(total_pl));
  if (valuation < max_loss)
    block += std::string("\n") + BANKRUPT.ja + "\n";
  else if (valuation > target_profit)
    block += std::string("\n") + CONGRATULATIONS.ja + "\n";
  if (no_log_file) return;
  // In one piece: a fault anywhere takes back this block and nothing else, and nothing of it
  // is shown. A file removed since the start (by the player, or by a game beside this one that
  // had made it and could not write) is opened again by its name.
  append_status status = APPEND_GONE;
  for (int tries = 0; tries < 8 && status == APPEND_GONE && log_fd >= 0; tries++) {
    status = append_whole(
        log_fd, [&](int64_t) { return block; }, made_for_game ? log_name : nullptr);
    if (status == APPEND_GONE) {
      close_log();
      log_fd = open_log_file(log_name);
    }
  }
  int fault = status == APPENDED ? 0 : log_fd < 0 || status == APPEND_GONE ? ENOENT : errno;
  close_log();
  if (status != APPENDED) {
    snprintf(log_error, sizeof log_error, "error : %s: %s\n", log_name, strerror(fault));
    log_name[0] = '\0';
    return;
  }
  keep_file(log_name);
}

std::string log_line_in_english(const std::string &line) {
  std::string body = line, end;
  if (!body.empty() && body.back() == '\r') { // a log kept with DOS line ends
    body.pop_back();
    end = '\r';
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
