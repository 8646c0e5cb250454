// The link of a game: what makes it (the day, or the clock and the words), its keys and the
// result it claims, packed into bytes, the keys' runs as counts, and written in the URL-safe
// base64 alphabet. It holds keys only: no file, no path, no command.
#include "game/game.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t LINK_VERSION = 1;
constexpr uint8_t KIND_DAILY = 0, KIND_CLOCK = 1;
constexpr size_t MAX_PAYLOAD = 65536;   // characters of a link's packed part
constexpr uint64_t MAX_KEYS = 1u << 20; // keys of one game, far above any game's
constexpr size_t MAX_WORDS = 32;        // words of a link
constexpr size_t MAX_WORD = 31;         // the game's own bound of an option it holds
constexpr size_t MAX_CODES_WORD = 1024; // --codes= of a pool of many stocks
const char PAGE_WORD[] = "?replay=";    // the page's address of a link: ADDRESS?replay=PACKED
const char OWN_FORM[] = "travekon:";    // the form without a page

const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

void put_varint(std::string &out, uint64_t v) {
  while (v >= 0x80) {
    out += char(uint8_t(v | 0x80));
    v >>= 7;
  }
  out += char(uint8_t(v));
}

uint64_t zigzag(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
int64_t unzigzag(uint64_t v) { return int64_t(v >> 1) ^ -int64_t(v & 1); }

// Reads the packed bytes in order; any read past the end, or a number past 64 bits, marks the
// whole reading bad.
struct reader {
  const std::string &bytes;
  size_t at = 0;
  bool bad = false;

  uint64_t varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at >= bytes.size()) break;
      uint8_t b = uint8_t(bytes[at++]);
      if (shift == 63 && b > 1) break;
      v |= uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    bad = true;
    return 0;
  }
  uint8_t byte() {
    if (at >= bytes.size()) {
      bad = true;
      return 0;
    }
    return uint8_t(bytes[at++]);
  }
};

std::string base64url(const std::string &bytes) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : bytes) {
    acc = (acc << 8) | uint8_t(c);
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += ALPHABET[(acc >> bits) & 63];
    }
  }
  if (bits > 0) out += ALPHABET[(acc << (6 - bits)) & 63];
  return out;
}

bool from_base64url(const std::string &text, std::string *bytes) {
  bytes->clear();
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    const char *p = c ? strchr(ALPHABET, c) : nullptr;
    if (!p) return false;
    acc = (acc << 6) | uint32_t(p - ALPHABET);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      *bytes += char(uint8_t(acc >> bits));
    }
  }
  // what is left over is the padding of the last character: written as zeros
  return (acc & ((1u << bits) - 1)) == 0;
}

bool in(char c, const char *set) { return c != '\0' && strchr(set, c) != nullptr; }

} // namespace

bool link_word(const std::string &w) {
  if (w == "--sample") return true;
  if (w.rfind("--codes=", 0) == 0) {
    std::string v = w.substr(8);
    if (w.size() > MAX_CODES_WORD) return false;
    if (v == "all") return true;
    return !v.empty() && v.find_first_not_of("0123456789,") == std::string::npos;
  }
  // one of the game's options: a letter it knows and a number or a list
  if (w.size() > MAX_WORD || w.size() < 2 || (w[0] != '-' && w[0] != '/') ||
      !in(w[1], "ADGKLMNPRSTWadgklmnprstw"))
    return false;
  return w.find_first_not_of("0123456789,+-", 2) == std::string::npos;
}

std::string pack_game(const shared_game &g) {
  std::string b;
  b += char(LINK_VERSION);
  b += char(g.daily ? KIND_DAILY : KIND_CLOCK);
  if (g.daily) {
    put_varint(b, uint64_t(g.day));
  } else {
    put_varint(b, uint64_t(g.clock));
    put_varint(b, g.words.size());
    for (const std::string &w : g.words) {
      put_varint(b, w.size());
      b += w;
    }
  }
  put_varint(b, zigzag(g.claim.total));
  put_varint(b, zigzag(g.claim.buy_hold));
  put_varint(b, uint64_t(g.claim.bars));
  put_varint(b, uint64_t(g.claim.trades));
  // the keys as runs: a game is mostly the same key again and again
  std::string runs;
  size_t run_count = 0;
  for (size_t i = 0; i < g.keys.size();) {
    size_t j = i;
    while (j < g.keys.size() && g.keys[j] == g.keys[i]) j++;
    put_varint(runs, g.keys[i]);
    put_varint(runs, j - i);
    run_count++;
    i = j;
  }
  put_varint(b, run_count);
  return base64url(b + runs);
}

bool unpack_game(const std::string &packed, shared_game *g, std::string *why) {
  *g = shared_game{};
  std::string b;
  if (packed.empty() || packed.size() > MAX_PAYLOAD || !from_base64url(packed, &b)) {
    *why = "it is not a link of the game (its packed part is cut or holds other characters)";
    return false;
  }
  reader r{b};
  uint8_t version = r.byte();
  if (!r.bad && version != LINK_VERSION) {
    *why = "it is a link of another version of the game (" + std::to_string(version) + ")";
    return false;
  }
  uint8_t kind = r.byte();
  bool words_ok = true;
  if (kind == KIND_DAILY) {
    g->daily = true;
    uint64_t day = r.varint();
    if (day > uint64_t(last_day())) // no day of the calendar: nothing to work a clock out of
      r.bad = true;
    else
      g->day = int64_t(day), g->clock = daily_clock(g->day);
  } else if (kind == KIND_CLOCK) {
    uint64_t clock = r.varint();
    g->clock = int64_t(clock);
    words_ok = clock <= uint64_t(INT64_MAX);
    uint64_t n = r.varint();
    if (n > MAX_WORDS) words_ok = false;
    for (uint64_t i = 0; words_ok && !r.bad && i < n; i++) {
      uint64_t len = r.varint();
      if (r.bad || len > MAX_CODES_WORD || len > b.size() - r.at) {
        words_ok = false;
        break;
      }
      std::string w = b.substr(r.at, size_t(len));
      r.at += size_t(len);
      words_ok = link_word(w);
      g->words.push_back(w);
    }
  } else {
    r.bad = true;
  }
  g->claim.total = unzigzag(r.varint());
  g->claim.buy_hold = unzigzag(r.varint());
  uint64_t bars = r.varint(), trades = r.varint();
  g->claim.bars = bars <= uint64_t(MAXDATA) ? int32_t(bars) : -1;
  g->claim.trades = trades <= uint64_t(2 * MAXTRADE) ? int32_t(trades) : -1;
  uint64_t runs = r.varint();
  for (uint64_t i = 0; i < runs && !r.bad; i++) {
    uint64_t key = r.varint(), count = r.varint();
    if (key > 0xFFFF || count == 0 || count > MAX_KEYS - g->keys.size()) {
      r.bad = true;
      break;
    }
    g->keys.insert(g->keys.end(), size_t(count), uint16_t(key));
  }
  if (r.bad || r.at != b.size() || g->claim.bars < 0 || g->claim.trades < 0) {
    *why = "the link is damaged (its packed part does not read as a game)";
    return false;
  }
  if (!words_ok) {
    *why = "the link holds a word a link may not carry";
    return false;
  }
  return true;
}

std::string page_address(std::string *warning) {
  const char *page = getenv("TRAVEKON_PAGE");
  warning->clear();
  if (!page || !*page) return "";
  std::string p = page;
  bool web = p.rfind("https://", 0) == 0 || p.rfind("http://", 0) == 0;
  bool plain = p.find_first_not_of(
                   "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/%@!$'()*+,;=") ==
               std::string::npos;
  if (web && plain) return p;
  *warning =
      "warning : TRAVEKON_PAGE takes the page's address (http:// or https://, without ? or #): the link is "
      "in the travekon: form\n";
  return "";
}

std::string link_text(const std::string &page, const std::string &packed) {
  return page.empty() ? OWN_FORM + packed : page + PAGE_WORD + packed;
}

bool packed_of_link(const std::string &link, std::string *packed) {
  if (link.rfind(OWN_FORM, 0) == 0) {
    *packed = link.substr(strlen(OWN_FORM));
    return true;
  }
  if (link.rfind("https://", 0) != 0 && link.rfind("http://", 0) != 0) return false;
  std::string rest = link.substr(0, link.find('#'));
  size_t q = rest.find('?');
  if (q == std::string::npos) return false;
  rest = rest.substr(q + 1);
  for (size_t at = 0; at <= rest.size();) {
    size_t end = rest.find('&', at);
    if (end == std::string::npos) end = rest.size();
    std::string field = rest.substr(at, end - at);
    if (field.rfind("replay=", 0) == 0) {
      *packed = field.substr(7);
      return true;
    }
    at = end + 1;
  }
  return false;
}
