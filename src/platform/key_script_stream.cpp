// The keys of the loaded key scripts, given one by one as the game reads them. A script is read
// as far as the game asks, so that a script of any length plays in little memory: a pipe, a
// FIFO or a terminal as its keys come, a file once it has been checked whole.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "key_script.h"
#include "platform/platform.h"
#include "quit.h"

static std::deque<script_event> events; // loaded and not yet read to their end
static size_t next_key;                 // where reading stands in events.front()
static long next_round;                 // rounds of events.front() done
bool key_script_active;
static bool any_key_loaded;

static void add_part(const script_part &part) {
  events.insert(events.end(), part.events.begin(), part.events.end());
  any_key_loaded = part.keys_before;
  key_script_active = true;
  if (part.clock_given) set_clock(part.clock);
}

// A whole script: every token is good, or nothing of it is loaded.
bool load_key_script(const std::string &text, std::string *err) {
  std::vector<std::string> tokens;
  if (!split_tokens(text, &tokens, err)) return false;
  script_part part;
  part.keys_before = any_key_loaded;
  for (const std::string &t : tokens)
    if (!take_token(t, &part, err)) return false;
  add_part(part);
  return true;
}

// ---- a script read as the game asks for it ---------------------------------------------------

static int stream_fd = -1;       // -1: no stream, or its end has been read
static bool stream_own;          // opened here, so closed here
static bool stream_file;         // a regular file: always ready to read, never waited for
static token_splitter splitter;  // the token read up to the end of what has come
static std::string stream_error; // a bad token met while the game ran

static void close_stream() {
  if (stream_fd >= 0 && stream_own) close(stream_fd);
  stream_fd = -1;
  stream_own = false;
  stream_file = false;
}

// The tokens of one piece of the script, made into events one at a time: the tokens before a
// bad one stay loaded. At the end of the stream (piece null) the last token counts too.
static bool take_piece(const char *piece, size_t n, std::string *err) {
  std::vector<std::string> tokens;
  std::string split_err;
  bool whole = piece ? splitter.feed(piece, n, &tokens, &split_err) : splitter.finish(&tokens, &split_err);
  for (const std::string &t : tokens) {
    script_part part;
    part.keys_before = any_key_loaded;
    if (!take_token(t, &part, err)) return false;
    add_part(part);
  }
  if (!whole && err) *err = split_err;
  return whole;
}

enum wait_result { INPUT_READY, WAIT_TIMEOUT, WAIT_QUIT };

// Waits up to timeout_ms for fd to have something to read. A signal wakes it at once: the
// signals are blocked from the test of quit_requested until ppoll, which lets them in.
static wait_result wait_input(int fd, int timeout_ms) {
  sigset_t quit_signals, old_mask;
  quit_signal_set(&quit_signals);
  sigprocmask(SIG_BLOCK, &quit_signals, &old_mask);
  wait_result result = WAIT_QUIT;
  if (!quit_requested) {
    sigset_t during = old_mask;
    for (int sig = 1; sig < NSIG; sig++)
      if (sigismember(&quit_signals, sig) == 1) sigdelset(&during, sig);
    pollfd pfd = {fd, POLLIN, 0};
    timespec ts = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
#ifdef __EMSCRIPTEN__
    (void)ts; // the browser build has no signals, and its runtime no ppoll
    int n = poll(&pfd, 1, timeout_ms);
#else
    int n = ppoll(&pfd, 1, &ts, &during);
#endif
    if (quit_requested)
      result = WAIT_QUIT;
    else if (n == 0 || (n < 0 && errno == EINTR))
      result = WAIT_TIMEOUT;
    else
      result = INPUT_READY; // readable, its end, or a fault the read will tell
  }
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  return result;
}

// Reads what the stream has, waiting for it; false once nothing more will come (its end, a
// bad token in err, or a quit). waiting, if given, runs every 50 ms of waiting.
static bool read_stream(std::string *err, void (*waiting)()) {
  while (stream_fd >= 0) {
    wait_result w = !stream_file ? wait_input(stream_fd, 50) : quit_requested ? WAIT_QUIT : INPUT_READY;
    if (w == WAIT_QUIT) return false;
    if (w == WAIT_TIMEOUT) {
      if (waiting) waiting();
      continue;
    }
    char buf[4096];
    ssize_t n = read(stream_fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) { // its end (or a fault reading it, which ends it too)
      close_stream();
      return take_piece(nullptr, 0, err);
    }
    if (!take_piece(buf, static_cast<size_t>(n), err)) {
      close_stream();
      return false;
    }
    return true;
  }
  return false;
}

// Every token of the file, read in pieces and let go of: the check costs no more memory than
// the play. A CLOCK= after a key is refused here, as the play would refuse it.
static bool check_whole_file(int fd, std::string *err) {
  token_splitter check;
  script_part part;
  part.keys_before = any_key_loaded;
  part.check_only = true;
  std::vector<std::string> tokens;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    tokens.clear();
    bool whole = n > 0 ? check.feed(buf, size_t(n), &tokens, err) : check.finish(&tokens, err);
    for (const std::string &t : tokens)
      if (!take_token(t, &part, err)) return false;
    if (!whole) return false;
    if (n == 0) return true;
  }
}

bool load_key_script_file(const char *path, std::string *err) {
  bool from_stdin = std::strcmp(path, "-") == 0;
  // Not blocking: a FIFO opens at once, before any writer has come (read_stream waits for it).
  int fd = from_stdin ? STDIN_FILENO : open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    if (fd >= 0 && !from_stdin) close(fd);
    if (err) *err = std::string("error : can't open ") + path;
    return false;
  }
  // A file is there whole: it is checked first, every token of it, so that a bad token stops
  // the run at once; then it is read again as the game asks.
  // standard input may have been read into; a file opened here starts at its first byte
  off_t start = S_ISREG(st.st_mode) && from_stdin ? lseek(fd, 0, SEEK_CUR) : 0;
  if (S_ISREG(st.st_mode) &&
      (start < 0 || !check_whole_file(fd, err) || lseek(fd, start, SEEK_SET) != start)) {
    if (!from_stdin) close(fd);
    if (err && err->empty()) *err = std::string("error : can't read ") + path;
    return false;
  }
  close_stream();
  stream_fd = fd;
  stream_own = !from_stdin;
  stream_file = S_ISREG(st.st_mode);
  splitter = token_splitter();
  key_script_active = true;
  // The tokens before the first key (CLOCK= above all) belong to the start of the run: a bad
  // one among them stops it as in a file.
  std::string bad;
  while (!any_key_loaded && stream_fd >= 0 && !quit_requested)
    if (!read_stream(&bad, nullptr) && !bad.empty()) {
      if (err) *err = bad;
      close_stream();
      return false;
    }
  return true;
}

std::string key_script_error() { return stream_error; }

// SHOT= and TEXT= waiting before the next key are done (and a KEYS, when asked for); then the
// key. A stream is read as far as it takes: ESC when the script has run out, or a signal or a
// bad token has ended it.
uint16_t script_next_key(void (*waiting)(), bool *help) {
  for (;;) {
    while (!events.empty() && events.front().kind != EV_KEY) {
      script_event e = std::move(events.front());
      events.pop_front();
      if (e.kind == EV_KEY_HELP) {
        if (!help) continue;
        *help = true;
        return 0;
      }
      bool ok = e.kind == EV_SHOT ? write_screenshot(e.path.c_str()) : write_text_dump(e.path.c_str());
      if (!ok) std::fprintf(stderr, "error : can't write %s\n", e.path.c_str());
    }
    if (!events.empty()) break;
    std::string err;
    if (!read_stream(&err, waiting)) {
      if (!err.empty()) {
        stream_error = err;
        close_stream();
      }
      if (events.empty()) return KEY_ESC;
    }
  }
  const script_event &e = events.front();
  uint16_t k = e.keys[next_key++];
  if (next_key == e.keys.size()) {
    next_key = 0;
    if (++next_round == e.count) {
      next_round = 0;
      events.pop_front(); // read: let go of it
    }
  }
  return k;
}

void key_script_reset() {
  close_stream();
  splitter = token_splitter();
  stream_error.clear();
  events.clear();
  next_key = 0;
  next_round = 0;
  key_script_active = false;
  any_key_loaded = false;
}

void key_script_release() {
  close_stream();
  events.clear();
  next_key = 0;
  next_round = 0;
  key_script_active = false;
}
