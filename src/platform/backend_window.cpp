// The window backend: SDL2 shows the composed screen at an integer scale, letter-boxed and
// sharp when resized, turns key presses into key codes through the key table, and beeps.
#include <SDL.h>
#include <unistd.h>

#include <cstring>
#include <deque>

#include "game/game.h"
#include "keymap.h"
#include "platform_internal.h"

static int window_scale = 2;

void set_window_scale(int scale) { window_scale = scale < 1 ? 1 : scale > 8 ? 8 : scale; }

struct window : backend {
  SDL_Window *win = nullptr;
  SDL_Renderer *ren = nullptr;
  SDL_Texture *tex = nullptr;
  std::deque<uint16_t> keys;
  SDL_AudioDeviceID audio = 0;
  bool audio_tried = false;

  bool open(std::string *err) override {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // SIGINT/SIGTERM are the game's
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      *err = SDL_GetError();
      return false;
    }
    win = SDL_CreateWindow(banner, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, SCREEN_W * window_scale,
                           SCREEN_H * window_scale, SDL_WINDOW_RESIZABLE);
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
    for (int i = 0; i < KEY_TABLE_ROWS; i++) {
      const key_row &k = KEY_TABLE[i];
      if (k.sdl_key != ks.sym) continue;
      bool shift = (ks.mod & KMOD_SHIFT) != 0;
      if (k.ch >= 'a' && k.ch <= 'z' && (ks.mod & KMOD_CAPS)) shift = !shift;
      keys.push_back(static_cast<uint16_t>(k.number << 8 | (shift ? k.shift_ch : k.ch)));
      return;
    }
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
