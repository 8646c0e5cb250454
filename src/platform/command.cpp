// The show-log command: TYPE is built in; a viewer runs through /bin/sh with the log's name
// as its own argument, so no character of the name is ever read as shell syntax. Where no
// program can be started (the browser), the log is shown as TYPE shows it.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "backend.h"
#include "quit.h"

constexpr size_t MAX_COMMAND = 123; // the longest command tail DOS takes

static std::string last_line;
static std::string (*type_lines)(const std::string &);

void set_type_lines(std::string (*line_for_reader)(const std::string &line)) { type_lines = line_for_reader; }

// Shows bytes of the file: as they are, or line by line as the reader sees them (held shows
// the start of a line not yet ended; flush shows it whatever).
static void type_bytes(std::string &held, const char *bytes, size_t n, bool flush) {
  if (!type_lines) {
    console_write(bytes, n);
    return;
  }
  if (n > 0) held.append(bytes, n);
  size_t start = 0;
  for (size_t end; (end = held.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string shown = type_lines(held.substr(start, end - start)) + "\n";
    console_write(shown.data(), shown.size());
  }
  held.erase(0, start);
  if (flush && !held.empty()) {
    std::string shown = type_lines(held);
    console_write(shown.data(), shown.size());
    held.clear();
  }
}

std::string last_command() { return last_line; }

// A regular file only: a device or a pipe could be endless. A signal stops the showing, as the
// interrupt key stopped TYPE.
static void type_file(const std::string &name) {
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    console_printf("File not found - %s\n", name.c_str());
    return;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    console_printf("Not a file - %s\n", name.c_str());
    return;
  }
  sig_atomic_t heard = signals_heard;
  char buf[4096];
  ssize_t n;
  std::string held;
  while (signals_heard == heard && ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)))
    if (n > 0) type_bytes(held, buf, static_cast<size_t>(n), false);
  type_bytes(held, nullptr, 0, true);
  close(fd);
}

// The program takes the terminal; a window still up shows what the console has shown so far
// meanwhile (after a game: the cleared screen). False when no process could be started (none
// at all in the browser).
static bool run_sh(const char *script, const char *arg) {
  current_backend()->present();
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    default_signals_for_child(); // a viewer writing to a closed pipe ends as any program would
    if (arg)
      execl("/bin/sh", "sh", "-c", script, "sh", arg, static_cast<char *>(nullptr));
    else
      execl("/bin/sh", "sh", "-c", script, static_cast<char *>(nullptr));
    _exit(127);
  }
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

static bool blank(char c) { return c == ' ' || c == '\t'; }

// "TYPE" as the first word, in any case, with or without a name after it.
static bool starts_type(const std::string &s) {
  return s.size() >= 4 && (s[0] == 'T' || s[0] == 't') && (s[1] == 'Y' || s[1] == 'y') &&
         (s[2] == 'P' || s[2] == 'p') && (s[3] == 'E' || s[3] == 'e') && (s.size() == 4 || blank(s[4]));
}

void run_command(const char *line, const char *file_arg) {
  if (!line) return;
  std::string s = line;
  last_line = s;
  if (s.size() > MAX_COMMAND) return;
  std::string name = file_arg ? file_arg : "";
  if (starts_type(s)) {
    // the log's own name is taken whole; a typed line loses its blanks before the name
    if (file_arg && !name.empty() && s.size() > 5 && s.substr(5) == name) {
      type_file(name);
      return;
    }
    size_t at = 4;
    while (at < s.size() && blank(s[at])) at++;
    if (at == s.size())
      console_printf("Required parameter missing\n");
    else
      type_file(s.substr(at));
    return;
  }
  if (file_arg && s.size() > name.size() && s.compare(s.size() - name.size(), name.size(), name) == 0 &&
      s[s.size() - name.size() - 1] == ' ') {
    std::string viewer = s.substr(0, s.size() - name.size() - 1);
    // A name that begins with "-" or "+" would be read as the viewer's options (vi's +cmd runs
    // a command): "./" keeps it a name of the same file.
    if (name[0] == '-' || name[0] == '+') name = "./" + name;
    // a viewer that cannot be started gives way to TYPE: the log is shown all the same
    if (!run_sh((viewer + " \"$1\"").c_str(), name.c_str())) type_file(name);
    return;
  }
  run_sh(s.c_str(), nullptr);
}
