// The converter reads just enough C++ to find the literals: comments, the header name of an
// #include, identifiers (for the u8/u/U/L/R prefixes), numbers (for 1'000), and string and
// character literals. Only ordinary literals change: u8, u, U and L ones keep their characters,
// as they did under -fexec-charset. A raw string that needs bytes is cut into raw pieces and
// escaped pieces; a byte escape followed by a hex digit ends its literal ("\x82\xA0" "1"), as
// the digit would otherwise join the escape (in a character literal the digit is escaped too).
#include "sjis_literals.h"

#include <cstdint>
#include <vector>

#include "platform/sjis_table.h"

namespace {

struct reader {
  const std::string &s;
  size_t i = 0;
  std::string *out;
  std::string *error;
  std::vector<uint16_t> *codes; // where the double-byte codes of the texts go, when it is given

  bool at_end(size_t k = 0) const { return i + k >= s.size(); }
  char peek(size_t k = 0) const { return at_end(k) ? '\0' : s[i + k]; }
  void copy(size_t n) {
    out->append(s, i, n);
    i += n;
  }
  bool fail(size_t at, const char *what) {
    int line = 1, col = 1;
    for (size_t k = 0; k < at && k < s.size(); k++) {
      if (s[k] == '\n') {
        line++;
        col = 1;
      } else {
        col++;
      }
    }
    *error = std::to_string(line) + ":" + std::to_string(col) + ": " + what;
    return false;
  }
};

bool is_ident(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         u >= 0x80;
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// a backslash-newline (either line end) at s[i]: its length, else 0
size_t splice_at(const std::string &s, size_t i) {
  if (i >= s.size() || s[i] != '\\') return 0;
  if (i + 1 < s.size() && s[i + 1] == '\n') return 2;
  if (i + 2 < s.size() && s[i + 1] == '\r' && s[i + 2] == '\n') return 3;
  return 0;
}

// one UTF-8 character at s[i]: its length (and the character), else 0
size_t utf8_at(const std::string &s, size_t i, uint32_t *cp) {
  size_t len = utf8_length(static_cast<uint8_t>(s[i]));
  int32_t c = len && i + len <= s.size() ? utf8_char(s.data() + i, len) : -1;
  if (c < 0) return 0;
  *cp = static_cast<uint32_t>(c);
  return len;
}

// a \u or \U escape at s[i]: its length (and the character), else 0
size_t ucn_at(const std::string &s, size_t i, uint32_t *cp) {
  if (i + 1 >= s.size() || s[i] != '\\' || (s[i + 1] != 'u' && s[i + 1] != 'U')) return 0;
  size_t digits = s[i + 1] == 'u' ? 4 : 8;
  if (i + 2 + digits > s.size()) return 0;
  uint32_t c = 0;
  for (size_t k = 0; k < digits; k++) {
    char h = s[i + 2 + k];
    if (!is_hex(h)) return 0;
    c = c << 4 | static_cast<uint32_t>(is_digit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
  }
  *cp = c;
  return 2 + digits;
}

void append_escape(std::string *out, unsigned byte) {
  const char *hex = "0123456789ABCDEF";
  *out += "\\x";
  *out += hex[byte >> 4 & 0xF];
  *out += hex[byte & 0xF];
}

// the Shift-JIS bytes of one character as escapes; false if it has none
bool append_escapes(const reader &r, std::string *out, uint32_t cp) {
  int code = sjis_code_of(cp);
  if (code < 0) return false;
  if (code == SJIS_DROPPED) return true;
  if (r.codes && code > 0xFF) r.codes->push_back(static_cast<uint16_t>(code));
  if (code > 0xFF) append_escape(out, static_cast<unsigned>(code) >> 8);
  append_escape(out, static_cast<unsigned>(code) & 0xFF);
  return true;
}

// past any backslash-newlines at s[k]
size_t skip_splices(const std::string &s, size_t k) {
  while (size_t sp = splice_at(s, k)) k += sp;
  return k;
}

// where the ordinary literal opened at s[i] (a quote) ends, after its closing quote; 0 if the
// line ends first (then it is no literal: an apostrophe in #error text, say)
size_t literal_end(const std::string &s, size_t i) {
  char quote = s[i];
  for (size_t k = skip_splices(s, i + 1); k < s.size(); k = skip_splices(s, k + 1)) {
    if (s[k] == quote) return k + 1;
    if (s[k] == '\n') return 0;
    if (s[k] == '\\') k = skip_splices(s, k + 1); // the escaped character
  }
  return 0;
}

// the body of an ordinary literal, s[begin, end) without its quotes, converted into out
bool convert_body(reader &r, size_t begin, size_t end, char quote) {
  const std::string &s = r.s;
  bool after_escape = false; // the last thing written is one of our byte escapes
  bool changed = false;
  std::string body;
  for (size_t k = begin; k < end;) {
    uint8_t b = static_cast<uint8_t>(s[k]);
    uint32_t cp = 0;
    size_t n = 0;
    if (size_t sp = splice_at(s, k)) {
      body.append(s, k, sp);
      k += sp;
    } else if ((n = ucn_at(s, k, &cp)) && cp >= 0x80) {
      if (!append_escapes(r, &body, cp)) return r.fail(k, "a character Shift-JIS has not");
      changed = after_escape = true;
      k += n;
    } else if (b == '\\') { // an escape of the source's own (its digits follow as they are)
      size_t e = skip_splices(s, k + 1);
      if (e < end && static_cast<uint8_t>(s[e]) >= 0x80)
        return r.fail(k, "a backslash before a character above ASCII");
      body.append(s, k, e + 1 - k);
      after_escape = false;
      k = e + 1;
    } else if (b >= 0x80) {
      if (!(n = utf8_at(s, k, &cp))) return r.fail(k, "bytes that are no UTF-8 in a literal");
      if (!append_escapes(r, &body, cp)) return r.fail(k, "a character Shift-JIS has not");
      changed = after_escape = true;
      k += n;
    } else {
      if (after_escape && is_hex(s[k])) {
        if (quote == '"') {
          body += "\" \"";
        } else {
          append_escape(&body, b);
          k++;
          continue;
        }
      }
      body += s[k];
      after_escape = false;
      k++;
    }
  }
  if (changed)
    *r.out += body;
  else
    r.out->append(s, begin, end - begin);
  return true;
}

// an ordinary literal at r.i (a quote)
bool ordinary_literal(reader &r) {
  size_t end = literal_end(r.s, r.i);
  if (end == 0) {
    r.copy(1);
    return true;
  }
  char quote = r.s[r.i];
  *r.out += quote;
  if (!convert_body(r, r.i + 1, end - 1, quote)) return false;
  *r.out += quote;
  r.i = end;
  return true;
}

// a raw string at r.i (its quote; the R is written); convert: an ordinary R one
bool raw_string(reader &r, bool convert) {
  const std::string &s = r.s;
  size_t open = s.find('(', r.i);
  std::string delim = open == std::string::npos ? "" : s.substr(r.i + 1, open - r.i - 1);
  bool sound = open != std::string::npos && delim.size() <= 16;
  for (char d : delim) sound = sound && d > ' ' && d < 0x7F && d != ')' && d != '\\' && d != '"';
  if (!sound) { // no raw string after all
    r.copy(1);
    return true;
  }
  size_t close = s.find(")" + delim + "\"", open + 1);
  if (close == std::string::npos) return r.fail(r.i, "a raw string without its end");
  size_t end = close + delim.size() + 2;
  bool high = false;
  for (size_t k = open + 1; k < close; k++) high = high || static_cast<uint8_t>(s[k]) >= 0x80;
  if (!convert || !high) {
    r.copy(end - r.i);
    return true;
  }
  // raw pieces of the plain text, escaped pieces of the characters above ASCII
  r.out->pop_back(); // the R: each piece writes its own opening
  const std::string raw_open = "R\"" + delim + "(", raw_close = ")" + delim + "\"";
  bool first = true;
  for (size_t k = open + 1; k < close;) {
    size_t from = k;
    bool plain = static_cast<uint8_t>(s[k]) < 0x80;
    if (!first) *r.out += ' ';
    first = false;
    if (plain) {
      while (k < close && static_cast<uint8_t>(s[k]) < 0x80) k++;
      *r.out += raw_open + s.substr(from, k - from) + raw_close;
      continue;
    }
    *r.out += '"';
    while (k < close && static_cast<uint8_t>(s[k]) >= 0x80) {
      uint32_t cp = 0;
      size_t n = utf8_at(s, k, &cp);
      if (!n) return r.fail(k, "bytes that are no UTF-8 in a literal");
      if (!append_escapes(r, r.out, cp)) return r.fail(k, "a character Shift-JIS has not");
      k += n;
    }
    *r.out += '"';
  }
  r.i = end;
  return true;
}

// a literal of another encoding, copied as it is
bool foreign_literal(reader &r) {
  size_t end = literal_end(r.s, r.i);
  r.copy(end ? end - r.i : 1);
  return true;
}

bool convert_all(reader &r) {
  const std::string &s = r.s;
  bool line_start = true; // only blanks so far on this line
  while (!r.at_end()) {
    char c = r.peek();
    if (c == '/' && r.peek(1) == '/') { // to the line's end, on over backslash-newlines
      while (!r.at_end() && r.peek() != '\n') r.copy(splice_at(s, r.i) ? splice_at(s, r.i) : 1);
      continue;
    }
    if (c == '/' && r.peek(1) == '*') {
      size_t end = s.find("*/", r.i + 2);
      r.copy(end == std::string::npos ? s.size() - r.i : end + 2 - r.i);
      continue;
    }
    if (c == '\n') {
      r.copy(1);
      line_start = true;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      r.copy(1);
      continue;
    }
    if (c == '#' && line_start) { // #include "name": a header name is no literal
      r.copy(1);
      while (r.peek() == ' ' || r.peek() == '\t') r.copy(1);
      size_t word = r.i;
      while (!r.at_end() && is_ident(r.peek())) r.i++;
      std::string directive = s.substr(word, r.i - word);
      r.i = word;
      r.copy(directive.size());
      if (directive == "include" || directive == "include_next" || directive == "import") {
        while (r.peek() == ' ' || r.peek() == '\t') r.copy(1);
        char close = r.peek() == '"' ? '"' : r.peek() == '<' ? '>' : '\0';
        if (close) {
          size_t end = s.find(close, r.i + 1);
          size_t eol = s.find('\n', r.i);
          if (end != std::string::npos && end < eol) r.copy(end + 1 - r.i);
        }
      }
      line_start = false;
      continue;
    }
    line_start = false;
    if (is_digit(c) || (c == '.' && is_digit(r.peek(1)))) { // a number, 1'000 and 1e+5 included
      r.copy(1);
      while (!r.at_end()) {
        char d = r.peek();
        if ((d == '+' || d == '-') && (s[r.i - 1] | 0x20) != 'e' && (s[r.i - 1] | 0x20) != 'p') break;
        if (d == '\'' && is_ident(r.peek(1)))
          r.copy(2);
        else if (is_ident(d) || d == '.' || d == '+' || d == '-')
          r.copy(1);
        else
          break;
      }
      continue;
    }
    if (is_ident(c)) {
      size_t from = r.i;
      while (!r.at_end() && is_ident(r.peek())) r.i++;
      std::string word = s.substr(from, r.i - from);
      r.i = from;
      r.copy(word.size());
      char q = r.peek();
      if (q != '"' && q != '\'') continue;
      bool raw = q == '"' && (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR");
      bool foreign = word == "u8" || word == "u" || word == "U" || word == "L";
      if (raw && !raw_string(r, word == "R")) return false;
      if (foreign && !foreign_literal(r)) return false;
      if (!raw && !foreign && !ordinary_literal(r)) return false; // "x" after a name
      continue;
    }
    if (c == '"' || c == '\'') {
      if (!ordinary_literal(r)) return false;
      continue;
    }
    r.copy(splice_at(s, r.i) ? splice_at(s, r.i) : 1);
  }
  return true;
}

} // namespace

bool sjis_literals(const std::string &source, std::string *out, std::string *error) {
  out->clear();
  out->reserve(source.size() + source.size() / 8);
  reader r{source, 0, out, error, nullptr};
  return convert_all(r);
}

bool sjis_literal_codes(const std::string &source, std::vector<uint16_t> *codes, std::string *error) {
  std::string out;
  out.reserve(source.size() + source.size() / 8);
  reader r{source, 0, &out, error, codes};
  return convert_all(r);
}
