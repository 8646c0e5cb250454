// The seam between the platform and its backends: the whole contract a backend implements
// (struct backend) and all it may call besides platform.h. The platform keeps the screen's
// planes, the console, the key scripts and the clock; a backend only shows the screen, gives
// the keys and sounds the beep. Each backend is a folder of src/backends/ with a library of its
// own, which includes this header and nothing else of the platform's inside.
#pragma once

#include <cstdint>
#include <string>

#include "platform/keys.h"
#include "platform/palette.h"
#include "platform/platform.h"

struct backend {
  virtual ~backend() = default;
  virtual bool open(const char *title, std::string *err) = 0; // graphics_start: a screen still
                                                              // up after closegraph is used again
  virtual void close() = 0; // closegraph: the screen stays up and shows the text screen
  virtual void shut() = 0;  // screen_done: the screen goes
  // Shows the screen and blocks for a key; KEY_ESC on quit. wait: what the key is for
  // (platform.h); a backend with controls of its own shows those that fit, and only a command's
  // key may be auto-play's.
  virtual uint16_t wait_key(key_wait wait) = 0;
  virtual void show() = 0;    // before each key of a key script: show the screen now (a window paces)
  virtual void present() = 0; // show the screen now, no pace (a script waiting on a pipe, a viewer)
  virtual void sound_beep() = 0;
  virtual void keep(const char *) {} // keep_file: only the page has anything to do
  // need_file_parts and file_at_hand: the files on disk are whole
  virtual bool need(const file_part *, size_t) { return true; }
  virtual bool at_hand(const char *) { return true; }
};

// A backend with no screen and no keys of its own (the keys come from a key script only): what
// runs before platform_open, the fuzz targets' and the tests' stand-ins.
struct quiet_backend : backend {
  bool open(const char *, std::string *) override { return true; }
  void close() override {}
  void shut() override {}
  uint16_t wait_key(key_wait) override { return KEY_ESC; }
  void show() override {}
  void present() override {}
  void sound_beep() override {}
};

// ---- what a backend may call ---------------------------------------------------------------

// The screen as the player sees it: the graphics plane (black once graphics is closed) with the
// text plane's glyphs over it in colour 15, in the colours of PALETTE.
void compose_screen(uint8_t out[SCREEN_H][SCREEN_W]);
// While auto-play runs: the game's word for it (set_autoplay_word) over a composed screen, at
// the right of the bottom row; nothing when the game gave none or graphics is closed.
void add_autoplay_word(uint8_t out[SCREEN_H][SCREEN_W]);

// --scale and --pace as set_window_options got them (backend.cpp): the whole scale the window
// opens at (0: the largest that fits the desktop) and the milliseconds of the pace (-1: not
// given, each use has its default).
extern int window_scale;
extern int window_pace_ms;

// The keys: the codes of keys.h, made by key_code_of_number and key_code_of_char. A closed
// window or a page going away: request_quit (platform.h); quit_request tells whether to stop.

// The text screen's glyphs that a build leaves out of its program (the page's: what only a
// stock's name or a player's text shows) come through the fetch the backend's library gives,
// before the game starts: it fills to with the bytes asked, or says false. The platform asks
// the first time a screen shows one of them, whichever backend the game runs with.
using glyphs_fetch = bool (*)(uint8_t *to, uint32_t bytes);
void fetch_glyphs_apart_with(glyphs_fetch fetch);

// ---- the platform's side -------------------------------------------------------------------

backend *current_backend(); // the one platform_open chose; before it, one that shows nothing
