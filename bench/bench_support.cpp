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
    char templ[] = "/tmp/tvkb-XXXXXX";
    if (!mkdtemp(templ)) throw std::runtime_error("bench: mkdtemp failed");
    made.path = templ;
  }
  return made.path;
}

void write_text(const std::string &path, const std::string &text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
  if (!f) throw std::runtime_error("bench: can't write " + path);
}

} // namespace bench
