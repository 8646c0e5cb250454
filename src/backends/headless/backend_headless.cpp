// The headless backend: the planes live in memory only. No window, no sound, never sleeps.
#include <cstdio>

#include "platform/backend.h"

struct headless : quiet_backend { // no keys but a script's
  void sound_beep() override {
    std::fputc('\a', stdout);
    std::fflush(stdout);
  }
};

backend *headless_backend() {
  static headless b;
  return &b;
}
