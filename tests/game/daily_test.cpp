// The daily game's days, its draw on the sample over thousands of dates, the streak, and the
// link: packed and read back, damaged, and the words and addresses it takes.
#include "game/game.h"
#include "platform/platform.h"
#include "support/fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

// Each row gives a text, whether it parses, and the day number counted from 1970-01-01 as day 0.
// 2000-02-29 is 10957 days to the start of 2000 plus 59, so 11016. The refused rows cover dates
// before day 0, 29 February in 2026 and 2100 (a century year not divisible by 400), months 0 and
// 13, missing padding, other separators, trailing text and full-width digits.
TEST(DailyDays, DatesReadAsTheCalendarHasThem) {
  struct row {
    const char *text;
    bool ok;
    int64_t day;
  } rows[] = {
      {"1970-01-01", true, 0},       {"1970-01-02", true, 1},
      {"2000-02-29", true, 11016},   {"2026-12-21", true, 20808},
      {"9999-12-31", true, 2932896}, {"1900-02-28", false, 0},
      {"2026-02-29", false, 0},      {"2100-02-29", false, 0},
      {"2026-13-01", false, 0},      {"2026-00-10", false, 0},
      {"2026-04-31", false, 0},      {"2026-12-21x", false, 0},
      {"2026-1-21", false, 0},       {"2026/12/21", false, 0},
      {"1969-12-31", false, 0},      {"", false, 0},
      {"２０２６-12-21", false, 0},
  };
  for (const row &r : rows) {
    int64_t day = -1;
    EXPECT_EQ(parse_day(r.text, &day), r.ok) << r.text;
    // A refused text is held only to the return value; what is left in day is not checked.
    if (r.ok) {
      EXPECT_EQ(day, r.day) << r.text;
      EXPECT_EQ(day_text(day), r.text);
    }
  }
  // every day of two centuries and the last one: written and read back to itself, one apart
  int64_t prev = -1;
  // 73000 days from day 0 pass through the leap year 2000 and the common year 2100, so both
  // century rules are crossed. ASSERT stops at the first wrong day instead of reporting every one
  // after it.
  for (int64_t d = 0; d < 73000; d++) {
    int64_t back = -1;
    ASSERT_TRUE(parse_day(day_text(d).c_str(), &back)) << d;
    ASSERT_EQ(back, d) << day_text(d);
    ASSERT_EQ(back, prev + 1);
    prev = back;
  }
  EXPECT_EQ(day_text(last_day()), "9999-12-31");
}

// A daily clock must fall inside its own day and carry the day's seed in its low 16 bits. A day's
// 86400 seconds outnumber the 65536 seeds, so such a second always exists. Day 20808 has seed
// 20808 * 40503 mod 65536 = 59000; its midnight is 1797811200, whose low bits are 27648, so the
// clock is 31352 seconds later, 1797842552.
TEST(DailyDays, TheClockIsASecondOfTheDayWithTheDaysSeed) {
  std::set<int64_t> seeds;
  for (int64_t d : {int64_t(0), int64_t(20808), last_day()}) {
    int64_t c = daily_clock(d);
    EXPECT_EQ(c / 86400, d);
    EXPECT_EQ(c & 0xFFFF, (d * 40503) & 0xFFFF);
  }
  // 40503 is odd, so multiplying by it modulo 65536 maps no two of these consecutive days to one
  // seed. An even factor would make seeds repeat.
  for (int64_t d = 20000; d < 20000 + 65536; d++) seeds.insert(daily_clock(d) & 0xFFFF);
  EXPECT_EQ(seeds.size(), 65536u); // 65,536 days side by side: every seed once
}

// The count runs backwards from the given day and ends at the first gap: {7, 9, 10} on day 10
// gives 2. Without the day itself it is 0, as for {8, 9}; later days such as 11 add nothing, and a
// run reaching day 0 ends there.
TEST(DailyDays, TheStreakCountsTheDaysInARowUpToTheDay) {
  struct row {
    std::set<int64_t> days;
    int64_t day;
    int streak;
  } rows[] = {
      {{}, 10, 0},     {{10}, 10, 1},     {{8, 9, 10}, 10, 3}, {{7, 9, 10}, 10, 2}, {{8, 9, 10, 11}, 10, 3},
      {{8, 9}, 10, 0}, {{0, 1, 2}, 2, 3},
  };
  for (const row &r : rows) EXPECT_EQ(streak_of(r.days, r.day), r.streak) << r.day;
}

// The day's draw as the game makes it on the sample beside the program: the stock of the
// start-up, then the window of the game, both of the day's clock.
class DailyDraw : public ::testing::Test {
protected:
  std::string home, dir;
  // The working directory belongs to the whole process, so it is saved before anything can fail:
  // TearDown runs even when an ASSERT here stops the set-up.
  void SetUp() override {
    home = fs::current_path().string();
    dir = fixture::make_temp_dir("daily-draw");
    std::string sample = fs::path(fixture::game_bin()).parent_path().string() + "/sample";
    std::vector<std::string> paths;
    std::string list = fixture::read_bytes(sample + "/RDD.CFG");
    // Splits the list at blanks and line ends and puts the sample's folder before each name, since
    // the test runs in another directory. In "A\r\nB" the empty piece between \r and \n has end ==
    // at and is skipped; a last name without a line end stops at the list's size.
    for (size_t at = 0; at < list.size();) {
      size_t end = list.find_first_of(" \t\r\n", at);
      if (end == std::string::npos) end = list.size();
      if (end > at) paths.push_back(sample + "/" + list.substr(at, end - at));
      at = end + 1;
    }
    ASSERT_FALSE(paths.empty());
    fixture::write_rdd_cfg(dir, paths);
    fs::current_path(dir);
    snprintf(rdd_name, sizeof rdd_name, "RDD.CFG");
    reset_settings();
    alloc_chart_area();
  }
  void TearDown() override {
    free_chart_area();
    fs::current_path(home);
  }
};

// Each date repeats the same order: set the clock, choose the stock, seed from the clock's low 16
// bits, draw the window. The stock comes first because window_start needs its bar_count, and
// seeding after it keeps the window's draw independent of any numbers drawn before.
TEST_F(DailyDraw, EveryStockComesUpAboutEquallyOftenOverThousandsOfDates) {
  const int64_t FIRST = 20454; // 2026-01-01
  const int DATES = 3000;
  std::map<int32_t, int> times;
  std::map<int32_t, std::set<int16_t>> starts;
  int same_as_day_before = 0;
  std::pair<int32_t, int16_t> before{0, 0};
  for (int64_t d = FIRST; d < FIRST + DATES; d++) {
    set_clock(daily_clock(d));
    choose_stock();
    seed_random(uint32_t(clock_seconds() & 0xFFFF));
    int16_t start = window_start(bar_count, bar_width, random_number());
    times[stock_code]++;
    starts[stock_code].insert(start);
    std::pair<int32_t, int16_t> game{stock_code, start};
    same_as_day_before += game == before;
    before = game;
  }
  ASSERT_EQ(times.size(), 6u); // the game's own six
  // 3000 dates over six stocks make 500 each, so a count must lie strictly between 425 and 575.
  for (const auto &[code, n] : times) {
    EXPECT_GT(n, DATES / 6 * 85 / 100) << code;
    EXPECT_LT(n, DATES / 6 * 115 / 100) << code;
    EXPECT_GT(starts[code].size(), 100u) << code; // many start days of each stock
  }
  EXPECT_LT(same_as_day_before, DATES / 100); // another date, another game
  // the same date, the same game
  set_clock(daily_clock(20808));
  // The clock is set once for both choices, so the second must not depend on anything the first
  // left behind.
  choose_stock();
  int32_t first = stock_code;
  choose_stock();
  EXPECT_EQ(stock_code, first);
}

// A daily game takes its clock from its day and has no words; a free game has a clock of its own
// and the words that set it up.
shared_game sample_game(bool daily) {
  shared_game g;
  g.daily = daily;
  g.day = 20808;
  g.clock = daily ? daily_clock(g.day) : 1766312345;
  if (!daily) g.words = {"-W", "-G5", "-A5,25,75", "--codes=5401,5403", "--sample"};
  g.keys = {KEY_SPACE, KEY_SPACE, KEY_SPACE, KEY_k, KEY_RETURN, KEY_SPACE, KEY_u, KEY_ESC};
  g.claim = {-22402, 469084, 62, 2};
  return g;
}

void expect_same(const shared_game &a, const shared_game &b) {
  EXPECT_EQ(a.daily, b.daily);
  EXPECT_EQ(a.clock, b.clock);
  // sample_game fills in the day for a free game too, but there it is no part of what must survive
  // the link.
  if (a.daily) {
    EXPECT_EQ(a.day, b.day);
  }
  EXPECT_EQ(a.words, b.words);
  EXPECT_EQ(a.keys, b.keys);
  EXPECT_EQ(a.claim.total, b.claim.total);
  EXPECT_EQ(a.claim.buy_hold, b.claim.buy_hold);
  EXPECT_EQ(a.claim.bars, b.claim.bars);
  EXPECT_EQ(a.claim.trades, b.claim.trades);
}

// Besides the two ordinary games, one has the extreme claim values, the largest key code and a
// long run, and one has no keys at all.
TEST(ShareLink, PacksAndReadsBackEveryKindOfGame) {
  shared_game many = sample_game(false);
  many.keys.assign(5000, KEY_SPACE); // a long game of one key packs into a few bytes
  many.keys.push_back(0xFFFF);
  many.claim = {INT64_MIN, INT64_MAX, MAXDATA, 0};
  shared_game none = sample_game(true);
  none.keys.clear();
  for (const shared_game &g : {sample_game(true), sample_game(false), many, none}) {
    std::string packed = pack_game(g), why;
    // These characters can stand in a link's query without escaping; "=" padding would fail here.
    EXPECT_EQ(packed.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    shared_game back;
    ASSERT_TRUE(unpack_game(packed, &back, &why)) << why;
    expect_same(g, back);
  }
  // Only the keys differ from the long game, so the size difference is the cost of writing 5000
  // rather than 1: at most three characters.
  shared_game few = many;
  few.keys = {KEY_SPACE, 0xFFFF};
  EXPECT_LE(pack_game(many).size(), pack_game(few).size() + 3); // a run of keys is its count
}

TEST(ShareLink, ADamagedOrForeignLinkIsNotRead) {
  std::string good = pack_game(sample_game(false));
  // pack_game does not refuse a word that links may not carry, so the refusal has to come from
  // unpack_game.
  std::string bad_word = pack_game([] {
    shared_game g = sample_game(false);
    g.words = {"#vi"};
    return g;
  }());
  shared_game far = sample_game(true);
  far.day = last_day() + 1; // past the calendar: no clock can be worked out of it
  std::string far_day = pack_game(far);
  struct row {
    std::string packed, why;
  } rows[] = {
      {"", "not a link"},
      {good.substr(0, good.size() - 3), ""},
      {good + "AA", "damaged"},
      {good.substr(0, 5) + "*" + good.substr(6), "not a link"},
      {"Ag" + good.substr(2), "another version"},
      {bad_word, "may not carry"},
      {far_day, "damaged"},
  };
  for (const row &r : rows) {
    shared_game g;
    std::string why;
    EXPECT_FALSE(unpack_game(r.packed, &g, &why)) << r.packed;
    // Only a part of the message is compared, so its wording may change around that part.
    EXPECT_NE(why.find(r.why), std::string::npos) << r.packed << ": " << why;
  }
}

// Options pass with "-" or "/", in either case, when their arguments are numbers; words naming
// files, paths or keys do not. The refused -A list has 37 characters and the accepted nine codes
// 52, so one length limit for all words could not give both results.
TEST(ShareLink, CarriesOnlyTheWordsThatMakeTheGame) {
  struct row {
    const char *word;
    bool ok;
  } rows[] = {
      {"-W", true},
      {"/w", true},
      {"-G5", true},
      {"-A5,25,75", true},
      {"-L-100", true},
      {"-P", true},
      {"--codes=all", true},
      {"--codes=5401,7203", true},
      {"--sample", true},
      {"-X", false},
      {"-Gfile", false},
      {"#vi", false},
      {"$/tmp/", false},
      {"--keys=a", false},
      {"--codes=../a", false},
      {"--record=x", false},
      {"-A1,2,3,4,5,6,7,8,9,10,11,12,13,14,15", false},
      {"--codes=1301,1332,1333,1605,1721,1801,1802,1803,1808", true},
      {"?", false},
      {"", false},
  };
  for (const row &r : rows) EXPECT_EQ(link_word(r.word), r.ok) << r.word;
}

// The packed part follows "travekon:" or is the value of a web link's replay parameter, ending at
// "#". The parameter's name must match whole, so "replays" fails, and neither a file link nor the
// bare packed text is taken.
TEST(ShareLink, TheLinkOfThePageOrOfTheGameAndItsPackedPart) {
  struct row {
    const char *link;
    bool ok;
    const char *packed;
  } rows[] = {
      {"travekon:AQAB", true, "AQAB"},
      {"https://example.org/travekon/?replay=AQAB", true, "AQAB"},
      {"http://127.0.0.1:8398/?lang=en&replay=AQAB#end", true, "AQAB"},
      {"https://example.org/?replays=AQAB", false, ""},
      {"https://example.org/", false, ""},
      {"file:///etc/passwd?replay=AQAB", false, ""},
      {"AQAB", false, ""},
  };
  for (const row &r : rows) {
    std::string packed;
    EXPECT_EQ(packed_of_link(r.link, &packed), r.ok) << r.link;
    if (r.ok) {
      EXPECT_EQ(packed, r.packed) << r.link;
    }
  }
  // Unset and empty both mean no page and pass silently. Any other value that is not a plain http
  // or https address, or that already has a query or fragment, gives an empty page and a warning.
  struct page_row {
    const char *env; // null: unset
    const char *page;
    bool warned;
  } pages[] = {
      {nullptr, "", false},
      {"", "", false},
      {"https://example.org/travekon/", "https://example.org/travekon/", false},
      {"http://127.0.0.1:8398/", "http://127.0.0.1:8398/", false},
      {"https://example.org/?x=1", "", true},
      {"https://example.org/#a", "", true},
      {"https://exa mple.org/", "", true},
      {"javascript:alert(1)", "", true},
      {"/home/me/page.html", "", true},
  };
  for (const page_row &p : pages) {
    if (p.env)
      setenv("TRAVEKON_PAGE", p.env, 1);
    else
      unsetenv("TRAVEKON_PAGE");
    std::string warning;
    std::string page = page_address(&warning);
    EXPECT_EQ(page, p.page) << (p.env ? p.env : "unset");
    EXPECT_EQ(!warning.empty(), p.warned) << (p.env ? p.env : "unset");
    std::string packed;
    // Whatever page came out, the empty one included, the link made from it must read back.
    ASSERT_TRUE(packed_of_link(link_text(page, "AQAB"), &packed));
    EXPECT_EQ(packed, "AQAB");
  }
  // The environment outlives the test, so the last row's value would otherwise reach tests run
  // later in this process.
  unsetenv("TRAVEKON_PAGE");
}

} // namespace
