// The data list on any text, found along any PATH: read_rdd_cfg as the start-up calls it.
//
// Input: byte 0 gives what the four directories d0..d3 hold under the name RDD.CFG (two bits
// each: nothing, a regular file, a directory, a link to a regular file), byte 1 the same for
// the current directory (bits 0-1) and whether PATH is set at all (bit 2). Then the PATH text up
// to the first NUL, in which "%0".."%3" stand for the directories' absolute paths; then the
// contents of the files, NUL between them, for the current directory and d0..d3 in that order.
// Which file is found and the words it gives are worked out here on their own.
#include "market/market.h"

#include "fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string root, cwd_dir, game_dir;
std::string dirs[4];
std::string saved_path;
bool path_was_set;

enum holds { NOTHING, REGULAR, DIRECTORY, LINK };

void clear(const std::string &dir) {
  std::string name = dir + "/RDD.CFG";
  if (unlink(name.c_str()) != 0) rmdir(name.c_str());
  unlink((dir + "/list").c_str());
}

void make(const std::string &dir, holds what, const std::string &text) {
  std::string name = dir + "/RDD.CFG";
  std::string file = what == LINK ? dir + "/list" : name;
  if (what == DIRECTORY) {
    if (mkdir(name.c_str(), 0700) != 0) abort();
    return;
  }
  if (what == NOTHING) return;
  FILE *f = fopen(file.c_str(), "wb");
  if (!f) abort();
  if (!text.empty()) fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  if (what == LINK && symlink(file.c_str(), name.c_str()) != 0) abort();
}

bool regular(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The list the reader should find: the current directory's, else the first along PATH.
std::string expected_file(bool path_set, const std::string &path) {
  if (regular("RDD.CFG")) return "RDD.CFG";
  if (!path_set) return "";
  size_t at = 0;
  for (;;) {
    size_t end = path.find(':', at);
    std::string dir = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!dir.empty()) {
      std::string candidate = dir + (dir.back() == '/' ? "" : "/") + "RDD.CFG";
      if (regular(candidate)) return candidate;
    }
    if (end == std::string::npos) return "";
    at = end + 1;
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char dir[] = "/tmp/travekon-fuzz-rdd-XXXXXX";
  if (!mkdtemp(dir)) abort();
  root = dir;
  cwd_dir = root + "/cwd";
  if (mkdir(cwd_dir.c_str(), 0700) != 0) abort();
  for (int i = 0; i < 4; i++) {
    dirs[i] = root + "/d" + std::to_string(i);
    if (mkdir(dirs[i].c_str(), 0700) != 0) abort();
  }
  const char *p = getenv("PATH");
  path_was_set = p != nullptr;
  if (p) saved_path = p;
  char here[4096];
  if (!getcwd(here, sizeof here)) abort();
  game_dir = here;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  std::string rest(reinterpret_cast<const char *>(data) + 2, size - 2);
  size_t nul = rest.find('\0');
  std::string path_text = rest.substr(0, nul);
  std::vector<std::string> texts;
  if (nul != std::string::npos) {
    size_t at = nul + 1;
    while (texts.size() < 5) {
      size_t end = rest.find('\0', at);
      texts.push_back(rest.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  texts.resize(5);
  std::string path;
  for (size_t i = 0; i < path_text.size(); i++) {
    if (path_text[i] == '%' && i + 1 < path_text.size() && path_text[i + 1] >= '0' &&
        path_text[i + 1] <= '3') {
      path += dirs[path_text[i + 1] - '0'];
      i++;
    } else {
      path += path_text[i];
    }
  }
  bool path_set = (data[1] & 4) == 0;

  make(cwd_dir, holds(data[1] & 3), texts[0]);
  for (int i = 0; i < 4; i++) make(dirs[i], holds(data[0] >> (2 * i) & 3), texts[size_t(i) + 1]);
  // putenv of one buffer: setenv keeps every value it was given, which grows without end here
  static char path_entry[1 << 20];
  if (path_set && path.size() + 6 > sizeof path_entry) path.resize(sizeof path_entry - 6);
  snprintf(path_entry, sizeof path_entry, "PATH=%s", path.c_str());
  if (path_set)
    putenv(path_entry);
  else
    unsetenv("PATH");
  if (chdir(cwd_dir.c_str()) != 0) abort();
  snprintf(rdd_name, sizeof rdd_name, "RDD.CFG");

  std::string found = expected_file(path_set, path);
  std::vector<std::string> want;
  std::string word, refusal;
  std::string text = found.empty() ? "" : read_file(found);
  for (size_t i = 0; i <= text.size() && refusal.empty(); i++) {
    char c = i < text.size() ? text[i] : ' ';
    if (!strchr(" \t\n\r\f\v", c)) {
      word += c;
      continue;
    }
    if (word.empty()) continue;
    if (want.size() == MAX_DPAC_FILES)
      refusal = "error : too many dpac data\n";
    else if (word.size() >= DPAC_PATH_SIZE)
      refusal = "error : dpac_file[] name over 63 characters (" + word.substr(0, DPAC_PATH_SIZE) +
                (word.size() > DPAC_PATH_SIZE ? "..." : "") + ")\n";
    want.push_back(word);
    word.clear();
  }
  if (found.empty()) refusal = "error : can't open RDD.CFG\n";

  int16_t n = -1;
  std::string said;
  try {
    n = read_rdd_cfg();
  } catch (const fatal_end &end) {
    said = end.what();
  }
  if (chdir(game_dir.c_str()) != 0) abort();
  static char saved_entry[1 << 16];
  snprintf(saved_entry, sizeof saved_entry, "PATH=%s", saved_path.c_str());
  if (path_was_set)
    putenv(saved_entry);
  else
    unsetenv("PATH");
  clear(cwd_dir);
  for (const std::string &d : dirs) clear(d);

  if (!refusal.empty()) {
    if (said != refusal) fprintf(stderr, "said: %sexpected: %s", said.c_str(), refusal.c_str());
    check(said == refusal, "the refusal");
    return 0;
  }
  check(said.empty(), "a good list refused");
  check(n == int16_t(want.size()), "the count of words");
  for (int16_t i = 0; i < n; i++) {
    check(strlen(dpac_file[i]) < DPAC_PATH_SIZE, "a name without its end");
    check(dpac_file[i] == want[size_t(i)], "a word of the list");
  }
  return 0;
}
