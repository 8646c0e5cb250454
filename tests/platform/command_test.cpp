// The show-log command: TYPE built in, a viewer run with the log's name as one argument.
#include <sys/stat.h>

#include "platform_fixture.h"
#include "support/fixture.h"

struct show_log : headless_screen {
  std::string dir;
  void SetUp() override {
    headless_screen::SetUp();
    closegraph(); // the game shows the log after closegraph
    dir = fixture::make_temp_dir("cmd");
    // a viewer that writes how many arguments it got and the first one
    fixture::write_text(dir + "/viewer",
                        "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/seen\"\n");
    chmod((dir + "/viewer").c_str(), 0755);
  }
};

TEST_F(show_log, type_prints_the_shift_jis_log_as_utf8) {
  std::string log = dir + "/5401";
  fixture::write_text(log,
                      "\x8C\x9A  \x5C"
                      "1,000\r\n\xB1\n");
  testing::internal::CaptureStdout();
  run_command(("TYPE " + log).c_str(), log.c_str());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "\xE5\xBB\xBA  \xC2\xA5"
            "1,000\r\n\xEF\xBD\xB1\n");
  EXPECT_EQ(last_command(), "TYPE " + log);
}

TEST_F(show_log, type_of_a_missing_file_says_so) {
  testing::internal::CaptureStdout();
  run_command(("TYPE " + dir + "/none").c_str(), (dir + "/none").c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "File not found - " + dir + "/none\n");
}

TEST_F(show_log, type_without_a_name_is_still_the_built_in) {
  // TYPE is never handed to the shell, whatever follows it
  struct bare_case {
    const char *line, *file_arg;
  };
  const bare_case cases[] = {{"TYPE ", ""}, {"TYPE", nullptr}, {"type   ", nullptr}, {"TYPE\t", nullptr}};
  for (const bare_case &c : cases) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    run_command(c.line, c.file_arg);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.line;
    EXPECT_EQ(out, "Required parameter missing\n") << c.line;
  }
}

TEST_F(show_log, type_skips_the_blanks_before_the_name) {
  std::string log = dir + "/5402";
  fixture::write_text(log, "ok\n");
  testing::internal::CaptureStdout();
  run_command(("TYPE   " + log).c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ok\n");
  // a name given as file_arg is taken whole, even one that starts with a blank
  std::string odd = dir + "/ 5403";
  fixture::write_text(dir + "/ 5403", "odd\n");
  testing::internal::CaptureStdout();
  run_command(("TYPE " + odd).c_str(), odd.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "odd\n");
}

TEST_F(show_log, viewer_gets_the_name_as_one_unchanged_argument) {
  const char *names[] = {"my log;touch hacked", "a'b\"c $(touch hacked) `x` *", "-n", "5401"};
  for (const char *n : names) {
    std::string name = dir + "/" + n;
    std::string line = dir + "/viewer " + name;
    ::unlink((dir + "/seen").c_str());
    run_command(line.c_str(), name.c_str());
    EXPECT_EQ(fixture::read_text(dir + "/seen"), "1\n" + name + "\n") << n;
    EXPECT_EQ(last_command(), line);
    struct stat sb;
    EXPECT_NE(stat("hacked", &sb), 0) << n;
    EXPECT_NE(stat((dir + "/hacked").c_str(), &sb), 0) << n;
  }
}

TEST_F(show_log, viewer_words_stay_shell_words) {
  // "#less -R" style viewers: the viewer part is the user's own shell text
  std::string name = dir + "/5401";
  run_command(("VAR=1 " + dir + "/viewer " + name).c_str(), name.c_str());
  EXPECT_EQ(fixture::read_text(dir + "/seen"), "1\n" + name + "\n");
}

TEST_F(show_log, a_line_over_123_characters_runs_nothing) {
  std::string viewer = dir + "/viewer ";
  std::string name = dir + "/" + std::string(123 - viewer.size() - dir.size() - 1, 'n');
  std::string line = viewer + name;
  ASSERT_EQ(line.size(), 123u);
  run_command(line.c_str(), name.c_str());
  EXPECT_EQ(fixture::read_text(dir + "/seen"), "1\n" + name + "\n");
  ::unlink((dir + "/seen").c_str());
  name += "n";
  run_command((viewer + name).c_str(), name.c_str());
  struct stat sb;
  EXPECT_NE(stat((dir + "/seen").c_str(), &sb), 0);
  EXPECT_EQ(last_command(), viewer + name); // asked for, though not run
}
