// The benchmarks' shared helpers.
#include "bench_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace bench {

std::string game_binary() { return TRAVEKON_BIN; }
std::string dpac_binary() { return DPAC_BIN; }
std::string sample_dir() { return SAMPLE_DIR; }

namespace {
struct scratch {
  std::string path;
  ~scratch() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
} made;
} // namespace

std::string scratch_dir() {
  if (made.path.empty()) {
    // In memory where there is such a folder: the game flushes its log and its history to the
    // disk (keep_file), and a busy disk's flush would be timed, not the game.
    char in_memory[] = "/dev/shm/tvkb-XXXXXX", templ[] = "/tmp/tvkb-XXXXXX";
    if (mkdtemp(in_memory))
      made.path = in_memory;
    else if (mkdtemp(templ))
      made.path = templ;
    else
      throw std::runtime_error("bench: mkdtemp failed");
  }
  return made.path;
}

void write_text(const std::string &path, const std::string &text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
  if (!f) throw std::runtime_error("bench: can't write " + path);
}

} // namespace bench
