// The programs and the source tree for the tests that run the real binaries. CTest hands a test
// only the first word of its environment list, so the build's own paths stand in for any
// variable that did not arrive (a variable that did, wins).
#pragma once

#include <cstdlib>

namespace e2e_env {
inline const bool ready = [] {
  setenv("TRAVEKON_BIN", E2E_TRAVEKON_BIN, 0);
  setenv("DPAC_BIN", E2E_DPAC_BIN, 0);
  setenv("SOURCE_DIR", E2E_SOURCE_DIR, 0);
  return true;
}();
} // namespace e2e_env
