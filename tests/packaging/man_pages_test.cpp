// The manual pages as man shows them say, word for word, every block of what the programs say
// when asked for help: the words, the keys, the usage of every command.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

const std::string CLEAR = "\x1b[2J"; // the game clears its terminal first

// Blanks and line ends as single blanks.
std::string plain(const std::string &s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' || c == '\n' || c == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The blocks of a help text (lines between blank lines), each as plain words.
std::vector<std::string> blocks_of(std::string help) {
  for (size_t at; (at = help.find(CLEAR)) != std::string::npos;) help.erase(at, CLEAR.size());
  std::vector<std::string> blocks;
  std::istringstream in(help + "\n");
  std::string block;
  for (std::string line; std::getline(in, line);) {
    if (!plain(line).empty()) {
      block += line + "\n";
      continue;
    }
    if (!block.empty()) blocks.push_back(plain(block));
    block.clear();
  }
  return blocks;
}

} // namespace

TEST(ManPages, SayWhatHelpSays) {
  struct row {
    const char *page;
    std::string program;
    std::vector<const char *> asks; // the words that ask the program for help
  };
  const row rows[] = {
      {"travekon.6", fixture::game_bin(), {"--help"}},
      {"dpac.1",
       getenv("DPAC_BIN"),
       {"--help", "build --help", "import --help", "dump --help", "sample --help"}},
  };
  std::string dir = fixture::make_temp_dir("man");
  for (const row &r : rows) {
    SCOPED_TRACE(r.page);
    fixture::run_result shown = fixture::run_in(
        dir, "env", std::string("LC_ALL=C.UTF-8 MANWIDTH=100 man -l ") + TEST_PACKAGING_DIR + "/" + r.page);
    ASSERT_EQ(shown.exit_code, 0);
    std::string page = plain(shown.out);
    int blocks = 0;
    for (const char *ask : r.asks) {
      fixture::run_result help =
          fixture::run_in(dir, "env", "TRAVEKON_LANG=en " + fixture::shell_quote(r.program) + " " + ask);
      ASSERT_EQ(help.exit_code, 0) << ask;
      for (const std::string &block : blocks_of(help.out)) {
        EXPECT_NE(page.find(block), std::string::npos) << ask << ": the page lacks\n" << block;
        blocks++;
      }
    }
    EXPECT_GE(blocks, 5);
  }
}
