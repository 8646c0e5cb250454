// The window backend: SDL2, opened when the window first opens, shows the composed screen as
// large as the window allows, letter-boxed and sharp, in a window or fullscreen; turns key
// presses into key codes through the key table; paces key scripts, plays by itself on the
// auto-play key, and beeps. The window outlives closegraph: it shows the text screen, as the
// original machine's screen did after the game, until the run is done with it.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "backends/autoplay.h"
#include "platform/backend.h"
#include "sdl_library.h"
#include "window.h"

// Milliseconds of a clock that only goes forward (<chrono> does not build with the game's
// Shift-JIS literals).
static int64_t now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A window needs a display, an X server or a Wayland compositor: without one SDL would open
// a window on a driver that shows nothing. A driver named in SDL_VIDEODRIVER is the user's.
static bool have_display() {
  for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char *v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

// Modern key -> PC-98 key number; the character comes with the number (key_code_of_number).
// F12 and End both stand in for the HELP key, both Enter keys are RETURN.
struct window_key_row {
  SDL_Keycode sym;
  key_number number;
};

// clang-format off
static const window_key_row WINDOW_KEYS[] = {
    {SDLK_ESCAPE, KEYNUM_ESC},
    {SDLK_1, KEYNUM_1},
    {SDLK_2, KEYNUM_2},
    {SDLK_3, KEYNUM_3},
    {SDLK_4, KEYNUM_4},
    {SDLK_5, KEYNUM_5},
    {SDLK_6, KEYNUM_6},
    {SDLK_7, KEYNUM_7},
    {SDLK_8, KEYNUM_8},
    {SDLK_9, KEYNUM_9},
    {SDLK_0, KEYNUM_0},
    {SDLK_MINUS, KEYNUM_MINUS},
    {SDLK_BACKSPACE, KEYNUM_BS},
    {SDLK_TAB, KEYNUM_TAB},
    {SDLK_q, KEYNUM_Q},
    {SDLK_w, KEYNUM_W},
    {SDLK_e, KEYNUM_E},
    {SDLK_r, KEYNUM_R},
    {SDLK_t, KEYNUM_T},
    {SDLK_y, KEYNUM_Y},
    {SDLK_u, KEYNUM_U},
    {SDLK_i, KEYNUM_I},
    {SDLK_o, KEYNUM_O},
    {SDLK_p, KEYNUM_P},
    {SDLK_RETURN, KEYNUM_RETURN},
    {SDLK_KP_ENTER, KEYNUM_RETURN},
    {SDLK_a, KEYNUM_A},
    {SDLK_s, KEYNUM_S},
    {SDLK_d, KEYNUM_D},
    {SDLK_f, KEYNUM_F},
    {SDLK_g, KEYNUM_G},
    {SDLK_h, KEYNUM_H},
    {SDLK_j, KEYNUM_J},
    {SDLK_k, KEYNUM_K},
    {SDLK_l, KEYNUM_L},
    {SDLK_z, KEYNUM_Z},
    {SDLK_x, KEYNUM_X},
    {SDLK_c, KEYNUM_C},
    {SDLK_v, KEYNUM_V},
    {SDLK_b, KEYNUM_B},
    {SDLK_n, KEYNUM_N},
    {SDLK_m, KEYNUM_M},
    {SDLK_COMMA, KEYNUM_COMMA},
    {SDLK_PERIOD, KEYNUM_PERIOD},
    {SDLK_SLASH, KEYNUM_SLASH},
    {SDLK_SPACE, KEYNUM_SPACE},
    {SDLK_F12, KEYNUM_HELP},
    {SDLK_END, KEYNUM_HELP},
    {SDLK_LEFT, KEYNUM_LEFT},
    {SDLK_RIGHT, KEYNUM_RIGHT},
    {SDLK_PAGEUP, KEYNUM_ROLL_DOWN},
    {SDLK_PAGEDOWN, KEYNUM_ROLL_UP},
    {SDLK_HOME, KEYNUM_HOME},
    {SDLK_F1, KEYNUM_F1},
    {SDLK_F2, KEYNUM_F2},
    {SDLK_F3, KEYNUM_F3},
    {SDLK_F4, KEYNUM_F4},
    {SDLK_F5, KEYNUM_F5},
    {SDLK_F6, KEYNUM_F6},
    {SDLK_F7, KEYNUM_F7},
    {SDLK_F8, KEYNUM_F8},
    {SDLK_F9, KEYNUM_F9},
    {SDLK_F10, KEYNUM_F10},
};
// clang-format on

uint16_t window_key_code(int sym, int mod) {
  for (const window_key_row &k : WINDOW_KEYS)
    if (k.sym == sym) return key_code_of_number(k.number, (mod & KMOD_SHIFT) != 0, (mod & KMOD_CAPS) != 0);
  return 0;
}

struct window : backend {
  SDL_Window *win = nullptr;
  SDL_Renderer *ren = nullptr;
  SDL_Texture *tex = nullptr;
  std::deque<uint16_t> keys;
  autoplay play;
  bool kept = false; // up after closegraph: the screens after the game, one press each
  SDL_AudioDeviceID audio = 0;
  bool audio_tried = false;
  bool waiting = false;                     // the game waits for a key: a click may be one
  key_wait waiting_for = key_wait::command; // and what for

  bool open(const char *title, std::string *err) override {
    if (win) { // still up since closegraph: the next screen shows in it
      play.on = false;
      return true;
    }
    if (!have_display()) {
      *err =
          "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); --headless "
          "plays without one";
      return false;
    }
    if (!load_sdl(err)) return false;
    sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // SIGINT/SIGTERM are the game's
    sdl.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The drivers of a real display only; Wayland first where there is one, for its full
    // pixel density.
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    sdl.SetHint(SDL_HINT_VIDEODRIVER, wayland && *wayland ? "wayland,x11" : "x11");
    if (sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) {
      *err = std::string("can't open the window (") + sdl.GetError() + "); --headless plays without one";
      return false;
    }
    int scale = window_scale > 0 ? window_scale : desktop_scale();
    win = sdl.CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, SCREEN_W * scale,
                           SCREEN_H * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (win) ren = sdl.CreateRenderer(win, -1, 0);
    if (win && !ren) ren = sdl.CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (ren)
      tex = sdl.CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, SCREEN_W, SCREEN_H);
    if (!tex) {
      *err = sdl.GetError();
      shut();
      return false;
    }
    sdl.SetTextureScaleMode(tex, SDL_ScaleModeNearest); // hard pixel edges at any size
    keys.clear();
    play.on = false;
    kept = false;
    return true;
  }

  // The largest whole scale whose window fits the desktop less its panels.
  int desktop_scale() {
    SDL_Rect r;
    if (sdl.GetDisplayUsableBounds(0, &r) != 0) return 1;
    return opening_scale(r.w, r.h);
  }

  // The window stays and shows the text screen from now on; keys pressed for the game do not
  // reach what follows. A window the player closed, or a signal, asks to be gone: it goes now.
  void close() override {
    handle_pending();
    keys.clear();
    play.on = false;
    kept = true;
    if (quit_request() != QUIT_NONE) shut();
  }

  // SDL's video stays up until the program ends: closing it would unload the X libraries, and
  // a window opened later would connect again for nothing.
  void shut() override {
    keys.clear();
    play.on = false;
    kept = false;
    if (!win) return;
    if (tex) sdl.DestroyTexture(tex);
    if (ren) sdl.DestroyRenderer(ren);
    sdl.DestroyWindow(win);
    tex = nullptr;
    ren = nullptr;
    win = nullptr;
    sdl.PumpEvents(); // the window goes away now
  }

  // The screen now, the window's events taken first (a key script waiting on a pipe, a viewer
  // about to take the terminal).
  void present() override {
    if (!win) return;
    handle_pending();
    draw_picture();
  }

  // The picture in the renderer's real pixels (the full density of the screen), as large as
  // fits, black around it.
  void draw_picture() {
    if (!tex) return;
    static uint8_t screen[SCREEN_H][SCREEN_W];
    static uint32_t argb[SCREEN_H][SCREEN_W];
    uint32_t pal[16];
    for (int i = 0; i < 16; i++)
      pal[i] = 0xFF000000u | uint32_t(PALETTE[i].r) << 16 | uint32_t(PALETTE[i].g) << 8 | PALETTE[i].b;
    compose_screen(screen);
    if (play.on) add_autoplay_word(screen);
    for (int y = 0; y < SCREEN_H; y++)
      for (int x = 0; x < SCREEN_W; x++) argb[y][x] = pal[screen[y][x] & 15];
    sdl.UpdateTexture(tex, nullptr, argb, SCREEN_W * 4);
    int w = 0, h = 0;
    sdl.GetRendererOutputSize(ren, &w, &h);
    picture_rect p = fit_picture(w, h);
    SDL_Rect dst = {p.x, p.y, p.w, p.h};
    sdl.SetRenderDrawColor(ren, 0, 0, 0, 255);
    sdl.RenderClear(ren);
    sdl.RenderCopy(ren, tex, nullptr, &dst);
    sdl.RenderPresent(ren);
  }

  void toggle_fullscreen() {
    bool full = (sdl.GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN) != 0;
    sdl.SetWindowFullscreen(win, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    draw_picture();
  }

  void key_down(const SDL_KeyboardEvent &k) {
    const SDL_Keysym &ks = k.keysym;
    bool enter = ks.sym == SDLK_RETURN || ks.sym == SDLK_KP_ENTER;
    if (ks.sym == SDLK_F11 || (enter && (ks.mod & KMOD_ALT))) { // the window's own: the game never sees it
      if (!k.repeat) toggle_fullscreen();
      return;
    }
    if (k.repeat && kept) return; // a held key does not run through the screens after the game
    uint16_t code = window_key_code(ks.sym, ks.mod);
    if (code != 0)
      keys.push_back(code);
    else if (!modifier(ks.sym))
      keys.push_back(0); // no key of the game: it stops auto-play all the same
  }

  // Shift and the like come with the keys they change, never on their own.
  static bool modifier(SDL_Keycode sym) {
    return (sym >= SDLK_LCTRL && sym <= SDLK_RGUI) || sym == SDLK_CAPSLOCK || sym == SDLK_NUMLOCKCLEAR ||
           sym == SDLK_SCROLLLOCK || sym == SDLK_MODE;
  }

  // A click on the picture while the game waits for a key: the next bar at its next command
  // (RETURN), the key that takes a message away (and the results screen); at the limit prompt,
  // in the review (its keys step it), or around the picture, nothing. The mouse is in the
  // window's points, the picture's place in the renderer's pixels.
  void click(const SDL_MouseButtonEvent &b) {
    if (b.button != SDL_BUTTON_LEFT || !waiting || waiting_for == key_wait::line ||
        waiting_for == key_wait::review)
      return;
    int w = 0, h = 0;
    sdl.GetWindowSize(win, &w, &h);
    picture_rect p = fit_picture(w, h);
    if (b.x >= p.x && b.x < p.x + p.w && b.y >= p.y && b.y < p.y + p.h) keys.push_back(KEY_RETURN);
  }

  void handle(const SDL_Event &e) {
    if (e.type == SDL_QUIT) {
      request_quit();
    } else if (e.type == SDL_WINDOWEVENT) {
      if (e.window.event == SDL_WINDOWEVENT_CLOSE)
        request_quit();
      else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        draw_picture();
    } else if (e.type == SDL_KEYDOWN) {
      key_down(e.key);
    } else if (e.type == SDL_MOUSEBUTTONDOWN) {
      click(e.button);
    }
  }

  void handle_pending() {
    SDL_Event e;
    while (sdl.PollEvent(&e)) handle(e);
  }

  // Handles the window's events for at most ms milliseconds; wakes now and then to see a signal.
  void wait_events(int64_t ms) {
    SDL_Event e;
    if (sdl.WaitEventTimeout(&e, static_cast<int>(std::clamp<int64_t>(ms, 1, 100)))) handle(e);
  }

  // A key script's key comes next: the picture now, then the pace, so a replay can be watched.
  void show() override {
    if (!win) return;
    present();
    int64_t until = now_ms() + pace(SCRIPT_PACE_MS);
    while (quit_request() == QUIT_NONE && now_ms() < until) wait_events(until - now_ms());
  }

  // Auto-play answers the game's reads of its next command with RETURN, one every pace, until
  // a key comes; a notice or a line (not a command) stops it and waits for the player's key.
  uint16_t wait_key(key_wait wait) override {
    if (!win) return terminal_key();
    bool command = wait == key_wait::command;
    if (!command) play.on = false;
    draw_picture();
    waiting = true;
    waiting_for = wait;
    for (;;) {
      handle_pending();
      if (quit_request() != QUIT_NONE) break;
      bool was_on = play.on;
      while (!keys.empty()) {
        uint16_t k = keys.front();
        keys.pop_front();
        if (k == 0) {
          play.other_key();
        } else if (play.key(k, command, double(now_ms()))) {
          waiting = false;
          return k;
        }
      }
      if (was_on != play.on) draw_picture(); // the word of auto-play comes or goes
      if (play.due(double(now_ms()))) {
        waiting = false;
        return KEY_RETURN;
      }
      wait_events(play.on ? int64_t(play.next_step) - now_ms() : 100);
    }
    waiting = false;
    return KEY_ESC;
  }

  // With the window closed the keys come from the terminal, a byte at a time.
  uint16_t terminal_key() {
    unsigned char c;
    if (read(0, &c, 1) != 1) return KEY_ESC;
    if (c == '\n') c = '\r';
    return key_code_of_char(c);
  }

  // ~2 kHz square tone for 0.1 s, queued so the game does not wait for it.
  void sound_beep() override {
    if (!sdl.InitSubSystem) return; // no window has opened: SDL is not loaded
    if (!audio_tried) {
      audio_tried = true;
      if (sdl.InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want, have;
        std::memset(&want, 0, sizeof want);
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        audio = sdl.OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (audio) sdl.PauseAudioDevice(audio, 0);
      }
    }
    if (!audio) return;
    static int16_t tone[4410];
    for (int i = 0; i < 4410; i++) tone[i] = (i / 11) % 2 ? 6000 : -6000; // 44100 / 22 = 2004 Hz
    sdl.QueueAudio(audio, tone, sizeof tone);
  }
};

// The native game's backend, unless --headless.
backend *default_backend() {
  static window b;
  return &b;
}
