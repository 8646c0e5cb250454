// Every test binary starts with the paths of the built programs and of the source tree in its
// environment, so tests find them however they are run (ctest or by hand); and with a data
// folder of its own, so that no game of a test goes into the player's history; and without a
// language of the player's (TRAVEKON_LANG).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
struct test_env {
  pid_t owner = getpid();
  std::string data;
  test_env() {
    setenv("TRAVEKON_BIN", TEST_TRAVEKON_BIN, 0);
    setenv("DPAC_BIN", TEST_DPAC_BIN, 0);
    setenv("SOURCE_DIR", TEST_SOURCE_DIR, 0);
    unsetenv("TRAVEKON_LANG"); // a player's language in the environment changes no test
    const char *base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/travekon-data-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) data = buf.data();
    // no folder: a path that cannot be made, so the history still never reaches the player's
    setenv("XDG_DATA_HOME", data.empty() ? "/nonexistent/travekon-test-data" : data.c_str(), 1);
  }
  ~test_env() {
    if (getpid() != owner || data.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
  }
} env;
} // namespace
