// Key scripts: the keys of a run written as text, read instead of the window's keys; and
// --record, which writes the keys actually read as such a script.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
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
      *code = static_cast<uint16_t>(KEY_NUMBERS[i].number << 8 | KEY_NUMBERS[i].ch);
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
// a quoted text (blanks included) one token together with a *N right after it.
static bool split_tokens(const std::string &text, std::vector<std::string> *out, std::string *err) {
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
        if (err) *err = "error : " + text.substr(start, text.find('\n', start) - start);
        return false;
      }
      i = close + 1;
    }
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) i++;
    out->push_back(text.substr(start, i - start));
  }
  return true;
}

bool load_key_script(const std::string &text, std::string *err) {
  std::vector<std::string> tokens;
  if (!split_tokens(text, &tokens, err)) return false;
  std::vector<script_event> add;
  bool keys_before = any_key_loaded;
  int64_t clock_value = 0;
  bool clock_given = false;
  for (const std::string &t : tokens) {
    auto bad = [&]() {
      if (err) *err = "error : " + t;
      return false;
    };
    if (t.rfind("CLOCK=", 0) == 0) {
      if (keys_before || !parse_clock(t.substr(6), &clock_value))
        return bad(); // the clock is read before the first key
      clock_given = true;
      continue;
    }
    if (t.rfind("SHOT=", 0) == 0 || t.rfind("TEXT=", 0) == 0) {
      if (t.size() == 5) return bad();
      add.push_back({t[0] == 'S' ? EV_SHOT : EV_TEXT, {}, 0, t.substr(5)});
      continue;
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
    if (count > 0 && !keys.empty()) add.push_back({EV_KEY, keys, count, ""});
    keys_before = true;
  }
  events.insert(events.end(), add.begin(), add.end());
  any_key_loaded = keys_before;
  key_script_active = true;
  if (clock_given) set_clock(clock_value);
  return true;
}

bool load_key_script_file(const char *path, std::string *err) {
  std::stringstream ss;
  if (std::strcmp(path, "-") == 0) {
    ss << std::cin.rdbuf();
  } else {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      if (err) *err = std::string("error : can't open ") + path;
      return false;
    }
    ss << in.rdbuf();
  }
  return load_key_script(ss.str(), err);
}

// SHOT= and TEXT= waiting before the next key are done; then the key, or ESC when none is left.
uint16_t script_next_key() {
  while (next_event < events.size() && events[next_event].kind != EV_KEY) {
    const script_event &e = events[next_event++];
    bool ok = e.kind == EV_SHOT ? write_screenshot(e.path.c_str()) : write_text_dump(e.path.c_str());
    if (!ok) std::fprintf(stderr, "error : can't write %s\n", e.path.c_str());
  }
  if (next_event >= events.size()) return KEY_ESC;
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
    if (std::strlen(k.name) > 1 && code == (k.number << 8 | k.ch)) return k.name;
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
