// The key-script parser on any text: it accepts the script or names the bad token, and the
// keys it accepted read back until ESC.
#include "platform/platform.h"

#include "platform/key_script.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  key_script_reset();
  std::string err;
  if (!load_key_script(text, &err)) {
    if (err.rfind("error : ", 0) != 0) {
      fprintf(stderr, "a refused script without its message: \"%s\"\n", err.c_str());
      abort();
    }
    return 0;
  }
  // A repeat may hold millions of keys; a few thousand show that reading them is safe.
  for (int i = 0; i < 4096; i++) script_next_key();
  return 0;
}
