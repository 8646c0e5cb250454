// Key scripts as text: the tokens, and the keys and other events each stands for. Nothing here
// keeps any state but the folder of --shots; the stream loads what the parser makes
// (key_script_stream.cpp).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "key_script.h"
#include "keymap.h"
#include "platform/platform.h"

static std::string shots_folder; // --shots=DIR: SHOT= and TEXT= may write below it too

void set_shots_folder(const std::string &dir) { shots_folder = dir; }

// The parts of a path between its slashes, less the empty ones and ".".
static std::vector<std::string> path_parts(const std::string &path) {
  std::vector<std::string> parts;
  for (size_t at = 0; at <= path.size();) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(at, slash - at);
    if (!part.empty() && part != ".") parts.push_back(part);
    at = slash + 1;
  }
  return parts;
}

static bool climbs(const std::vector<std::string> &parts, size_t from) {
  for (size_t i = from; i < parts.size(); i++)
    if (parts[i] == "..") return true;
  return false;
}

// A script shared by someone else names the files SHOT= and TEXT= write: they lie below the
// current folder or the one --shots gives, and are pictures or text by their names, so that
// no script can write a file of the player's that matters (a shell's start-up file, a log).
// "" when the name may be written, else why not.
static std::string output_name_fault(const std::string &name, const char *ext, const char *what) {
  size_t n = std::strlen(ext);
  if (name.size() < n || name.compare(name.size() - n, n, ext) != 0)
    return std::string(what) + "'s name ends in " + ext;
  std::vector<std::string> parts = path_parts(name);
  if (name[0] != '/' && !climbs(parts, 0)) return "";
  if (!shots_folder.empty()) {
    std::vector<std::string> folder = path_parts(shots_folder);
    bool same_root = (name[0] == '/') == (shots_folder[0] == '/');
    if (same_root && parts.size() > folder.size() &&
        std::equal(folder.begin(), folder.end(), parts.begin()) && !climbs(parts, folder.size()))
      return "";
  }
  return "not below the current folder (a relative name without ..)" +
         (shots_folder.empty() ? std::string() : " nor below --shots=" + shots_folder);
}

static bool named_key(const std::string &t, uint16_t *code) {
  if (t.size() == 1) {
    uint8_t c = static_cast<uint8_t>(t[0]);
    if (c < 0x21 || c > 0x7E) return false;
    *code = key_code_of_char(c);
    return true;
  }
  // the names of more than one character, and their codes, once: a long script asks often
  static const std::vector<std::pair<std::string, uint16_t>> names = [] {
    std::vector<std::pair<std::string, uint16_t>> n;
    for (int i = 0; i < KEY_NUMBER_ROWS; i++)
      if (std::strlen(KEY_NUMBERS[i].name) > 1)
        n.emplace_back(KEY_NUMBERS[i].name, key_code_of(KEY_NUMBERS[i].number, KEY_NUMBERS[i].ch));
    return n;
  }();
  for (const auto &[name, named] : names)
    if (t == name) {
      *code = named;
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

std::string bad_token(const std::string &t) {
  const size_t SHOWN = 80;
  return "error : " + (t.size() > SHOWN ? t.substr(0, SHOWN) + "..." : t);
}

static bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool token_splitter::feed(const char *piece, size_t n, std::vector<std::string> *out, std::string *err) {
  size_t i = 0;
  while (i < n) {
    if (in_comment) {
      const char *end = static_cast<const char *>(std::memchr(piece + i, '\n', n - i));
      if (!end) return true;
      i = size_t(end - piece) + 1;
      in_comment = false;
      continue;
    }
    if (!in_token) {
      char c = piece[i++];
      if (blank(c)) continue;
      if (c == '#') {
        in_comment = true;
        continue;
      }
      in_token = true;
      in_quote = c == '"';
      token.assign(1, c);
      continue;
    }
    // a run of the token: to the quote that closes its text, else to a blank
    size_t j = i;
    if (in_quote) {
      while (j < n && piece[j] != '"') j++;
      if (j < n) {
        in_quote = false;
        j++;
      }
    } else {
      while (j < n && !blank(piece[j])) j++;
    }
    token.append(piece + i, j - i);
    if (token.size() > MAX_TOKEN) {
      if (err) *err = bad_token(token) + " (a token over " + std::to_string(MAX_TOKEN) + " bytes)";
      return false;
    }
    i = j;
    if (!in_quote && i < n && blank(piece[i])) {
      out->push_back(token);
      in_token = false;
      i++;
    }
  }
  return true;
}

bool token_splitter::finish(std::vector<std::string> *out, std::string *err) {
  if (!in_token) return true;
  in_token = false;
  if (in_quote) {
    if (err) *err = bad_token(token.substr(0, token.find('\n')));
    return false;
  }
  out->push_back(token);
  return true;
}

bool split_tokens(const std::string &text, std::vector<std::string> *out, std::string *err) {
  token_splitter s;
  return s.feed(text.data(), text.size(), out, err) && s.finish(out, err);
}

bool take_token(const std::string &t, script_part *part, std::string *err) {
  auto bad = [&]() {
    if (err) *err = bad_token(t);
    return false;
  };
  if (t.rfind("CLOCK=", 0) == 0) {
    if (part->keys_before || !parse_clock(t.substr(6), &part->clock))
      return bad(); // the clock is read before the first key
    part->clock_given = true;
    return true;
  }
  if (t == "KEYS") { // the keys' screen, as h or H in the window
    part->events.push_back({EV_KEY_HELP, {}, 0, ""});
    return true;
  }
  if (t.rfind("SHOT=", 0) == 0 || t.rfind("TEXT=", 0) == 0) {
    if (t.size() == 5) return bad();
    bool shot = t[0] == 'S';
    std::string name = t.substr(5);
    std::string fault = output_name_fault(name, shot ? ".png" : ".txt", shot ? "a picture" : "a text dump");
    if (!fault.empty()) {
      if (err) *err = bad_token(t) + ": " + fault;
      return false;
    }
    if (!part->check_only) part->events.push_back({shot ? EV_SHOT : EV_TEXT, {}, 0, name});
    return true;
  }
  std::string base = t;
  long count = 1;
  size_t star = t.rfind('*');
  if (star != std::string::npos && star > 0 && star + 1 < t.size() && t.back() != '"') {
    if (!parse_count(t.substr(star + 1), &count)) return bad();
    base = t.substr(0, star);
  }
  static std::vector<uint16_t> checked; // a check makes no events: the keys go nowhere
  std::vector<uint16_t> keys;
  std::vector<uint16_t> &into = part->check_only ? checked : keys;
  into.clear();
  if (!token_keys(base, &into)) return bad();
  if (count > 0 && !keys.empty()) part->events.push_back({EV_KEY, std::move(keys), count, ""});
  part->keys_before = true;
  return true;
}
