// The text console: escapes, double-byte characters, wrap, scroll, BEL; UTF-8 when closed.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/planes.h"
#include "platform_fixture.h"
#include "support/fixture.h"

using console = headless_screen;

static const std::string KEN = "\x8C\x9A"; // 建 in Shift-JIS
static const std::string KEN_UTF8 = "\xE5\xBB\xBA";

TEST_F(console, cursor_moves_and_clears_by_escape_sequences) {
  struct esc_case {
    const char *bytes;
    int row;
    const char *text;
  };
  // clang-format off
    const esc_case cases[] = {
        {"\x1b[3;5HAB", 3, "    AB"},
        {"\x1b[25;80HZ", 25, "                                                                               Z"},
        {"\x1b[HA", 1, "A"},                              // no numbers: home
        {"\x1b[0;0HA", 1, "A"},                           // below 1 counts as 1
        {"\x1b[99;2HA", 25, " A"},                        // beyond the screen: the last row
        {"AB\x1b[KC", 1, "ABC"},                          // unknown sequences do nothing
        {"A\tB\rC\x01" "D", 1, "ABCD"},                   // nor other control bytes
        {"XYZ\x1b[2JQ", 1, "Q"},                          // clear, cursor home
    };
  // clang-format on
  for (const esc_case &c : cases) {
    console_printf("\x1b[2J");
    console_printf("%s", c.bytes);
    EXPECT_EQ(text_row(c.row), c.text) << c.bytes + 1;
  }
}

TEST_F(console, sequence_split_over_two_writes_still_works) {
  console_write("\x1b[1", 4);
  console_write("2;3HX", 5);
  EXPECT_EQ(text_row(12), "  X");
}

TEST_F(console, double_byte_character_takes_two_cells) {
  console_printf("A%sB", KEN.c_str());
  EXPECT_EQ(text_row(1), "A" + KEN + "B");
  EXPECT_EQ(text_kinds[0][1], CELL_LEAD);
  EXPECT_EQ(text_kinds[0][2], CELL_TRAIL);
  // one that would start in column 80 goes to the next row whole
  console_printf("\x1b[2;80H%s", KEN.c_str());
  EXPECT_EQ(text_row(2), "");
  EXPECT_EQ(text_row(3), KEN);
  // the two bytes may come in separate writes
  console_printf("\x1b[5;1H");
  console_write(KEN.data(), 1);
  console_write(KEN.data() + 1, 1);
  EXPECT_EQ(text_row(5), KEN);
}

TEST_F(console, writing_over_half_a_double_byte_character_blanks_the_other_half) {
  console_printf("%s%s", KEN.c_str(), KEN.c_str());
  console_printf("\x1b[1;2Hx"); // over the first one's second half
  EXPECT_EQ(text_row(1), " x" + KEN);
  console_printf("\x1b[1;3Hy"); // over the second one's first half
  EXPECT_EQ(text_row(1), " xy");
}

TEST_F(console, wraps_after_column_80) {
  console_printf("%s", std::string(81, 'x').c_str());
  EXPECT_EQ(text_row(1), std::string(80, 'x'));
  EXPECT_EQ(text_row(2), "x");
  // a full row and then a new line is one row down, not two
  console_printf("\x1b[2J%s\ny", std::string(80, 'a').c_str());
  EXPECT_EQ(text_row(2), "y");
}

TEST_F(console, scrolls_up_past_row_25) {
  for (int i = 1; i <= 26; i++) console_printf("L%02d\n", i);
  EXPECT_EQ(text_row(1), "L03");
  EXPECT_EQ(text_row(24), "L26");
  EXPECT_EQ(text_row(25), "");
  // a full bottom row wraps into a scroll as well
  console_printf("\x1b[25;1H%s", std::string(82, 'w').c_str());
  EXPECT_EQ(text_row(24), std::string(80, 'w'));
  EXPECT_EQ(text_row(25), "ww");
  EXPECT_EQ(text_row(23), "L26");
}

TEST_F(console, bel_beeps_and_writes_nothing) {
  int before = beep_count();
  testing::internal::CaptureStdout();
  console_printf("A\aB");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(text_row(1), "AB");
  EXPECT_EQ(beep_count(), before + 1);
  EXPECT_EQ(out, "\a"); // headless: one BEL byte on stdout
}

TEST_F(console, long_formats_are_not_cut) {
  std::string long_text(1500, 'q');
  console_printf("\x1b[2J%s|%5ld|%-4s|", long_text.c_str(), 42L, "ab");
  // 1512 characters: 18 full rows and 72 more
  EXPECT_EQ(text_row(19), std::string(60, 'q') + "|   42|ab  |");
}

// Closed graphics: the terminal gets UTF-8, and the text screen goes on showing the same.
TEST_F(console, closed_graphics_sends_utf8_to_stdout_and_the_text_screen) {
  setfillstyle(FILL_SOLID, 3);
  bar(100, 100, 300, 300); // the chart that was on the screen
  console_printf("\x1b[1;1Hkept");
  closegraph();
  EXPECT_EQ(text_row(1), "kept"); // closing leaves the text plane as it was
  int beeps = beep_count();
  testing::internal::CaptureStdout();
  console_printf("x\\y%s\x1b[2J\n", KEN.c_str());
  console_write(KEN.data(), 1);     // split character: held back ...
  console_write(KEN.data() + 1, 1); // ... until its second byte
  console_write("\xB1\a", 2);       // half-width katakana, BEL
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "x\xC2\xA5y" + KEN_UTF8 + "\x1b[2J\n" + KEN_UTF8 + "\xEF\xBD\xB1\a");
  EXPECT_EQ(beep_count() - beeps, 1) << "one beep for one BEL";
  EXPECT_EQ(text_row(1), "");
  EXPECT_EQ(text_row(2), KEN + "\xB1");
  // the screen is the text alone, on black: the graphics plane is not shown
  static uint8_t screen[SCREEN_H][SCREEN_W];
  compose_screen(screen);
  int lit = 0, lit_outside_row2 = 0;
  for (int y = 0; y < SCREEN_H; y++)
    for (int x = 0; x < SCREEN_W; x++)
      if (screen[y][x] != 0) {
        lit++;
        lit_outside_row2 += (y < 16 || y >= 32 || x >= 24);
      }
  EXPECT_GT(lit, 20);
  EXPECT_EQ(lit_outside_row2, 0);
}

TEST_F(console, graphics_start_clears_both_planes_and_homes_the_cursor) {
  setfillstyle(FILL_SOLID, 3);
  bar(0, 0, 5, 5);
  console_printf("\x1b[10;10Hold");
  closegraph();
  graphics_start();
  EXPECT_TRUE(graphics_open());
  EXPECT_EQ(text_row(10), "");
  EXPECT_EQ(count_lit(0, 0, 5, 5), 0);
  console_printf("N");
  EXPECT_EQ(text_row(1), "N");
}

// Runs fatal_exit in a child whose stdout is a file; gives the exit code and that output.
static int fatal_in_child(bool graphics, std::string *out) {
  std::string dir = fixture::make_temp_dir("fatal");
  std::string path = dir + "/out";
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    FILE *f = std::freopen(path.c_str(), "w", stdout);
    if (!f) _exit(99);
    if (!graphics) closegraph();
    fatal_exit("error : can't alloc [date] area.\n", 3);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  *out = fixture::read_bytes(path);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(console, fatal_exit_shows_the_message_and_ends_with_its_code) {
  std::string out;
  EXPECT_EQ(fatal_in_child(true, &out), 3);
  EXPECT_EQ(out, "error : can't alloc [date] area.\n"); // repeated after the screen closed
  EXPECT_EQ(fatal_in_child(false, &out), 3);
  EXPECT_EQ(out, "error : can't alloc [date] area.\n"); // only once on the terminal
}

// Runs of plain characters are written onto the plane in one go: whatever the bytes, over
// whatever double-byte characters stand there, a text written at once leaves the plane and
// the cursor as the same text written one byte at a time.
TEST_F(console, a_text_at_once_leaves_what_it_leaves_byte_by_byte) {
  std::mt19937 gen(21);
  const std::string pieces[] = {"A",        "7",    " ",    "  ",         "ABCDEFG",   KEN,        KEN + KEN,
                                "\x82\xA0", "\x82", "\n",   "\x1b[1;79H", "\x1b[3;1H", "\x1b[",    "2J",
                                "\xA0",     "~",    "\x7F", "\x1b[1;5H",  "\x1b[2;6H", "\x1b[1;1H"};
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  for (int round = 0; round < 300; round++) {
    std::string text;
    for (int n = 0; n < 60; n++) text += pieces[pick(gen)];
    std::string base; // rows 1 .. 3 full of double-byte characters, some of them shifted by one
    for (int n = 0; n < 120; n++) base += n % 37 == 5 ? std::string(" ") : KEN;
    std::vector<std::string> planes;
    for (bool at_once : {true, false}) {
      console_reset(); // no half-read sequence or character from the run before
      clear_text_plane();
      console_write(base.data(), base.size()); // some double-byte characters to write over
      if (at_once)
        console_write(text.data(), text.size());
      else
        for (char c : text) console_write(&c, 1);
      console_write("#", 1); // where the cursor stands
      std::string all(reinterpret_cast<const char *>(text_cells), sizeof text_cells);
      all.append(reinterpret_cast<const char *>(text_kinds), sizeof text_kinds); // which half of what
      planes.push_back(all);
    }
    ASSERT_EQ(planes[0], planes[1]) << "round " << round;
  }
}

// A kept write leaves the console as a plain write of the same text would, whatever came
// between two of them: the same text again, another one over it, a cursor moved, a double-byte
// character broken by a write beside it, a sequence left open.
TEST_F(console, kept_write_leaves_what_a_plain_write_leaves) {
  const std::string line = "\x1b[1;5H    \x1b[1;5HA" + KEN + "= 12\n";
  const std::string clear = "\x1b[1;3H       ";                            // kept beside it
  const std::string three_rows = "\x1b[3;79H" + KEN + "xy\x1b[1;1H" + KEN; // three rows: never kept
  const std::string between[] = {"",
                                 "\x1b[1;6HZZ",
                                 "\x1b[1;40H#\x1b[2;1H",
                                 "\x1b[7;9H",
                                 "\x1b[1;4H" + KEN,
                                 "\x1b[1;",
                                 "\x1b[2J",
                                 "\x1b[25;1H\n",          // a scroll moves the rows written to
                                 "\x1b[2;1H" + KEN + "#", // the row below, which the writes leave alone
                                 "\x1b[1;1H#"};           // half of a character of the three rows
  for (const std::string &b : between) {
    auto play = [&](void (*write)(const char *, size_t)) {
      console_printf("\x1b[2J");
      for (int n = 0; n < 3; n++) {
        std::string now = b; // a "#" is the round's figure: what comes between differs each round
        for (char &c : now) c = c == '#' ? char('0' + n) : c;
        write(line.data(), line.size());
        write(clear.data(), clear.size());
        write(three_rows.data(), three_rows.size());
        console_write(now.data(), now.size());
        write(line.data(), line.size());
        write(clear.data(), clear.size());
      }
      console_write("Q", 1); // where the cursor was left
      std::vector<std::string> shown;
      for (int r = 1; r <= TEXT_ROWS; r++) shown.push_back(text_row(r));
      for (int r = 0; r < 4; r++)
        shown.push_back(std::string(reinterpret_cast<const char *>(text_kinds[r]), TEXT_COLS));
      return shown;
    };
    std::vector<std::string> plain = play(console_write), kept = play(console_write_kept);
    EXPECT_EQ(kept, plain) << "between: " << b.substr(1);
  }
}

// A kept write of a double-byte character alone writes it again once it was broken.
TEST_F(console, kept_double_byte_character_comes_back_after_a_write_over_half_of_it) {
  const std::string ken = "\x1b[5;1H" + KEN;
  console_printf("\x1b[2J");
  for (int n = 0; n < 3; n++) {
    console_write_kept(ken.data(), ken.size());
    EXPECT_EQ(text_row(5).substr(0, 2), KEN) << "round " << n;
    const std::string over = "\x1b[5;2Hx\x1b[5;1H"; // the cursor where the kept write found it
    console_write(over.data(), over.size());
  }
}
