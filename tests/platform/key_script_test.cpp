// Key scripts as the headless key source: tokens, repeats, quoted text, running out,
// bad tokens, SHOT=/TEXT=, signals, and --record played back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/key_script.h"
#include "platform_fixture.h"
#include "support/fixture.h"

using key_script = headless_screen;

static std::vector<uint16_t> keys_of(const std::string &script, int n) {
  std::string err;
  EXPECT_TRUE(load_key_script(script, &err)) << err;
  std::vector<uint16_t> got;
  for (int i = 0; i < n; i++) got.push_back(read_key());
  return got;
}

TEST_F(key_script, each_token_kind_gives_its_key_code) {
  struct token_case {
    const char *token;
    std::vector<uint16_t> codes;
  };
  // clang-format off
    const token_case cases[] = {
        {"RETURN", {0x1C0D}}, {"SPACE", {0x3420}}, {"ESC", {0x001B}}, {"HELP", {0x3F00}},
        {"BS", {0x0E08}},     {"F1", {0x6200}},    {"F5", {0x6600}},  {"F10", {0x6B00}},
        {"k", {0x246B}},      {"K", {0x244B}},     {"5", {0x0535}},    {"0", {0x0A30}},
        {",", {0x302C}},      {".", {0x312E}},     {"-", {0x0B2D}},   {"!", {0x0021}},
        {"0x1234", {0x1234}}, {"0xabCD", {0xABCD}},
        {"\"12\"", {0x0131, 0x0232}},
        {"\"a b\"", {0x1D61, 0x3420, 0x2D62}},              // blanks inside quotes are keys
        {"SPACE*3", {0x3420, 0x3420, 0x3420}},
        {"\"ab\"*2", {0x1D61, 0x2D62, 0x1D61, 0x2D62}},
        {"**2", {0x002A, 0x002A}},
        {"k*0 F2", {0x6300}},
    };
  // clang-format on
  for (const token_case &c : cases) {
    key_script_reset();
    std::vector<uint16_t> want = c.codes;
    want.push_back(KEY_ESC); // then the script has run out
    EXPECT_EQ(keys_of(c.token, static_cast<int>(want.size())), want) << c.token;
  }
}

// The PC-98 key numbers of the keyboard's rows: each character of a row is one number on
// from the row's first. Letters keep their number in upper case.
TEST_F(key_script, every_character_key_has_its_pc98_key_number) {
  struct key_row_case {
    const char *chars;
    uint16_t first;
  };
  // clang-format off
    const key_row_case rows[] = {
        {"1234567890-", 0x01}, {"qwertyuiop", 0x10}, {"QWERTYUIOP", 0x10}, {"asdfghjkl", 0x1D},
        {"ASDFGHJKL", 0x1D},   {"zxcvbnm", 0x29},    {"ZXCVBNM", 0x29},    {",./", 0x30},
    };
  // clang-format on
  for (const key_row_case &r : rows)
    for (int i = 0; r.chars[i]; i++) {
      key_script_reset();
      char token[2] = {r.chars[i], 0};
      uint16_t want = static_cast<uint16_t>((r.first + i) << 8 | static_cast<uint8_t>(r.chars[i]));
      EXPECT_EQ(keys_of(token, 1)[0], want) << token;
    }
  struct named_case {
    const char *token;
    uint16_t code;
  };
  // clang-format off
    const named_case named[] = {
        {"ESC", 0x001B}, {"BS", 0x0E08},  {"TAB", 0x0F09}, {"RETURN", 0x1C0D}, {"SPACE", 0x3420},
        {"HELP", 0x3F00}, {"F1", 0x6200}, {"F2", 0x6300},  {"F3", 0x6400},     {"F4", 0x6500},
        {"F5", 0x6600},  {"F6", 0x6700},  {"F7", 0x6800},  {"F8", 0x6900},     {"F9", 0x6A00},
        {"F10", 0x6B00}, {"LEFT", 0x3B00}, {"RIGHT", 0x3C00}, {"PGUP", 0x3700}, {"PGDN", 0x3600},
        {"HOME", 0x3E00},
    };
  // clang-format on
  for (const named_case &n : named) {
    key_script_reset();
    EXPECT_EQ(keys_of(n.token, 1)[0], n.code) << n.token;
  }
}

TEST_F(key_script, a_huge_repeat_is_read_as_it_goes_not_laid_out_first) {
  // ten million rounds of a hundred keys: held as one repeat, not as a billion keys
  std::string text(100, 'a');
  std::string err;
  ASSERT_TRUE(load_key_script("\"" + text + "\"*9999999 SPACE*9999999", &err)) << err;
  for (int i = 0; i < 250; i++) ASSERT_EQ(read_key(), 0x1D61) << i;
}

TEST_F(key_script, comments_and_white_space_separate_nothing_else) {
  EXPECT_EQ(keys_of("RETURN # SPACE F1\n\tk\r\nK  # end", 3),
            (std::vector<uint16_t>{0x1C0D, 0x246B, 0x244B}));
}

TEST_F(key_script, running_out_gives_esc_for_ever_and_an_empty_line) {
  EXPECT_EQ(keys_of("k", 4), (std::vector<uint16_t>{0x246B, KEY_ESC, KEY_ESC, KEY_ESC}));
  char buf[8] = "junk";
  read_line(buf, sizeof buf);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(read_char(), 0x1B);
}

TEST_F(key_script, bad_tokens_stop_with_their_message_and_load_nothing) {
  struct bad_case {
    const char *script, *message;
  };
  // clang-format off
    const bad_case cases[] = {
        {"RETURN FOO", "error : FOO"},
        {"SPACE*x", "error : SPACE*x"},
        {"0x12", "error : 0x12"},
        {"0x12345", "error : 0x12345"},
        {"f1", "error : f1"},
        {"\"open", "error : \"open"},
        {"SHOT=", "error : SHOT="},
        {"k CLOCK=5", "error : CLOCK=5"},                 // the clock comes before the keys
        {"CLOCK=12a", "error : CLOCK=12a"},
    };
  // clang-format on
  for (const bad_case &c : cases) {
    key_script_reset();
    std::string err;
    EXPECT_FALSE(load_key_script(c.script, &err)) << c.script;
    EXPECT_EQ(err, c.message);
    EXPECT_EQ(read_key(), KEY_ESC) << c.script; // nothing of it was loaded
  }
}

TEST_F(key_script, clock_token_sets_the_clock) {
  std::string err;
  ASSERT_TRUE(load_key_script("CLOCK=820000000 RETURN", &err)) << err;
  EXPECT_EQ(clock_seconds(), 820000000);
}

TEST_F(key_script, quoted_text_feeds_read_line_with_echo) {
  std::string err;
  ASSERT_TRUE(load_key_script("\"1234\" RETURN \"12\" BS \"3\" RETURN \"123456\" RETURN", &err)) << err;
  console_printf("\x1b[1;5H");
  char buf[16];
  read_line(buf, sizeof buf);
  EXPECT_STREQ(buf, "1234");
  EXPECT_EQ(text_row(1), "    1234"); // echoed where the cursor was
  read_line(buf, sizeof buf);
  EXPECT_STREQ(buf, "13"); // Backspace took the 2 back
  EXPECT_EQ(text_row(2), "13");
  read_line(buf, 4);
  EXPECT_STREQ(buf, "123"); // capacity 4: three and the NUL
  EXPECT_EQ(text_row(3), "123");
}

TEST_F(key_script, read_line_keeps_double_byte_characters_whole) {
  std::string err;
  // 建 is two bytes: Backspace takes both, and one that does not fit is left out whole
  ASSERT_TRUE(load_key_script("\"\xE5\xBB\xBA\xE5\xBB\xBA\" BS RETURN \"a\xE5\xBB\xBA\" RETURN", &err))
      << err;
  char buf[8];
  read_line(buf, sizeof buf);
  EXPECT_STREQ(buf, "\x8C\x9A");
  read_line(buf, 3);
  EXPECT_STREQ(buf, "a");
}

TEST_F(key_script, a_first_byte_without_its_second_leaves_the_next_key_its_meaning) {
  std::string err;
  // 0x81 starts a double-byte character; RETURN cannot end one, so it ends the line
  ASSERT_TRUE(load_key_script("\"1\" 0x0081 RETURN \"7\" 0x0081 BS RETURN", &err)) << err;
  char buf[8];
  read_line(buf, sizeof buf);
  EXPECT_STREQ(buf, "1");
  EXPECT_EQ(text_row(1), "1");
  read_line(buf, sizeof buf);
  EXPECT_STREQ(buf, ""); // the BS took the 7 back
  EXPECT_EQ(text_row(2), "");
}

TEST_F(key_script, esc_in_read_line_gives_an_empty_line) {
  std::string err;
  ASSERT_TRUE(load_key_script("\"12\" ESC \"7\" RETURN RETURN", &err)) << err;
  char buf[8];
  EXPECT_FALSE(read_line(buf, sizeof buf)) << "ESC is no line";
  EXPECT_STREQ(buf, "");
  EXPECT_TRUE(read_line(buf, sizeof buf));
  EXPECT_STREQ(buf, "7");
  EXPECT_TRUE(read_line(buf, sizeof buf)) << "an empty line entered is a line";
  EXPECT_STREQ(buf, "");
  EXPECT_FALSE(read_line(buf, sizeof buf)) << "the end of the script is ESC";
}

TEST_F(key_script, shot_and_text_are_written_when_the_next_key_is_asked_for) {
  std::string dir = fixture::make_temp_dir("keys");
  std::string shot = dir + "/a.png", text = dir + "/a.txt";
  set_shots_folder(dir);
  std::string err;
  ASSERT_TRUE(load_key_script("SHOT=" + shot + " TEXT=" + text + " k", &err)) << err;
  console_printf("before");
  EXPECT_FALSE(std::ifstream(text).good());
  EXPECT_EQ(read_key(), 0x246B);
  EXPECT_TRUE(std::ifstream(shot).good());
  EXPECT_EQ(fixture::read_bytes(text).substr(0, 7), "before\n");
}

// SHOT= and TEXT= write a picture or a text below the current folder, or below --shots: a
// script someone else wrote cannot name a file of the player's elsewhere.
TEST_F(key_script, shot_and_text_names_stay_below_their_folders) {
  const std::string here = "not below the current folder (a relative name without ..)";
  struct name_case {
    const char *token, *shots;
    std::string fault; // "" when the name may be written
  };
  const name_case cases[] = {
      {"SHOT=a.png", "", ""},
      {"TEXT=sub/dir/a.txt", "", ""},
      {"SHOT=./a.png", "", ""},
      {"SHOT=x/.png", "", ""},
      {"TEXT=notes", "", "a text dump's name ends in .txt"},
      {"SHOT=a.PNG", "", "a picture's name ends in .png"},
      {"TEXT=a.png", "", "a text dump's name ends in .txt"},
      {"TEXT=/home/p/.bashrc", "", "a text dump's name ends in .txt"},
      {"TEXT=../x.txt", "", here},
      {"SHOT=a/../../x.png", "", here},
      {"SHOT=/elsewhere/x.png", "", here},
      {"SHOT=/tmp/shots/x.png", "/tmp/shots", ""},
      {"SHOT=/tmp/shots//deep/./x.png", "/tmp/shots/", ""},
      {"TEXT=../../docs/a.txt", "../../docs", ""},
      {"SHOT=docs/x.png", "/tmp/shots", ""},
      {"SHOT=/tmp/shotsx/x.png", "/tmp/shots", here + " nor below --shots=/tmp/shots"},
      {"SHOT=/tmp/shots/../x.png", "/tmp/shots", here + " nor below --shots=/tmp/shots"},
      {"SHOT=tmp/shots/x/../../y.png", "tmp/shots", here + " nor below --shots=tmp/shots"},
      {"SHOT=../docs/x.png", "../../docs", here + " nor below --shots=../../docs"},
      {"SHOT=/tmp/shots/x.png", "tmp/shots", here + " nor below --shots=tmp/shots"},
  };
  for (const name_case &c : cases) {
    SCOPED_TRACE(std::string(c.token) + " with --shots=" + c.shots);
    key_script_reset();
    set_shots_folder(c.shots);
    std::string err;
    bool loaded = load_key_script(std::string(c.token) + " k", &err);
    EXPECT_EQ(loaded, c.fault.empty());
    EXPECT_EQ(err, c.fault.empty() ? "" : "error : " + std::string(c.token) + ": " + c.fault);
  }
  set_shots_folder("");
}

TEST_F(key_script, a_signal_turns_every_later_read_into_esc) {
  std::string err;
  ASSERT_TRUE(load_key_script("k k k", &err)) << err;
  EXPECT_EQ(read_key(), 0x246B);
  std::raise(SIGTERM);
  EXPECT_EQ(read_key(), KEY_ESC);
  EXPECT_EQ(read_key(), KEY_ESC);
  char buf[4] = "xx";
  read_line(buf, sizeof buf);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(quit_request(), QUIT_SIGNAL);
  quit_reset();
  EXPECT_EQ(quit_request(), QUIT_NONE);
  std::raise(SIGINT);
  EXPECT_EQ(read_key(), KEY_ESC);
  EXPECT_EQ(quit_request(), QUIT_SIGNAL);
  request_quit(); // a closed window after the signal: still the signal
  EXPECT_EQ(quit_request(), QUIT_SIGNAL);
  quit_reset();
  request_quit();
  EXPECT_EQ(read_key(), KEY_ESC);
  EXPECT_EQ(quit_request(), QUIT_WINDOW);
  std::raise(SIGTERM);
  EXPECT_EQ(quit_request(), QUIT_SIGNAL);
}

TEST_F(key_script, a_recording_plays_back_the_same_keys_and_clock) {
  std::string dir = fixture::make_temp_dir("record");
  std::string file = dir + "/game.keys";
  clock_unset();
  int64_t first_reading = clock_seconds(); // the game seeds before it records
  ASSERT_TRUE(record_keys_to(file.c_str()));
  int64_t recorded_clock = clock_seconds();
  EXPECT_EQ(recorded_clock, first_reading);
  std::string err;
  const char *script =
      "RETURN SPACE*3 k K F1 F10 HELP LEFT PGDN BS 5 0x1234 0x0000 \"#\\\"\" 0x0023 ! \"x\xE5\xBB\xBA\" RETURN";
  ASSERT_TRUE(load_key_script(script, &err)) << err;
  std::vector<uint16_t> played;
  for (;;) {
    played.push_back(read_key());
    if (played.back() == KEY_ESC) break;
  }
  EXPECT_EQ(clock_seconds(), recorded_clock); // frozen for the whole run
  stop_recording();

  key_script_reset();
  clock_unset();
  std::string text = fixture::read_bytes(file);
  EXPECT_EQ(text.rfind("CLOCK=" + std::to_string(recorded_clock) + "\n", 0), 0u) << text;
  ASSERT_TRUE(load_key_script_file(file.c_str(), &err)) << err;
  EXPECT_EQ(clock_seconds(), recorded_clock);
  for (uint16_t k : played) EXPECT_EQ(read_key(), k);
  EXPECT_EQ(read_key(), KEY_ESC);
}

TEST_F(key_script, a_missing_file_is_an_error) {
  std::string err;
  EXPECT_FALSE(load_key_script_file("/nonexistent/keys", &err));
  EXPECT_EQ(err, "error : can't open /nonexistent/keys");
}

// A writer at the other end of a FIFO: piece i is written once release(i) has been called (the
// first at once); after the last the pipe is held open until release(pieces) or 5 seconds.
struct fifo_writer {
  std::string path;
  std::atomic<int> released{0};
  std::atomic<bool> closed{false};
  std::thread writer;
  explicit fifo_writer(const std::string &dir) : path(dir + "/keys.fifo") {
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
  }
  void start(const std::vector<std::string> &pieces) {
    writer = std::thread([this, pieces] {
      int fd = open(path.c_str(), O_WRONLY);
      for (size_t i = 0; i <= pieces.size(); i++) {
        for (int waits = 0; released < int(i) && waits < 500; waits++) usleep(10000);
        if (i < pieces.size() && write(fd, pieces[i].data(), pieces[i].size()) < 0) break;
      }
      closed = true;
      close(fd);
    });
  }
  void release(int n) { released = n; }
  ~fifo_writer() {
    released = 1 << 20;
    if (writer.joinable()) writer.join();
  }
};

// Through a pipe the keys come as the game asks for them, one line at a time: the tokens before
// the first key count at once (the clock), and a key written later still reaches the game.
TEST_F(key_script, a_pipe_feeds_the_keys_as_they_come) {
  fifo_writer w(fixture::make_temp_dir("fifo"));
  w.start({"CLOCK=42\nk\n", "SPACE\n"});
  std::string err;
  ASSERT_TRUE(load_key_script_file(w.path.c_str(), &err)) << err;
  EXPECT_FALSE(w.closed) << "the script was read to its end before the game";
  EXPECT_EQ(clock_seconds(), 42);
  EXPECT_EQ(read_key(), 0x246B);
  w.release(1);
  EXPECT_EQ(read_key(), 0x3420);
  w.release(2);
  EXPECT_EQ(read_key(), KEY_ESC); // the writer has gone: the end of the script
  EXPECT_EQ(key_script_error(), "");
}

// Pieces cut anywhere (inside a token, a quoted text over two lines, a comment) give the keys
// the whole script gives.
TEST_F(key_script, a_script_in_pieces_reads_as_the_whole) {
  const std::string script = "CLOCK=3 # clock\nSPACE*3 \"a b\nc\" k # \"x\n F1 0x1234 \"12\"*2\nRETURN";
  key_script_reset();
  std::string err;
  ASSERT_TRUE(load_key_script(script, &err)) << err;
  std::vector<uint16_t> whole;
  for (uint16_t k = 0; k != KEY_ESC;) whole.push_back(k = read_key());
  key_script_reset();
  fifo_writer w(fixture::make_temp_dir("fifo"));
  std::vector<std::string> pieces;
  for (size_t at = 0; at < script.size(); at += 3) pieces.push_back(script.substr(at, 3));
  w.start(pieces);
  w.release(int(pieces.size())); // all of it, as fast as it goes
  ASSERT_TRUE(load_key_script_file(w.path.c_str(), &err)) << err;
  EXPECT_EQ(clock_seconds(), 3);
  std::vector<uint16_t> piecemeal;
  for (uint16_t k = 0; k != KEY_ESC;) piecemeal.push_back(k = read_key());
  EXPECT_EQ(piecemeal, whole);
}

// A line of any length, through a pipe as in a file: its tokens are never cut (here 1.8 MB
// without a line end, past what the pipe hands over at once).
TEST_F(key_script, a_long_line_through_a_pipe_keeps_its_tokens) {
  std::string line;
  for (int i = 0; i < 150000; i++) line += "k SPACE ";
  for (int i = 0; i < 100000; i++) line += "RETURN ";
  fifo_writer w(fixture::make_temp_dir("fifo"));
  std::vector<std::string> pieces;
  for (size_t at = 0; at < line.size(); at += 65536) pieces.push_back(line.substr(at, 65536));
  w.start(pieces);
  w.release(int(pieces.size()));
  std::string err;
  ASSERT_TRUE(load_key_script_file(w.path.c_str(), &err)) << err;
  int k = 0, space = 0, ret = 0, other = 0;
  for (uint16_t key = read_key(); key != KEY_ESC; key = read_key())
    (key == 0x246B ? k : key == 0x3420 ? space : key == 0x1C0D ? ret : other)++;
  EXPECT_EQ(key_script_error(), "");
  EXPECT_EQ(k, 150000);
  EXPECT_EQ(space, 150000);
  EXPECT_EQ(ret, 100000);
  EXPECT_EQ(other, 0);
}

// A token longer than any script needs is a bad token, shown by its start: no token is held
// without end, and no error line is megabytes long.
TEST_F(key_script, a_token_without_end_is_refused_by_its_start) {
  std::string err;
  EXPECT_FALSE(load_key_script(std::string(MAX_TOKEN + 1, 'x'), &err));
  EXPECT_EQ(err, "error : " + std::string(80, 'x') + "... (a token over 1048576 bytes)");
  EXPECT_FALSE(load_key_script("\"" + std::string(200, 'y') + "\nSPACE", &err)); // a quote never closed
  EXPECT_EQ(err, "error : \"" + std::string(79, 'y') + "...");
  EXPECT_FALSE(load_key_script("k " + std::string(100, 'z'), &err));
  EXPECT_EQ(err, "error : " + std::string(80, 'z') + "...");
}

// A bad token that comes while the game runs ends the script there, as its end would: the keys
// before it still count, and the token is kept for the end of the run.
TEST_F(key_script, a_bad_token_in_a_pipe_ends_the_script_there) {
  fifo_writer w(fixture::make_temp_dir("fifo"));
  w.start({"k\n", "SPACE BOGUS F1\n"});
  std::string err;
  ASSERT_TRUE(load_key_script_file(w.path.c_str(), &err)) << err;
  EXPECT_EQ(read_key(), 0x246B);
  w.release(1);
  EXPECT_EQ(read_key(), 0x3420);
  EXPECT_EQ(read_key(), KEY_ESC);
  EXPECT_FALSE(w.closed) << "the end came from the bad token, not from the writer";
  EXPECT_EQ(key_script_error(), "error : BOGUS");
}

// Before the first key a bad token stops the run, as in a file.
TEST_F(key_script, a_bad_token_before_the_first_key_of_a_pipe_is_refused) {
  fifo_writer w(fixture::make_temp_dir("fifo"));
  w.start({"CLOCK=12a k\n"});
  std::string err;
  EXPECT_FALSE(load_key_script_file(w.path.c_str(), &err));
  EXPECT_EQ(err, "error : CLOCK=12a");
}

// A signal while the game waits on the pipe ends the wait at once: ESC, with the pipe still open.
TEST_F(key_script, a_signal_ends_the_wait_on_a_pipe) {
  fifo_writer w(fixture::make_temp_dir("fifo"));
  w.start({"k\n"});
  std::string err;
  ASSERT_TRUE(load_key_script_file(w.path.c_str(), &err)) << err;
  EXPECT_EQ(read_key(), 0x246B);
  std::thread signaller([] {
    usleep(100000);
    kill(getpid(), SIGTERM);
  });
  EXPECT_EQ(read_key(), KEY_ESC);
  EXPECT_FALSE(w.closed) << "the wait ended with the writer, not with the signal";
  signaller.join();
}
