// --sample: a game on the sample that came with the program, played in the player's own folder,
// where the trade logs collect. The play folder's RDD.CFG is the game's own, written at every
// start: a link "sample" to the sample's folder keeps its words short wherever the sample lies.
#include "game/game.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

#include "install_layout.h" // TRAVEKON_SAMPLE_FROM_PROGRAM: the install's own layout

namespace {

const char LINK[] = "sample";

bool has_list(const std::string &folder) {
  struct stat st;
  return stat((folder + "/RDD.CFG").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder of the running program, "" when it cannot be told.
std::string program_folder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

[[noreturn]] void refuse(const std::string &why) { fatal_printf("error : --sample: %s\n", why.c_str()); }

std::string reason(const std::string &what) { return what + ": " + strerror(errno); }

// The words of the sample's RDD.CFG, each as the play folder reaches it through the link.
std::vector<std::string> sample_words(const std::string &sample) {
  std::string list = sample + "/RDD.CFG";
  FILE *f = fopen(list.c_str(), "r");
  if (!f) refuse(reason("can't read " + list));
  std::vector<std::string> words;
  std::string word;
  for (;;) {
    int c = fgetc(f);
    if (c != EOF && !is_blank(c)) {
      word += static_cast<char>(c);
      continue;
    }
    if (!word.empty()) words.push_back(word[0] == '/' ? word : std::string(LINK) + "/" + word);
    word.clear();
    if (c == EOF) break;
  }
  fclose(f);
  return words;
}

// The link play/sample to the sample's folder; a link to elsewhere (a sample that has moved) is
// replaced in one step, so no game ever sees it missing.
void link_sample(const std::string &play, const std::string &sample) {
  std::string link = play + LINK;
  struct stat st;
  if (lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) // the player's own: left alone
    refuse(link + " is in the way of the link to the sample (it is no link): move it away");
  char buf[PATH_MAX];
  ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
  if (n >= 0 && std::string(buf, static_cast<size_t>(n)) == sample) return;
  std::string fresh = play + "." + LINK + "." + std::to_string(getpid());
  unlink(fresh.c_str());
  if (symlink(sample.c_str(), fresh.c_str()) != 0) refuse(reason("can't make the link " + fresh));
  if (rename(fresh.c_str(), link.c_str()) != 0) {
    std::string why = reason("can't put the link to the sample in place of " + link);
    unlink(fresh.c_str());
    refuse(why);
  }
}

// play/RDD.CFG, written beside and renamed over the old one: a game starting meanwhile reads
// the old list or the new one, never a part of one.
void write_list(const std::string &play, const std::vector<std::string> &words) {
  std::string text;
  for (const std::string &w : words) text += w + "\n";
  std::string list = play + "RDD.CFG", fresh = play + ".RDD.CFG." + std::to_string(getpid());
  int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) refuse(reason("can't write " + fresh));
  errno = ENOSPC; // what a short write means
  bool done = write(fd, text.data(), text.size()) == ssize_t(text.size());
  int e = errno;
  if (close(fd) != 0 && done) {
    done = false;
    e = errno;
  }
  if (done && rename(fresh.c_str(), list.c_str()) != 0) {
    done = false;
    e = errno;
  }
  if (!done) {
    unlink(fresh.c_str());
    errno = e;
    refuse(reason("can't write " + list));
  }
}

// A relative file of the player's, as seen from the folder the game was started in.
const char *from_start(const char *path, const std::string &start) {
  static std::deque<std::string> kept; // the words point here for the rest of the run
  if (!path || path[0] == '/') return path;
  if (start.empty()) refuse(reason(std::string("can't tell the folder the game started in, for ") + path));
  kept.push_back(start + "/" + path);
  return kept.back().c_str();
}

} // namespace

std::string sample_folder() {
  std::string program = program_folder();
  if (program.empty()) return "";
  for (const std::string &folder : {program + TRAVEKON_SAMPLE_FROM_PROGRAM, program + "sample"}) {
    if (!has_list(folder)) continue;
    char real[PATH_MAX];
    return realpath(folder.c_str(), real) ? std::string(real) : folder;
  }
  return "";
}

std::string play_folder() {
  std::string data = history_folder();
  return data.empty() ? "" : data + "play/";
}

void play_on_sample(run_words &words) {
  std::string sample = sample_folder();
  if (sample.empty()) {
    std::string program = program_folder();
    if (program.empty()) refuse(reason("can't tell the program's folder (/proc/self/exe)"));
    refuse("no sample beside the program (neither " + program + TRAVEKON_SAMPLE_FROM_PROGRAM + "/ nor " +
           program + "sample/ holds an RDD.CFG)");
  }
  std::string play = play_folder();
  if (play.empty()) refuse("no folder to play in: neither XDG_DATA_HOME (a full path) nor HOME is set");
  char cwd[PATH_MAX];
  std::string start = getcwd(cwd, sizeof cwd) ? cwd : "";
  if (words.keys && strcmp(words.keys, "-") != 0)
    words.keys = from_start(words.keys, start); // - is standard input
  for (std::string run_words::*word : PATH_WORDS)
    if (!(words.*word).empty()) words.*word = from_start((words.*word).c_str(), start);
  std::string failed;
  if (!make_folders(play, &failed)) refuse(reason("can't make " + failed));
  std::vector<std::string> list = sample_words(sample);
  link_sample(play, sample);
  write_list(play, list);
  if (chdir(play.c_str()) != 0) refuse(reason("can't play in " + play));
}
