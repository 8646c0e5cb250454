// The window's key map: which SDL key, with which modifiers, gives which key code of the game.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "platform/keymap.h"
#include "platform/platform_internal.h"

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

// Every printable key of the game's key names has its SDL key of the same character, which
// gives the same code as the key script's name.
TEST(window_keys, every_printable_key_name_has_its_window_key) {
  for (int i = 0; i < KEY_NUMBER_ROWS; i++) {
    const key_number_row &k = KEY_NUMBERS[i];
    if (std::strlen(k.name) != 1) continue;
    EXPECT_EQ(window_key_code(k.name[0], 0), key_code_of_char(static_cast<uint8_t>(k.name[0]))) << k.name;
  }
}
