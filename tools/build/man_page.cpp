// man_page: a manual page made of its template and of what the program itself says when asked
// for help, so the page and --help cannot drift apart.
//
//   man_page TEMPLATE PROGRAM VERSION DATE OUT
//
// The template is roff. "@VERSION@" and "@DATE@" are replaced; a line ".\" @HELP ARGS" is
// replaced by what PROGRAM ARGS writes on standard output (run with TRAVEKON_LANG=en, the
// texts in English where the program has them), turned into roff block by block (blocks are
// separated by blank lines):
//   - a block of "  ITEM  text" lines, each perhaps followed by lines indented further, is a
//     list: one tagged paragraph an item, its text filled;
//   - a block of plain prose (no indent, no double blank) is a paragraph, filled;
//   - anything else (a usage, a table in columns) stays as it is, line for line.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string &why) {
  fprintf(stderr, "man_page: %s\n", why.c_str());
  exit(1);
}

// What the program writes on standard output for these words; a program that fails is a fault.
std::string help_of(const std::string &program, const std::vector<std::string> &words) {
  int pipe_fd[2];
  if (pipe(pipe_fd) != 0) fail("no pipe");
  pid_t pid = fork();
  if (pid < 0) fail("no process");
  if (pid == 0) {
    dup2(pipe_fd[1], 1);
    close(pipe_fd[0]);
    close(pipe_fd[1]);
    std::vector<char *> argv = {const_cast<char *>(program.c_str())};
    for (const std::string &w : words) argv.push_back(const_cast<char *>(w.c_str()));
    argv.push_back(nullptr);
    setenv("TRAVEKON_LANG", "en", 1);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pipe_fd[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(pipe_fd[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(pipe_fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(program + " failed to give its help");
  const std::string CLEAR = "\x1b[2J"; // the game clears its terminal first
  for (size_t at; (at = out.find(CLEAR)) != std::string::npos;) out.erase(at, CLEAR.size());
  return out;
}

// Text as roff reads it: a backslash and every hyphen escaped (options are typed with the
// hyphen-minus), a line that would begin with a request guarded.
std::string roff_text(const std::string &s) {
  std::string out;
  for (char c : s) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

std::string trim(const std::string &s) {
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

size_t indent_of(const std::string &line) {
  size_t n = line.find_first_not_of(' ');
  return n == std::string::npos ? line.size() : n;
}

// "  ITEM  text": the item and its text, or false.
bool item_line(const std::string &line, std::string *item, std::string *text) {
  if (indent_of(line) != 2) return false;
  size_t gap = line.find("  ", 2);
  if (gap == std::string::npos) return false;
  *item = line.substr(2, gap - 2);
  *text = trim(line.substr(gap));
  return !text->empty();
}

std::string list_block(const std::vector<std::string> &lines, bool *ok) {
  std::string out, item, text;
  *ok = false;
  for (const std::string &line : lines) {
    std::string it, tx;
    if (item_line(line, &it, &tx)) {
      if (!item.empty()) out += ".TP\n\\fB" + roff_text(item) + "\\fR\n" + roff_text(text) + "\n";
      item = it;
      text = tx;
    } else if (!item.empty() && indent_of(line) > 2) {
      text += " " + trim(line);
    } else {
      return "";
    }
  }
  out += ".TP\n\\fB" + roff_text(item) + "\\fR\n" + roff_text(text) + "\n";
  *ok = true;
  return out;
}

std::string block_to_roff(const std::vector<std::string> &lines) {
  bool ok = false;
  std::string list = list_block(lines, &ok);
  if (ok) return list;
  bool prose = lines[0].rfind("usage", 0) != 0;
  for (const std::string &line : lines)
    prose = prose && indent_of(line) == 0 && line.find("  ") == std::string::npos;
  std::string out = ".PP\n";
  if (prose) {
    for (const std::string &line : lines) out += roff_text(line) + "\n";
    return out;
  }
  out += ".nf\n";
  for (const std::string &line : lines) out += (line.empty() ? "" : roff_text(line)) + "\n";
  return out + ".fi\n";
}

std::string help_to_roff(const std::string &help) {
  std::istringstream in(help);
  std::string out;
  std::vector<std::string> block;
  for (std::string line;;) {
    bool more = static_cast<bool>(std::getline(in, line));
    while (more && !line.empty() && line.back() == ' ') line.pop_back();
    if (more && !line.empty()) {
      block.push_back(line);
      continue;
    }
    if (!block.empty()) out += block_to_roff(block);
    block.clear();
    if (!more) break;
  }
  return out;
}

std::string replaced(std::string s, const std::string &from, const std::string &to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
    s.replace(at, from.size(), to);
  return s;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: man_page TEMPLATE PROGRAM VERSION DATE OUT\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) fail(std::string("can't read ") + argv[1]);
  const std::string HELP = ".\\\" @HELP";
  std::string page;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(HELP, 0) == 0) {
      std::istringstream words(line.substr(HELP.size()));
      std::vector<std::string> args;
      for (std::string w; words >> w;) args.push_back(w);
      page += help_to_roff(help_of(argv[2], args));
      continue;
    }
    page += replaced(replaced(line, "@VERSION@", argv[3]), "@DATE@", argv[4]) + "\n";
  }
  std::ofstream out(argv[5], std::ios::binary);
  out << page;
  out.close();
  if (!out) fail(std::string("can't write ") + argv[5]);
  return 0;
}
