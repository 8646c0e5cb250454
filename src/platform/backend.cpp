// Choosing the backend, and the screen's opening and closing that every backend shares.
#include <csignal>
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

static void on_signal(int) {
  quit_requested = QUIT_SIGNAL;
  signals_heard = signals_heard + 1;
}

void install_signal_handlers() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0; // no restart: a blocked read sees the signal
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // A caller may have blocked them; held back, they would never end the game.
  sigset_t quit_signals;
  sigemptyset(&quit_signals);
  sigaddset(&quit_signals, SIGINT);
  sigaddset(&quit_signals, SIGTERM);
  sigprocmask(SIG_UNBLOCK, &quit_signals, nullptr);
  // A file size limit (ulimit -f) then fails the write like a full disk, which the trade log
  // takes back whole, instead of ending the program in the middle of its block.
  signal(SIGXFSZ, SIG_IGN);
}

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
struct unattached : backend {
  bool open(const char *, std::string *) override { return true; }
  void close() override {}
  void shut() override {}
  uint16_t wait_key(bool) override { return KEY_ESC; }
  void show() override {}
  void present() override {}
  void sound_beep() override {}
};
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
