// The window's key map: which SDL key, with which modifiers, gives which key code of the game.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "backends/window/window.h"
#include "platform/keys.h"

TEST(window_keys, each_key_of_the_window_gives_its_code) {
  struct sdl_case {
    int sym, mod;
    uint16_t code;
  };
  // clang-format off
  const sdl_case cases[] = {
      {SDLK_ESCAPE, 0, 0x001B},
      {SDLK_BACKSPACE, 0, 0x0E08},
      {SDLK_TAB, 0, 0x0F09},
      {SDLK_RETURN, 0, 0x1C0D},
      {SDLK_KP_ENTER, 0, 0x1C0D},
      {SDLK_SPACE, 0, 0x3420},
      {SDLK_F12, 0, 0x3F00},
      {SDLK_END, 0, 0x3F00},
      {SDLK_LEFT, 0, 0x3B00},
      {SDLK_RIGHT, KMOD_LSHIFT, 0x3C00},
      {SDLK_PAGEUP, 0, 0x3700},
      {SDLK_PAGEDOWN, 0, 0x3600},
      {SDLK_HOME, 0, 0x3E00},
      {SDLK_UP, 0, 0},                // no key of the game: it only stops auto-play
      {SDLK_F1, 0, 0x6200},
      {SDLK_F5, 0, 0x6600},
      {SDLK_F9, 0, 0x6A00},
      {SDLK_F10, 0, 0x6B00},
      {SDLK_k, 0, 0x246B},
      {SDLK_k, KMOD_LSHIFT, 0x244B},
      {SDLK_k, KMOD_CAPS, 0x244B},
      {SDLK_k, KMOD_CAPS | KMOD_RSHIFT, 0x246B},
      {SDLK_1, KMOD_LSHIFT, 0x0131},  // Shift leaves digits and punctuation as they are
      {SDLK_MINUS, KMOD_CAPS, 0x0B2D},
      {SDLK_F11, 0, 0},               // no key of the game
      {SDLK_LSHIFT, 0, 0},
  };
  // clang-format on
  for (const sdl_case &c : cases) EXPECT_EQ(window_key_code(c.sym, c.mod), c.code) << SDL_GetKeyName(c.sym);
}

// Every printable character a key of the game gives without Shift has its SDL key of the same
// character, which gives the same code as the key script's name of that character.
TEST(window_keys, every_printable_key_of_the_game_has_its_window_key) {
  int keys = 0;
  for (int c = 0x21; c < 0x7F; c++) {
    uint16_t code = key_code_of_char(static_cast<uint8_t>(c));
    if (code >> 8 == 0 || key_code_of_number(static_cast<uint8_t>(code >> 8), false, false) != code) continue;
    keys++;
    EXPECT_EQ(window_key_code(c, 0), code) << char(c);
  }
  EXPECT_EQ(keys, 10 + 1 + 26 + 3) << "digits, -, letters and , . /";
}
