// The headless backend: the planes live in memory only. No window, no sound, never sleeps.
#include <cstdio>

#include "platform/backend.h"

struct headless : backend {
  bool open(const char *, std::string *) override { return true; }
  void close() override {}
  void shut() override {}
  uint16_t wait_key(key_wait) override { return KEY_ESC; } // no keys but a script's
  void show() override {}
  void present() override {}
  void sound_beep() override {
    std::fputc('\a', stdout);
    std::fflush(stdout);
  }
};

backend *headless_backend() {
  static headless b;
  return &b;
}
