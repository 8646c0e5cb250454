// The window backend: SDL2 shows the composed screen at an integer scale, letter-boxed and
// sharp when resized, turns key presses into key codes through the key table, and beeps.
#include <SDL.h>
#include <unistd.h>

#include <cstring>
#include <deque>

#include "keymap.h"
#include "platform_internal.h"

static const int WINDOW_SCALE = 2; // window pixels per screen pixel when it opens

// Modern key -> PC-98 key number; the character comes with the number (keymap.cpp). F12 and
// End both stand in for the HELP key, both Enter keys are RETURN.
struct window_key_row {
  SDL_Keycode sym;
  uint8_t number;
};

// clang-format off
static const window_key_row WINDOW_KEYS[] = {
    {SDLK_ESCAPE, 0x00},
    {SDLK_1, 0x01},
    {SDLK_2, 0x02},
    {SDLK_3, 0x03},
    {SDLK_4, 0x04},
    {SDLK_5, 0x05},
    {SDLK_6, 0x06},
    {SDLK_7, 0x07},
    {SDLK_8, 0x08},
    {SDLK_9, 0x09},
    {SDLK_0, 0x0A},
    {SDLK_MINUS, 0x0B},
    {SDLK_BACKSPACE, 0x0E},
    {SDLK_TAB, 0x0F},
    {SDLK_q, 0x10},
    {SDLK_w, 0x11},
    {SDLK_e, 0x12},
    {SDLK_r, 0x13},
    {SDLK_t, 0x14},
    {SDLK_y, 0x15},
    {SDLK_u, 0x16},
    {SDLK_i, 0x17},
    {SDLK_o, 0x18},
    {SDLK_p, 0x19},
    {SDLK_RETURN, 0x1C},
    {SDLK_KP_ENTER, 0x1C},
    {SDLK_a, 0x1D},
    {SDLK_s, 0x1E},
    {SDLK_d, 0x1F},
    {SDLK_f, 0x20},
    {SDLK_g, 0x21},
    {SDLK_h, 0x22},
    {SDLK_j, 0x23},
    {SDLK_k, 0x24},
    {SDLK_l, 0x25},
    {SDLK_z, 0x29},
    {SDLK_x, 0x2A},
    {SDLK_c, 0x2B},
    {SDLK_v, 0x2C},
    {SDLK_b, 0x2D},
    {SDLK_n, 0x2E},
    {SDLK_m, 0x2F},
    {SDLK_COMMA, 0x30},
    {SDLK_PERIOD, 0x31},
    {SDLK_SLASH, 0x32},
    {SDLK_SPACE, 0x34},
    {SDLK_F12, 0x3F},
    {SDLK_END, 0x3F},
    {SDLK_F1, 0x62},
    {SDLK_F2, 0x63},
    {SDLK_F3, 0x64},
    {SDLK_F4, 0x65},
    {SDLK_F5, 0x66},
    {SDLK_F6, 0x67},
    {SDLK_F7, 0x68},
    {SDLK_F8, 0x69},
    {SDLK_F9, 0x6A},
    {SDLK_F10, 0x6B},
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
  SDL_AudioDeviceID audio = 0;
  bool audio_tried = false;

  bool open(const char *title, std::string *err) override {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // SIGINT/SIGTERM are the game's
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      *err = SDL_GetError();
      return false;
    }
    win = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, SCREEN_W * WINDOW_SCALE,
                           SCREEN_H * WINDOW_SCALE, SDL_WINDOW_RESIZABLE);
    if (win) ren = SDL_CreateRenderer(win, -1, 0);
    if (win && !ren) ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (ren)
      tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, SCREEN_W, SCREEN_H);
    if (!tex) {
      *err = SDL_GetError();
      close();
      return false;
    }
    SDL_RenderSetLogicalSize(ren, SCREEN_W, SCREEN_H);
    fit();
    keys.clear();
    return true;
  }

  void close() override {
    if (tex) SDL_DestroyTexture(tex);
    if (ren) SDL_DestroyRenderer(ren);
    if (win) SDL_DestroyWindow(win);
    tex = nullptr;
    ren = nullptr;
    win = nullptr;
    keys.clear();
    SDL_PumpEvents(); // the window goes away now
                      // SDL's video stays up until the program ends: closing it would unload the X
                      // libraries, and a reopened screen would connect again for nothing.
  }

  // Whole multiples of the screen while the window is large enough; letter-boxed either way.
  void fit() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(ren, &w, &h);
    SDL_RenderSetIntegerScale(ren, w >= SCREEN_W && h >= SCREEN_H ? SDL_TRUE : SDL_FALSE);
  }

  void present() {
    if (!tex) return;
    static uint8_t screen[SCREEN_H][SCREEN_W];
    static uint32_t argb[SCREEN_H][SCREEN_W];
    uint32_t pal[16];
    for (int i = 0; i < 16; i++)
      pal[i] = 0xFF000000u | uint32_t(PALETTE[i].r) << 16 | uint32_t(PALETTE[i].g) << 8 | PALETTE[i].b;
    compose_screen(screen);
    for (int y = 0; y < SCREEN_H; y++)
      for (int x = 0; x < SCREEN_W; x++) argb[y][x] = pal[screen[y][x] & 15];
    SDL_UpdateTexture(tex, nullptr, argb, SCREEN_W * 4);
    SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
    SDL_RenderClear(ren);
    SDL_RenderCopy(ren, tex, nullptr, nullptr);
    SDL_RenderPresent(ren);
  }

  void key_down(const SDL_Keysym &ks) {
    uint16_t code = window_key_code(ks.sym, ks.mod);
    if (code != 0) keys.push_back(code);
  }

  void handle(const SDL_Event &e) {
    if (e.type == SDL_QUIT) {
      request_quit();
    } else if (e.type == SDL_WINDOWEVENT) {
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        request_quit();
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        fit();
        present();
      }
    } else if (e.type == SDL_KEYDOWN) {
      key_down(e.key.keysym);
    }
  }

  void show() override {
    if (!win) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    present();
  }

  uint16_t wait_key() override {
    if (!win) return terminal_key();
    present();
    while (keys.empty() && !quit_requested) {
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, 100)) // wakes now and then to see a signal
        handle(e);
    }
    if (quit_requested) return KEY_ESC;
    uint16_t k = keys.front();
    keys.pop_front();
    return k;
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
    if (!audio_tried) {
      audio_tried = true;
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want, have;
        std::memset(&want, 0, sizeof want);
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (audio) SDL_PauseAudioDevice(audio, 0);
      }
    }
    if (!audio) return;
    static int16_t tone[4410];
    for (int i = 0; i < 4410; i++) tone[i] = (i / 11) % 2 ? 6000 : -6000; // 44100 / 22 = 2004 Hz
    SDL_QueueAudio(audio, tone, sizeof tone);
  }
};

backend *window_backend() {
  static window b;
  return &b;
}
