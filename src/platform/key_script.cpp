// Key scripts: the keys of a run written as text, read instead of the window's keys; and
// --record, which writes the keys actually read as such a script.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "key_script.h"
#include "keymap.h"
#include "platform_internal.h"

enum event_kind { EV_KEY, EV_SHOT, EV_TEXT };
// One token: its keys and how many times they come (a "*N" is kept as a count, so a big
// repeat costs nothing until its keys are read).
struct script_event {
  event_kind kind;
  std::vector<uint16_t> keys;
  long count;
  std::string path;
};

static std::vector<script_event> events;
static size_t next_event, next_key; // where reading stands in events
static long next_round;             // rounds of events[next_event] done
bool key_script_active;
static bool any_key_loaded;

static FILE *record_file;

static bool named_key(const std::string &t, uint16_t *code) {
  if (t.size() == 1) {
    uint8_t c = static_cast<uint8_t>(t[0]);
    if (c < 0x21 || c > 0x7E) return false;
    *code = key_code_of_char(c);
    return true;
  }
  for (int i = 0; i < KEY_NUMBER_ROWS; i++)
    if (std::strlen(KEY_NUMBERS[i].name) > 1 && t == KEY_NUMBERS[i].name) {
      *code = key_code_of(KEY_NUMBERS[i].number, KEY_NUMBERS[i].ch);
      return true;
    }
  if (t.size() == 6 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    unsigned v = 0;
    for (size_t i = 2; i < 6; i++) {
      char c = t[i];
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      if (d < 0) return false;
      v = v * 16 + static_cast<unsigned>(d);
    }
    *code = static_cast<uint16_t>(v);
    return true;
  }
  return false;
}

// The keys of one token (before any *N): a named key, or the characters of "text".
static bool token_keys(const std::string &t, std::vector<uint16_t> *keys) {
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
    bool ok = false;
    std::string sjis = utf8_to_sjis(t.substr(1, t.size() - 2), &ok);
    if (!ok) return false;
    for (char c : sjis) {
      uint8_t b = static_cast<uint8_t>(c);
      keys->push_back(b < 0x80 ? key_code_of_char(b) : b);
    }
    return true;
  }
  uint16_t code;
  if (!named_key(t, &code)) return false;
  keys->push_back(code);
  return true;
}

static bool parse_count(const std::string &s, long *n) {
  if (s.empty() || s.size() > 7) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  *n = std::strtol(s.c_str(), nullptr, 10);
  return true;
}

static bool parse_clock(const std::string &s, int64_t *v) {
  if (s.empty() || s.size() > 18) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t j = i; j < s.size(); j++)
    if (s[j] < '0' || s[j] > '9') return false;
  *v = std::strtoll(s.c_str(), nullptr, 10);
  return true;
}

// Splits the text into tokens: white space between, '#' to the end of the line a comment,
// a quoted text (blanks included) one token together with a *N right after it. With stop, a
// quote still open at the end is no fault: the text may go on later, so the tokens end before
// it and *stop says where.
static bool split_tokens(const std::string &text, std::vector<std::string> *out, std::string *err,
                         size_t *stop = nullptr) {
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      i++;
      continue;
    }
    if (c == '#') {
      while (i < text.size() && text[i] != '\n') i++;
      continue;
    }
    size_t start = i;
    if (c == '"') {
      size_t close = text.find('"', i + 1);
      if (close == std::string::npos) {
        if (stop) {
          *stop = start;
          return true;
        }
        if (err) *err = "error : " + text.substr(start, text.find('\n', start) - start);
        return false;
      }
      i = close + 1;
    }
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) i++;
    out->push_back(text.substr(start, i - start));
  }
  if (stop) *stop = text.size();
  return true;
}

// What the tokens read so far have given: their events, whether a key came, the clock.
struct script_part {
  std::vector<script_event> events;
  bool keys_before;
  int64_t clock = 0;
  bool clock_given = false;
};

static bool take_token(const std::string &t, script_part *part, std::string *err) {
  auto bad = [&]() {
    if (err) *err = "error : " + t;
    return false;
  };
  if (t.rfind("CLOCK=", 0) == 0) {
    if (part->keys_before || !parse_clock(t.substr(6), &part->clock))
      return bad(); // the clock is read before the first key
    part->clock_given = true;
    return true;
  }
  if (t.rfind("SHOT=", 0) == 0 || t.rfind("TEXT=", 0) == 0) {
    if (t.size() == 5) return bad();
    part->events.push_back({t[0] == 'S' ? EV_SHOT : EV_TEXT, {}, 0, t.substr(5)});
    return true;
  }
  std::string base = t;
  long count = 1;
  size_t star = t.rfind('*');
  if (star != std::string::npos && star > 0 && star + 1 < t.size() && t.back() != '"') {
    if (!parse_count(t.substr(star + 1), &count)) return bad();
    base = t.substr(0, star);
  }
  std::vector<uint16_t> keys;
  if (!token_keys(base, &keys)) return bad();
  if (count > 0 && !keys.empty()) part->events.push_back({EV_KEY, keys, count, ""});
  part->keys_before = true;
  return true;
}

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
  sigemptyset(&quit_signals);
  sigaddset(&quit_signals, SIGINT);
  sigaddset(&quit_signals, SIGTERM);
  sigprocmask(SIG_BLOCK, &quit_signals, &old_mask);
  wait_result result = WAIT_QUIT;
  if (!quit_requested) {
    sigset_t during = old_mask;
    sigdelset(&during, SIGINT);
    sigdelset(&during, SIGTERM);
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

// ---- recording -----------------------------------------------------------------------------

std::string key_token(uint16_t code) {
  for (int i = 0; i < KEY_NUMBER_ROWS; i++) {
    const key_number_row &k = KEY_NUMBERS[i];
    if (std::strlen(k.name) > 1 && code == key_code_of(k.number, k.ch)) return k.name;
  }
  uint8_t c = static_cast<uint8_t>(code & 0xFF);
  if (c > 0x20 && c < 0x7F && c != '#' && c != '"' && key_code_of_char(c) == code)
    return std::string(1, static_cast<char>(c));
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04X", code);
  return buf;
}

bool record_keys_to(const char *path) {
  if (record_file) std::fclose(record_file);
  record_file = std::fopen(path, "w");
  if (!record_file) return false;
  int64_t now = freeze_clock(); // a replay must see the same clock throughout
  std::fprintf(record_file, "CLOCK=%lld\n", static_cast<long long>(now));
  std::fflush(record_file);
  return true;
}

void record_key(uint16_t code) {
  if (!record_file) return;
  std::string t = key_token(code);
  std::fprintf(record_file, "%s\n", t.c_str());
  std::fflush(record_file); // complete even if the run is killed
}

void stop_recording() {
  if (record_file) std::fclose(record_file);
  record_file = nullptr;
}
