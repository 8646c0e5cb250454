// Every test binary starts with the paths of the built programs and of the source tree in its
// environment, so tests find them however they are run (ctest or by hand).
#include <cstdlib>

namespace {
struct test_env {
  test_env() {
    setenv("TRAVEKON_BIN", TEST_TRAVEKON_BIN, 0);
    setenv("DPAC_BIN", TEST_DPAC_BIN, 0);
    setenv("SOURCE_DIR", TEST_SOURCE_DIR, 0);
  }
} env;
} // namespace
