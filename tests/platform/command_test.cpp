// The show-log command: TYPE built in, a viewer run with the log's name as one argument.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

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

// A reader of another language sees each line through set_type_lines: whole lines, however
// the file is read, and the last one without its line end too.
TEST_F(show_log, type_shows_each_line_as_its_reader_sees_it) {
  std::string log = dir + "/5401";
  std::string long_line(5000, 'x'); // more than one read
  fixture::write_text(log, "a\n\n" + long_line + "\n\x8C\x9A end");
  set_type_lines([](const std::string &line) { return "<" + std::to_string(line.size()) + ">"; });
  testing::internal::CaptureStdout();
  run_command(("TYPE " + log).c_str(), log.c_str());
  std::string out = testing::internal::GetCapturedStdout();
  set_type_lines(nullptr);
  EXPECT_EQ(out, "<1>\n<0>\n<5000>\n<6>");
  testing::internal::CaptureStdout();
  run_command(("TYPE " + log).c_str(), log.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout().size(), 2 + 1 + 5000 + 1 + 3 + 4); // as it is again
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
    EXPECT_EQ(fixture::read_bytes(dir + "/seen"), "1\n" + name + "\n") << n;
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
  EXPECT_EQ(fixture::read_bytes(dir + "/seen"), "1\n" + name + "\n");
}

TEST_F(show_log, a_line_over_123_characters_runs_nothing) {
  std::string viewer = dir + "/viewer ";
  std::string name = dir + "/" + std::string(123 - viewer.size() - dir.size() - 1, 'n');
  std::string line = viewer + name;
  ASSERT_EQ(line.size(), 123u);
  run_command(line.c_str(), name.c_str());
  EXPECT_EQ(fixture::read_bytes(dir + "/seen"), "1\n" + name + "\n");
  ::unlink((dir + "/seen").c_str());
  name += "n";
  run_command((viewer + name).c_str(), name.c_str());
  struct stat sb;
  EXPECT_NE(stat((dir + "/seen").c_str(), &sb), 0);
  EXPECT_EQ(last_command(), viewer + name); // asked for, though not run
}

// A relative name that begins with "-" or "+" reaches the viewer as "./NAME", so it can only be
// read as a file: "vi +cmd" would run cmd, "cat -n" take an option. Other names stay as given.
TEST_F(show_log, a_name_that_looks_like_an_option_gets_its_directory) {
  struct name_case {
    const char *name, *seen;
  };
  const name_case cases[] = {{"-n5401", "./-n5401"},   {"+!touch x;/5401", "./+!touch x;/5401"},
                             {"--/5401", "./--/5401"}, {"a-b/5401", "a-b/5401"},
                             {"5401", "5401"},         {"/tmp/-x/5401", "/tmp/-x/5401"}};
  for (const name_case &c : cases) {
    ::unlink((dir + "/seen").c_str());
    run_command((dir + "/viewer " + c.name).c_str(), c.name);
    EXPECT_EQ(fixture::read_bytes(dir + "/seen"), std::string("1\n") + c.seen + "\n") << c.name;
  }
  // TYPE takes the name as it is
  fixture::write_text(dir + "/-n5401", "log\n");
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  testing::internal::CaptureStdout();
  run_command("TYPE -n5401", "-n5401");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "log\n");
  ASSERT_EQ(chdir(here), 0);
}

// Runs TYPE of name in a child with stdout into a pipe; the pipe is read (or not) by the
// caller. The child's exit code, or -1 when it has not ended within seconds.
struct type_child {
  pid_t pid = -1;
  int out = -1;
  void start(const std::string &name) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      dup2(fds[1], 1);
      run_command(("TYPE " + name).c_str(), name.c_str());
      std::fflush(stdout);
      _exit(0);
    }
    close(fds[1]);
    out = fds[0];
  }
  // What it writes, up to its end, limit bytes or 5 seconds.
  std::string read_some(size_t limit) {
    std::string got;
    char buf[4096];
    pollfd p = {out, POLLIN, 0};
    for (int waits = 0; got.size() < limit && waits < 500;) {
      if (poll(&p, 1, 10) == 0) {
        waits++;
        continue;
      }
      ssize_t n = read(out, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, size_t(n));
    }
    return got;
  }
  int wait_exit(double seconds) {
    for (int i = 0; i < int(seconds * 100); i++) {
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(10000);
    }
    return -1;
  }
  ~type_child() {
    if (out >= 0) close(out);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

// TYPE shows a regular file only: a device or a pipe could go on for ever.
TEST_F(show_log, type_shows_only_a_regular_file) {
  std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  symlink("/dev/zero", (dir + "/zero").c_str());
  for (const std::string &name :
       {std::string("/dev/zero"), std::string("/dev/full"), dir + "/zero", fifo, dir}) {
    SCOPED_TRACE(name);
    int writer = -1;
    if (name == fifo) {
      writer = open(fifo.c_str(), O_RDWR); // a writer that never ends
      ASSERT_GE(writer, 0);
      ASSERT_EQ(write(writer, "data\n", 5), 5);
    }
    type_child t;
    t.start(name);
    std::string out = t.read_some(200);
    EXPECT_EQ(t.wait_exit(5), 0);
    EXPECT_EQ(out, "Not a file - " + name + "\n");
    if (writer >= 0) close(writer);
  }
}

// A signal stops TYPE, here while a reader of the terminal is too slow for a long log.
TEST_F(show_log, a_signal_stops_type) {
  std::string log = dir + "/5401";
  {
    std::string chunk(1 << 20, 'x');
    FILE *f = fopen(log.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 64; i++) fwrite(chunk.data(), 1, chunk.size(), f);
    fclose(f);
  }
  type_child t;
  t.start(log);
  char buf[4096];
  ASSERT_GT(read(t.out, buf, sizeof buf), 0); // TYPE has begun, and waits on the full pipe
  usleep(100000);
  kill(t.pid, SIGTERM);
  EXPECT_EQ(t.wait_exit(5), 0) << "TYPE went on after the signal";
  EXPECT_LT(t.read_some(size_t(8) << 20).size(), size_t(8) << 20);
}
