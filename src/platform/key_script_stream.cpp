// The keys of the loaded key scripts, given one by one as the game reads them: a file is read
// whole when it is loaded; a pipe, a FIFO or a terminal is read as far as the game asks.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "key_script.h"
#include "platform/platform.h"
#include "quit.h"

static std::vector<script_event> events;
static size_t next_event, next_key; // where reading stands in events
static long next_round;             // rounds of events[next_event] done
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

// ---- a script that comes as the game asks for it (a pipe, a FIFO, a terminal) -------------

static int stream_fd = -1;       // -1: no stream, or its end has been read
static bool stream_own;          // opened here, so closed here
static std::string stream_text;  // read, not yet made into events: an unfinished line
static std::string stream_error; // a bad token met while the game ran

// Text this long still waiting for its line's end (or for the end of a quoted text) is taken as
// it is, so that a stream without line ends cannot fill the memory.
constexpr size_t MAX_STREAM_LINE = 1 << 20;

static void close_stream() {
  if (stream_fd >= 0 && stream_own) close(stream_fd);
  stream_fd = -1;
  stream_own = false;
}

// Makes the whole lines read so far into events, one token at a time: the tokens before a bad
// one stay loaded. At the end of the stream the rest counts too.
static bool take_stream_lines(bool at_end, std::string *err) {
  size_t end = stream_text.size();
  size_t stop = end;
  std::vector<std::string> tokens;
  if (at_end || end > MAX_STREAM_LINE) {
    if (!split_tokens(stream_text, &tokens, err)) return false;
  } else {
    size_t line_end = stream_text.rfind('\n');
    if (line_end == std::string::npos) return true;
    split_tokens(stream_text.substr(0, line_end + 1), &tokens, err, &stop);
  }
  stream_text.erase(0, stop);
  for (const std::string &t : tokens) {
    script_part part;
    part.keys_before = any_key_loaded;
    if (!take_token(t, &part, err)) return false;
    add_part(part);
  }
  return true;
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
    wait_result w = wait_input(stream_fd, 50);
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
      return take_stream_lines(true, err);
    }
    stream_text.append(buf, static_cast<size_t>(n));
    if (!take_stream_lines(false, err)) {
      close_stream();
      return false;
    }
    return true;
  }
  return false;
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
  if (S_ISREG(st.st_mode)) { // a file is there whole: a bad token in it stops the run at once
    std::string text;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
      if (n > 0) text.append(buf, static_cast<size_t>(n));
    if (!from_stdin) close(fd);
    return load_key_script(text, err);
  }
  close_stream();
  stream_fd = fd;
  stream_own = !from_stdin;
  stream_text.clear();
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

// SHOT= and TEXT= waiting before the next key are done; then the key. A stream is read as far
// as it takes: ESC when the script has run out, or a signal or a bad token has ended it.
uint16_t script_next_key(void (*waiting)()) {
  for (;;) {
    while (next_event < events.size() && events[next_event].kind != EV_KEY) {
      const script_event &e = events[next_event++];
      bool ok = e.kind == EV_SHOT ? write_screenshot(e.path.c_str()) : write_text_dump(e.path.c_str());
      if (!ok) std::fprintf(stderr, "error : can't write %s\n", e.path.c_str());
    }
    if (next_event < events.size()) break;
    std::string err;
    if (!read_stream(&err, waiting)) {
      if (!err.empty()) {
        stream_error = err;
        close_stream();
      }
      if (next_event >= events.size()) return KEY_ESC;
    }
  }
  const script_event &e = events[next_event];
  uint16_t k = e.keys[next_key++];
  if (next_key == e.keys.size()) {
    next_key = 0;
    if (++next_round == e.count) {
      next_round = 0;
      next_event++;
    }
  }
  return k;
}

void key_script_reset() {
  close_stream();
  stream_text.clear();
  stream_error.clear();
  events.clear();
  next_event = next_key = 0;
  next_round = 0;
  key_script_active = false;
  any_key_loaded = false;
}
