// --sample through the real program: the game on the sample beside the program, played in the
// data folder's play/, the same game as in a folder of its own; the player's files from where
// the game was started; what it finds in its way; and the line for a player without RDD.CFG.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;

const char GAME_KEYS[] = "SPACE*5 k SPACE*4 u SPACE*2 SHOT=shot.png ESC\n";
const char NOTE[] = "(travekon --sample plays on the sample that came with the game)\n";

std::string q(const std::string &s) { return fixture::shell_quote(s); }

std::string program_folder() { return fs::path(fixture::game_bin()).parent_path().string(); }
std::string built_sample() { return fs::canonical(program_folder() + "/sample").string(); }

std::vector<std::string> words_of(const std::string &text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The program (or bin) with the environment given as NAME=VALUE words (HOME and XDG_DATA_HOME
// unset unless given), started in dir; stderr into dir/err.txt.
fixture::run_result run(const std::string &dir, const std::string &env, const std::string &args,
                        const std::string &input = "", const std::string &bin = fixture::game_bin()) {
  return fixture::run_in(
      dir, "env", "-u HOME -u XDG_DATA_HOME " + env + " " + q(bin) + " " + args + " 2> err.txt", input);
}

// The one trade log a game left in dir (files named by a stock code).
std::string log_in(const std::string &dir) {
  std::string found;
  for (const fs::directory_entry &e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    EXPECT_TRUE(found.empty()) << "a second log " << name;
    found = fixture::read_bytes(e.path().string());
  }
  return found;
}

int mode_of(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

std::string link_of(const std::string &path) {
  char buf[PATH_MAX];
  ssize_t n = readlink(path.c_str(), buf, sizeof buf);
  return n < 0 ? "" : std::string(buf, static_cast<size_t>(n));
}

} // namespace

// The play folder holds the game's list, the link, the log and the script's screenshot; the
// words' files are where the player started; the log is the one of the same game played on the
// sample in a folder of its own.
TEST(Sample, PlaysTheSameGameInThePlayFolder) {
  std::string root = fixture::make_temp_dir("sample");
  std::string start = root + "/start", data = root + "/data", play = data + "/travekon/play/";
  fs::create_directories(start);
  fixture::write_text(start + "/game.keys", GAME_KEYS);
  fixture::run_result r = run(
      start, "XDG_DATA_HOME=" + q(data),
      "--sample --headless --no-results --clock=7 --keys=game.keys --record=rec.keys --key-times=times.txt");
  ASSERT_EQ(r.exit_code, 0) << fixture::read_bytes(start + "/err.txt");
  EXPECT_EQ(fixture::read_bytes(start + "/err.txt"), "");
  EXPECT_NE(fixture::read_bytes(start + "/rec.keys").find("CLOCK=7"), std::string::npos);
  EXPECT_FALSE(fixture::read_bytes(start + "/times.txt").empty());
  EXPECT_FALSE(fixture::read_bytes(play + "shot.png").empty());
  EXPECT_EQ(mode_of(data + "/travekon"), 0700);
  EXPECT_EQ(mode_of(play), 0700);

  EXPECT_EQ(link_of(play + "sample"), built_sample());
  std::string list;
  for (const std::string &w : words_of(fixture::read_bytes(built_sample() + "/RDD.CFG")))
    list += "sample/" + w + "\n";
  EXPECT_EQ(fixture::read_bytes(play + "RDD.CFG"), list);
  for (const fs::directory_entry &e : fs::directory_iterator(play))
    EXPECT_NE(e.path().filename().string()[0], '.') << "left behind: " << e.path();

  // the same keys in a folder of its own whose RDD.CFG names the sample's files
  std::string own = root + "/own";
  fs::create_directories(own);
  fs::create_directory_symlink(built_sample(), own + "/s");
  std::string own_list;
  for (const std::string &w : words_of(fixture::read_bytes(built_sample() + "/RDD.CFG")))
    own_list += "s/" + w + "\n";
  fixture::write_text(own + "/RDD.CFG", own_list);
  fixture::run_result plain = run(own, "XDG_DATA_HOME=" + q(root + "/data2"),
                                  "--headless --no-results --clock=7 --keys=" + q(start + "/game.keys"));
  ASSERT_EQ(plain.exit_code, 0);
  std::string log = log_in(play);
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(log, log_in(own));
  EXPECT_EQ(r.out, plain.out);
}

// The play folder is the data folder's, by the history's rules; standard input stays the keys'.
TEST(Sample, PlaysInTheDataFolder) {
  struct row {
    const char *env;    // with ROOT for the test's folder
    const char *folder; // the play folder under ROOT, or null for a refusal
  };
  const row rows[] = {
      {"XDG_DATA_HOME=ROOT/xdg HOME=ROOT/home", "/xdg/travekon/play"},
      {"HOME=ROOT/home", "/home/.local/share/travekon/play"},
      {"XDG_DATA_HOME=xdg HOME=ROOT/home", "/home/.local/share/travekon/play"}, // not a full path
      {"XDG_DATA_HOME=xdg", nullptr},
      {"", nullptr},
  };
  for (const row &c : rows) {
    SCOPED_TRACE(c.env);
    std::string root = fixture::make_temp_dir("sample-data"), env = c.env;
    for (size_t at; (at = env.find("ROOT")) != std::string::npos;) env.replace(at, 4, root);
    fixture::run_result r = run(root, env, "--sample --headless --no-results --clock=7 --keys=-", GAME_KEYS);
    if (!c.folder) {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.out,
                "error : --sample: no folder to play in: neither XDG_DATA_HOME (a full path) nor HOME is "
                "set\n");
      continue;
    }
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_FALSE(log_in(root + c.folder).empty());
    EXPECT_FALSE(fixture::read_bytes(root + c.folder + "/shot.png").empty());
  }
}

// A link or a list from before (a sample that has moved, a list of the player's) is replaced;
// anything else in the link's place stops the run before the game and is left as it is.
TEST(Sample, ReplacesWhatIsStale) {
  std::string root = fixture::make_temp_dir("sample-stale"), play = root + "/travekon/play/";
  fs::create_directories(play);
  fs::create_directory_symlink(root + "/moved", play + "sample");
  fixture::write_text(play + "RDD.CFG", "mine.dpac\n");
  std::string env = "XDG_DATA_HOME=" + q(root);
  fixture::run_result r = run(root, env, "--sample --headless --no-results --clock=7 --keys=-", GAME_KEYS);
  EXPECT_EQ(r.exit_code, 0) << fixture::read_bytes(root + "/err.txt");
  EXPECT_EQ(link_of(play + "sample"), built_sample());
  EXPECT_EQ(words_of(fixture::read_bytes(play + "RDD.CFG"))[0],
            "sample/" + words_of(fixture::read_bytes(built_sample() + "/RDD.CFG"))[0]);

  // a folder or a file of the player's in the link's place
  for (bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "a folder" : "a file");
    fs::remove_all(play + "sample");
    if (folder) {
      fs::create_directory(play + "sample");
      fixture::write_text(play + "sample/mine.txt", "mine");
    } else {
      fixture::write_text(play + "sample", "mine");
    }
    r = run(root, env, "--sample --headless --no-results --clock=7 --keys=-", GAME_KEYS);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "error : --sample: " + play +
                         "sample is in the way of the link to the sample (it is no link): move it away\n");
    EXPECT_EQ(fixture::read_bytes(play + (folder ? "sample/mine.txt" : "sample")), "mine");
  }
  for (const fs::directory_entry &e : fs::directory_iterator(play))
    EXPECT_NE(e.path().filename().string()[0], '.') << "left behind: " << e.path();
}

// The sample is found from the program's own folder: ../share/travekon/sample/ as installed,
// sample/ as built; a program with neither says where it looked.
TEST(Sample, FindsTheSampleBesideTheProgram) {
  struct row {
    const char *program, *sample; // under the test's folder; no sample: null
  };
  const row rows[] = {
      {"games/travekon", "share/travekon/sample"},
      {"bin/travekon", "share/travekon/sample"},
      {"build/travekon", "build/sample"},
      {"alone/travekon", nullptr},
  };
  for (const row &c : rows) {
    SCOPED_TRACE(c.program);
    std::string root = fixture::make_temp_dir("sample-beside"), program = root + "/" + c.program;
    fs::create_directories(fs::path(program).parent_path());
    fs::copy_file(fixture::game_bin(), program);
    if (c.sample) {
      fs::create_directories(fs::path(root + "/" + c.sample).parent_path());
      fs::create_directory_symlink(built_sample(), root + "/" + c.sample);
    }
    fixture::run_result r =
        run(root, "XDG_DATA_HOME=" + q(root + "/data"), "--sample --print-bars --clock=7", "", program);
    if (c.sample) {
      EXPECT_EQ(r.exit_code, 0) << r.out;
      EXPECT_EQ(r.out.rfind("540", 0), 0u) << r.out; // code,name of one of the sample's stocks
      EXPECT_EQ(link_of(root + "/data/travekon/play/sample"), built_sample());
    } else {
      std::string folder = fs::path(program).parent_path().string();
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.out, "error : --sample: no sample beside the program (neither " + folder +
                           "/../share/travekon/sample/ nor " + folder + "/sample/ holds an RDD.CFG)\n");
    }
  }
}

// Without RDD.CFG the game says what it always said on standard output; standard error adds
// the way to the sample when the program has one.
TEST(Sample, NoListNamesTheSampleBesideTheProgram) {
  std::string root = fixture::make_temp_dir("sample-note");
  fixture::run_result r = run(root, "PATH=/nonexistent", "--headless --keys=-", "ESC\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1), "error : can't open RDD.CFG\n");
  EXPECT_EQ(fixture::read_bytes(root + "/err.txt"), NOTE);

  fs::create_directories(root + "/alone");
  fs::copy_file(fixture::game_bin(), root + "/alone/travekon");
  fixture::run_result alone =
      run(root, "PATH=/nonexistent", "--headless --keys=-", "ESC\n", root + "/alone/travekon");
  EXPECT_EQ(alone.out, r.out);
  EXPECT_EQ(fixture::read_bytes(root + "/err.txt"), "");
}
