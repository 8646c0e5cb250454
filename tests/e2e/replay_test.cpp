// Golden replays: the long games of tests/replays/replays.list, played on the sample data and
// diffed against their expected trade log, final text dump and screenshot digests: of the PNG
// files' bytes, and of the pictures they decode to (NAME.pixels, one colour number a pixel, so
// a change of the PNG encoder shows the pictures stayed the same). Each game is played once
// more from its --record file, which must give the same log and final screenshot (without its
// --lang or --assist: the same log, and without --assist the same output). A row of --history shows the games
// of NAME.csv, its history.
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

// The options less a --lang= word and --assist, which change only what the screens show: what
// the same keys play in the described game.
std::string without_display_words(const std::string &options) {
  std::istringstream words(options);
  std::string out;
  for (std::string w; words >> w;)
    if (w.rfind("--lang=", 0) != 0 && w != "--assist") out += (out.empty() ? "" : " ") + w;
  return out;
}

// What of a text in English is not English: every line with a character above ASCII but the
// yen sign and the stock's name, which is data (as "[5401] NAME" shows it).
std::string not_english(const std::string &text) {
  std::string found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    bool name = false; // within "[digits] NAME"
    for (size_t i = 0; i < line.size(); i++) {
      unsigned char c = static_cast<unsigned char>(line[i]);
      if (c == ' ' && name && i > 0 && line[i - 1] != ']') name = false;
      if (c == ']') {
        size_t open = line.rfind('[', i);
        name = open != std::string::npos && open + 1 < i && i + 1 < line.size() && line[i + 1] == ' ' &&
               line.find_first_not_of("0123456789", open + 1) == i;
      }
      if (c < 0x80 || name) continue;
      if (line.compare(i, 2, "\xC2\xA5") == 0) {
        i++;
        continue;
      }
      found += line + "\n";
      break;
    }
  }
  return found;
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
    std::string history = fixture::read_bytes(replays_dir() + "/" + row.name + ".csv");
    if (!history.empty()) { // the history the row starts with
      fixture::run_in(dir, "mkdir", "-p data/travekon");
      write_bytes(dir + "/data/travekon/history.csv", history);
    }
    const bool plays = row.options.find("--history") == std::string::npos; // else only the picture
    std::string keys = replays_dir() + "/" + row.name + ".keys";
    std::string args = "--headless --clock=" + std::to_string(row.clock) + " " + row.options +
                       " --keys=" + fixture::shell_quote(keys) + " --record=record.keys";
    fixture::run_result r = fixture::run_game(dir, args);
    EXPECT_EQ(r.exit_code, 0);
    std::string log_file = log_name_in(dir);
    ASSERT_EQ(log_file.empty(), !plays) << "a trade log, of a game, in " << dir;
    std::string log = plays ? fixture::read_bytes(dir + "/" + log_file) : "";
    std::string text = fixture::read_bytes(dir + "/final.txt");
    std::string digests = shot_digests(dir);
    std::string pixels = pixel_digests(dir);
    ASSERT_FALSE(text.empty()) << "the keys end without TEXT=final.txt";
    ASSERT_NE(digests.find("final.png"), std::string::npos) << "the keys end without SHOT=final.png";
    // in English: no Japanese on any text screen or the terminal, but the stock's name
    if (row.options.find("--lang=en") != std::string::npos) {
      for (const std::string &n : files_in(dir))
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".txt") == 0) {
          EXPECT_EQ(not_english(fixture::read_bytes(dir + "/" + n)), "") << n;
        }
      if (plays) {
        EXPECT_EQ(not_english(r.out), "") << "the terminal";
      }
    }
    std::string base = replays_dir() + "/" + row.name;
    if (update) {
      if (plays) write_bytes(base + ".log", log);
      write_bytes(base + ".txt", text);
      write_bytes(base + ".sha256", digests);
      write_bytes(base + ".pixels", pixels);
      printf("%s: log %s, screenshots in %s\n", row.name.c_str(), log_file.c_str(), dir.c_str());
    } else {
      EXPECT_EQ(log, fixture::read_bytes(base + ".log"));
      EXPECT_EQ(text, fixture::read_bytes(base + ".txt"));
      EXPECT_EQ(digests, fixture::read_bytes(base + ".sha256"));
      EXPECT_EQ(pixels, fixture::read_bytes(base + ".pixels"));
      // the README shows these
      const std::pair<const char *, const char *> readme_pictures[] = {
          {"results", "results.png"}, {"assist", "assist-4.png"}, {"review", "review-after.png"}};
      for (const auto &[game, shot] : readme_pictures)
        if (row.name == game) {
          EXPECT_EQ(fixture::read_bytes(dir + "/" + shot),
                    fixture::read_bytes(fixture::source_dir() + "/docs/" + game + ".png"))
              << shot;
        }
    }

    if (!plays) continue;

    // The same game from its record, with the final screenshot asked for at the last key. A
    // record of a game with a language plays the same game without it: the same trade log.
    std::string record = fixture::read_bytes(dir + "/record.keys");
    ASSERT_EQ(record.rfind("CLOCK=" + std::to_string(row.clock), 0), 0u) << record.substr(0, 40);
    while (!record.empty() && isspace((unsigned char)record.back())) record.pop_back();
    size_t last = record.find_last_of(" \t\n");
    ASSERT_NE(last, std::string::npos);
    record.insert(last + 1, "SHOT=again.png ");
    write_bytes(dir + "/again.keys", record);
    ASSERT_EQ(std::rename((dir + "/" + log_file).c_str(), (dir + "/first.log").c_str()), 0);
    std::string options = without_display_words(row.options);
    fixture::run_result again = fixture::run_game(dir, "--headless " + options + " --keys=again.keys");
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_EQ(fixture::read_bytes(dir + "/" + log_file), log);
    // --assist prints nothing: the terminal gets what the described game gives it
    if (row.options.find("--lang=") == std::string::npos) {
      EXPECT_EQ(again.out, r.out);
    }
    if (options == row.options) {
      EXPECT_EQ(fixture::read_bytes(dir + "/again.png"), fixture::read_bytes(dir + "/final.png"));
    }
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
