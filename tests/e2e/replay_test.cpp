// Golden replays: the long games of tests/replays/replays.list, played on the sample data and
// diffed against their expected trade log, final text dump and screenshot digests: of the PNG
// files' bytes, and of the pictures they decode to (NAME.pixels, one colour number a pixel, so
// a change of the PNG encoder shows the pictures stayed the same). Each game is played once
// more from its --record file, which must give the same log and final screenshot.
//
// TRAVEKON_UPDATE_REPLAYS=1 writes the expected files from this run instead (look at the
// screenshots it leaves in the printed directories before committing them).
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/png_read.h"
#include "support/fixture.h"

namespace {

struct replay_row {
  std::string name;
  long clock;
  std::string options;
};

std::string replays_dir() { return fixture::source_dir() + "/tests/replays"; }

void write_bytes(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::vector<replay_row> read_list() {
  std::vector<replay_row> rows;
  std::ifstream in(replays_dir() + "/replays.list");
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    replay_row row;
    if (!(words >> row.name >> row.clock)) continue;
    std::getline(words, row.options);
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> files_in(const std::string &dir) {
  std::vector<std::string> names;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d)) names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The trade log is the file named by the stock's code.
std::string log_name_in(const std::string &dir) {
  for (const std::string &n : files_in(dir))
    if (!n.empty() && std::all_of(n.begin(), n.end(), [](char c) { return isdigit((unsigned char)c); }))
      return n;
  return "";
}

// "DIGEST  NAME" lines of every screenshot, as sha256sum writes them.
std::string shot_digests(const std::string &dir) {
  std::string names;
  for (const std::string &n : files_in(dir))
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".png") == 0) names += " " + fixture::shell_quote(n);
  if (names.empty()) return "";
  return fixture::run_in(dir, "sha256sum", names).out;
}

// The same lines for the decoded pictures: the digest of each one's colour numbers, row after
// row, one byte a pixel.
std::string pixel_digests(const std::string &dir) {
  std::string raw = dir + "/pixels", names;
  fixture::run_in(dir, "mkdir", "-p pixels");
  for (const std::string &n : files_in(dir)) {
    if (n.size() <= 4 || n.compare(n.size() - 4, 4, ".png") != 0) continue;
    screen_shot shot;
    if (!read_shot(dir + "/" + n, &shot)) return "cannot decode " + n;
    write_bytes(raw + "/" + n, std::string(shot.pixels.begin(), shot.pixels.end()));
    names += " " + fixture::shell_quote(n);
  }
  if (names.empty()) return "";
  return fixture::run_in(raw, "sha256sum", names).out;
}

TEST(GoldenReplays, EveryGameOfTheListPlaysAsExpected) {
  std::vector<replay_row> rows = read_list();
  ASSERT_GE(rows.size(), 4u);
  const bool update = getenv("TRAVEKON_UPDATE_REPLAYS") != nullptr;
  for (const replay_row &row : rows) {
    SCOPED_TRACE(row.name);
    std::string dir = fixture::make_temp_dir("replay-" + row.name);
    ASSERT_EQ(fixture::run_dpac(dir, "sample .").exit_code, 0);
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1); // the results screen shows its history
    std::string keys = replays_dir() + "/" + row.name + ".keys";
    std::string args = "--headless --clock=" + std::to_string(row.clock) + " " + row.options +
                       " --keys=" + fixture::shell_quote(keys) + " --record=record.keys";
    fixture::run_result r = fixture::run_game(dir, args);
    EXPECT_EQ(r.exit_code, 0);
    std::string log_file = log_name_in(dir);
    ASSERT_FALSE(log_file.empty()) << "no trade log in " << dir;
    std::string log = fixture::read_bytes(dir + "/" + log_file);
    std::string text = fixture::read_bytes(dir + "/final.txt");
    std::string digests = shot_digests(dir);
    std::string pixels = pixel_digests(dir);
    ASSERT_FALSE(text.empty()) << "the keys end without TEXT=final.txt";
    ASSERT_NE(digests.find("final.png"), std::string::npos) << "the keys end without SHOT=final.png";
    std::string base = replays_dir() + "/" + row.name;
    if (update) {
      write_bytes(base + ".log", log);
      write_bytes(base + ".txt", text);
      write_bytes(base + ".sha256", digests);
      write_bytes(base + ".pixels", pixels);
      printf("%s: log %s, screenshots in %s\n", row.name.c_str(), log_file.c_str(), dir.c_str());
    } else {
      EXPECT_EQ(log, fixture::read_bytes(base + ".log"));
      EXPECT_EQ(text, fixture::read_bytes(base + ".txt"));
      EXPECT_EQ(digests, fixture::read_bytes(base + ".sha256"));
      EXPECT_EQ(pixels, fixture::read_bytes(base + ".pixels"));
      if (row.name == "results") { // the README shows this one
        EXPECT_EQ(fixture::read_bytes(dir + "/results.png"),
                  fixture::read_bytes(fixture::source_dir() + "/docs/results.png"));
      }
    }

    // The same game from its record, with the final screenshot asked for at the last key.
    std::string record = fixture::read_bytes(dir + "/record.keys");
    ASSERT_EQ(record.rfind("CLOCK=" + std::to_string(row.clock), 0), 0u) << record.substr(0, 40);
    while (!record.empty() && isspace((unsigned char)record.back())) record.pop_back();
    size_t last = record.find_last_of(" \t\n");
    ASSERT_NE(last, std::string::npos);
    record.insert(last + 1, "SHOT=again.png ");
    write_bytes(dir + "/again.keys", record);
    ASSERT_EQ(std::rename((dir + "/" + log_file).c_str(), (dir + "/first.log").c_str()), 0);
    fixture::run_result again = fixture::run_game(dir, "--headless " + row.options + " --keys=again.keys");
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_EQ(fixture::read_bytes(dir + "/" + log_file), log);
    EXPECT_EQ(fixture::read_bytes(dir + "/again.png"), fixture::read_bytes(dir + "/final.png"));
  }
}

// The README's picture is what docs/screenshot.keys makes of the sample data today.
TEST(GoldenReplays, ReadmePictureIsWhatItsKeysMake) {
  std::string dir = fixture::make_temp_dir("readme-picture");
  ASSERT_EQ(fixture::run_dpac(dir, "sample .").exit_code, 0);
  std::string docs = fixture::source_dir() + "/docs";
  std::string keys = fixture::read_bytes(docs + "/screenshot.keys");
  const std::string shot = "SHOT=../../docs/screenshot.png";
  size_t at = keys.find(shot);
  ASSERT_NE(at, std::string::npos) << "docs/screenshot.keys no longer writes docs/screenshot.png";
  keys.replace(at, shot.size(), "SHOT=readme.png");
  write_bytes(dir + "/readme.keys", keys);
  fixture::run_result r = fixture::run_game(dir, "--headless --clock=20240 --keys=readme.keys");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(fixture::read_bytes(dir + "/readme.png"), fixture::read_bytes(docs + "/screenshot.png"))
      << "make it again: in build/sample, ../travekon --headless --clock=20240 --shots=../../docs "
         "--keys=../../docs/screenshot.keys";
}

} // namespace
