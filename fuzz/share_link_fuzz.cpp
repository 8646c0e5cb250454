// The link of a game on any text, as --replay= and the page take it: its packed part found in
// either form, then read. A link that reads holds only what a link may (words of the game's
// options, --codes= and --sample; a day of the calendar; keys of 16 bits, not too many), and
// packs again to a link that reads to the same game.
//
// Input: the text of the link as it is typed.
#include "game/game.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstring>
#include <string>

char rdd_name[64] = "RDD.CFG";

namespace {

bool same(const shared_game &a, const shared_game &b) {
  return a.daily == b.daily && a.day == b.day && a.clock == b.clock && a.words == b.words &&
         a.keys == b.keys && a.claim.total == b.claim.total && a.claim.buy_hold == b.claim.buy_hold &&
         a.claim.bars == b.claim.bars && a.claim.trades == b.claim.trades;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string link(reinterpret_cast<const char *>(data), size);
  std::string packed, why;
  if (!packed_of_link(link, &packed)) {
    check(link.rfind("travekon:", 0) != 0, "a travekon: link is always taken");
    return 0;
  }
  check(link.find(packed) != std::string::npos, "the packed part is a part of the link");
  shared_game g;
  if (!unpack_game(packed, &g, &why)) {
    check(!why.empty(), "a link that does not read says why");
    return 0;
  }
  check(packed.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
            std::string::npos,
        "a link that reads is of the URL-safe alphabet");
  for (const std::string &w : g.words) check(link_word(w), "a link holds only the words a link may");
  check(!g.daily || (g.day >= 0 && g.day <= last_day() && g.clock == daily_clock(g.day)),
        "a day's link is of a day of the calendar, at its clock");
  check(g.daily || g.clock >= 0, "a clock is never negative");
  check(g.keys.size() <= (1u << 20), "a link's keys are bounded");
  check(g.claim.bars >= 0 && g.claim.bars <= MAXDATA && g.claim.trades >= 0,
        "the claim's counts are bounded");
  shared_game back;
  check(unpack_game(pack_game(g), &back, &why) && same(g, back), "the game packs again to itself");
  return 0;
}
