// Modern key -> PC-98 key number. Letters carry their character (upper case with Shift),
// function keys carry 0; F12 and End both stand in for the HELP key.
#include <SDL.h>

#include "keymap.h"

// clang-format off
const key_row KEY_TABLE[] = {
    {"ESC", SDLK_ESCAPE, 0x00, 0x1B, 0x1B},
    {"1", SDLK_1, 0x01, '1', '1'}, {"2", SDLK_2, 0x02, '2', '2'}, {"3", SDLK_3, 0x03, '3', '3'},
    {"4", SDLK_4, 0x04, '4', '4'}, {"5", SDLK_5, 0x05, '5', '5'}, {"6", SDLK_6, 0x06, '6', '6'},
    {"7", SDLK_7, 0x07, '7', '7'}, {"8", SDLK_8, 0x08, '8', '8'}, {"9", SDLK_9, 0x09, '9', '9'},
    {"0", SDLK_0, 0x0A, '0', '0'},
    {"-", SDLK_MINUS, 0x0B, '-', '-'},
    {"BS", SDLK_BACKSPACE, 0x0E, 0x08, 0x08},
    {"TAB", SDLK_TAB, 0x0F, 0x09, 0x09},
    {"q", SDLK_q, 0x10, 'q', 'Q'}, {"w", SDLK_w, 0x11, 'w', 'W'}, {"e", SDLK_e, 0x12, 'e', 'E'},
    {"r", SDLK_r, 0x13, 'r', 'R'}, {"t", SDLK_t, 0x14, 't', 'T'}, {"y", SDLK_y, 0x15, 'y', 'Y'},
    {"u", SDLK_u, 0x16, 'u', 'U'}, {"i", SDLK_i, 0x17, 'i', 'I'}, {"o", SDLK_o, 0x18, 'o', 'O'},
    {"p", SDLK_p, 0x19, 'p', 'P'},
    {"RETURN", SDLK_RETURN, 0x1C, 0x0D, 0x0D},
    {"RETURN", SDLK_KP_ENTER, 0x1C, 0x0D, 0x0D},
    {"a", SDLK_a, 0x1D, 'a', 'A'}, {"s", SDLK_s, 0x1E, 's', 'S'}, {"d", SDLK_d, 0x1F, 'd', 'D'},
    {"f", SDLK_f, 0x20, 'f', 'F'}, {"g", SDLK_g, 0x21, 'g', 'G'}, {"h", SDLK_h, 0x22, 'h', 'H'},
    {"j", SDLK_j, 0x23, 'j', 'J'}, {"k", SDLK_k, 0x24, 'k', 'K'}, {"l", SDLK_l, 0x25, 'l', 'L'},
    {"z", SDLK_z, 0x29, 'z', 'Z'}, {"x", SDLK_x, 0x2A, 'x', 'X'}, {"c", SDLK_c, 0x2B, 'c', 'C'},
    {"v", SDLK_v, 0x2C, 'v', 'V'}, {"b", SDLK_b, 0x2D, 'b', 'B'}, {"n", SDLK_n, 0x2E, 'n', 'N'},
    {"m", SDLK_m, 0x2F, 'm', 'M'},
    {",", SDLK_COMMA, 0x30, ',', ','}, {".", SDLK_PERIOD, 0x31, '.', '.'}, {"/", SDLK_SLASH, 0x32, '/', '/'},
    {"SPACE", SDLK_SPACE, 0x34, ' ', ' '},
    {"HELP", SDLK_F12, 0x3F, 0, 0},
    {"HELP", SDLK_END, 0x3F, 0, 0},
    {"F1", SDLK_F1, 0x62, 0, 0}, {"F2", SDLK_F2, 0x63, 0, 0}, {"F3", SDLK_F3, 0x64, 0, 0},
    {"F4", SDLK_F4, 0x65, 0, 0}, {"F5", SDLK_F5, 0x66, 0, 0}, {"F6", SDLK_F6, 0x67, 0, 0},
    {"F7", SDLK_F7, 0x68, 0, 0}, {"F8", SDLK_F8, 0x69, 0, 0}, {"F9", SDLK_F9, 0x6A, 0, 0},
    {"F10", SDLK_F10, 0x6B, 0, 0},
};
// clang-format on
const int KEY_TABLE_ROWS = sizeof KEY_TABLE / sizeof KEY_TABLE[0];

// A character that no key of the table gives comes with key number 0.
uint16_t key_code_of_char(uint8_t c) {
  for (int i = 0; i < KEY_TABLE_ROWS; i++) {
    const key_row &k = KEY_TABLE[i];
    if (c != 0 && (k.ch == c || k.shift_ch == c)) return static_cast<uint16_t>(k.number << 8 | c);
  }
  return c;
}
