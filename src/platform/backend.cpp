// Choosing the backend, and the screen's opening and closing that every backend shares.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backend.h"
#include "console.h"
#include "drawing.h"
#include "key_script.h"
#include "planes.h"
#include "quit.h"

static backend *chosen;
static std::string title;

void platform_open(backend *b, const char *window_title) {
  chosen = b;
  title = window_title ? window_title : "";
  install_signal_handlers();
}

int window_scale;
int window_pace_ms = -1;

void set_window_options(int scale, int pace_ms) {
  window_scale = scale;
  window_pace_ms = pace_ms;
}

// Before platform_open (a test of a library of the game) nothing is shown: the screen is the
// planes in memory, the keys are a script's, the beep is only counted, nothing is kept.
namespace {
struct unattached : quiet_backend {};
} // namespace

backend *current_backend() {
  static unattached none;
  return chosen ? chosen : &none;
}

bool graphics_try_start(std::string *why) {
  std::string err;
  if (!graphics_is_open && !current_backend()->open(title.c_str(), &err)) {
    if (why) *why = err;
    return false;
  }
  graphics_is_open = true;
  plane_pages_at_hand();
  reset_drawing_state();
  cleardevice();
  clear_text_plane();
  console_reset();
  return true;
}

void graphics_start() {
  std::string err;
  if (!graphics_try_start(&err)) {
    console_printf("error : %s\n", err.c_str());
    std::exit(1);
  }
}

void closegraph() {
  if (!graphics_is_open) return;
  current_backend()->close();
  graphics_is_open = false;
}

void screen_done() {
  closegraph();
  current_backend()->shut();
}

bool graphics_open() { return graphics_is_open; }

void keep_file(const char *path) { current_backend()->keep(path); }

bool need_file_parts(const file_part *parts, size_t count) { return current_backend()->need(parts, count); }

bool file_at_hand(const char *path) { return current_backend()->at_hand(path); }
