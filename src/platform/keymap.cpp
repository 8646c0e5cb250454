// The PC-98 key numbers. Letters carry their character (upper case with Shift), function keys
// carry 0.
#include "keymap.h"

// clang-format off
const key_number_row KEY_NUMBERS[] = {
    {"ESC", 0x00, 0x1B, 0x1B},
    {"1", 0x01, '1', '1'},
    {"2", 0x02, '2', '2'},
    {"3", 0x03, '3', '3'},
    {"4", 0x04, '4', '4'},
    {"5", 0x05, '5', '5'},
    {"6", 0x06, '6', '6'},
    {"7", 0x07, '7', '7'},
    {"8", 0x08, '8', '8'},
    {"9", 0x09, '9', '9'},
    {"0", 0x0A, '0', '0'},
    {"-", 0x0B, '-', '-'},
    {"BS", 0x0E, 0x08, 0x08},
    {"TAB", 0x0F, 0x09, 0x09},
    {"q", 0x10, 'q', 'Q'},
    {"w", 0x11, 'w', 'W'},
    {"e", 0x12, 'e', 'E'},
    {"r", 0x13, 'r', 'R'},
    {"t", 0x14, 't', 'T'},
    {"y", 0x15, 'y', 'Y'},
    {"u", 0x16, 'u', 'U'},
    {"i", 0x17, 'i', 'I'},
    {"o", 0x18, 'o', 'O'},
    {"p", 0x19, 'p', 'P'},
    {"RETURN", 0x1C, 0x0D, 0x0D},
    {"a", 0x1D, 'a', 'A'},
    {"s", 0x1E, 's', 'S'},
    {"d", 0x1F, 'd', 'D'},
    {"f", 0x20, 'f', 'F'},
    {"g", 0x21, 'g', 'G'},
    {"h", 0x22, 'h', 'H'},
    {"j", 0x23, 'j', 'J'},
    {"k", 0x24, 'k', 'K'},
    {"l", 0x25, 'l', 'L'},
    {"z", 0x29, 'z', 'Z'},
    {"x", 0x2A, 'x', 'X'},
    {"c", 0x2B, 'c', 'C'},
    {"v", 0x2C, 'v', 'V'},
    {"b", 0x2D, 'b', 'B'},
    {"n", 0x2E, 'n', 'N'},
    {"m", 0x2F, 'm', 'M'},
    {",", 0x30, ',', ','},
    {".", 0x31, '.', '.'},
    {"/", 0x32, '/', '/'},
    {"SPACE", 0x34, ' ', ' '},
    {"HELP", 0x3F, 0, 0},
    {"F1", 0x62, 0, 0},
    {"F2", 0x63, 0, 0},
    {"F3", 0x64, 0, 0},
    {"F4", 0x65, 0, 0},
    {"F5", 0x66, 0, 0},
    {"F6", 0x67, 0, 0},
    {"F7", 0x68, 0, 0},
    {"F8", 0x69, 0, 0},
    {"F9", 0x6A, 0, 0},
    {"F10", 0x6B, 0, 0},
};
// clang-format on
const int KEY_NUMBER_ROWS = sizeof KEY_NUMBERS / sizeof KEY_NUMBERS[0];

// A character that no key of the table gives comes with key number 0.
uint16_t key_code_of_char(uint8_t c) {
  for (int i = 0; i < KEY_NUMBER_ROWS; i++) {
    const key_number_row &k = KEY_NUMBERS[i];
    if (c != 0 && (k.ch == c || k.shift_ch == c)) return static_cast<uint16_t>(k.number << 8 | c);
  }
  return c;
}

uint16_t key_code_of_number(uint8_t number, bool shift, bool caps_lock) {
  for (int i = 0; i < KEY_NUMBER_ROWS; i++) {
    const key_number_row &k = KEY_NUMBERS[i];
    if (k.number != number) continue;
    if (k.ch >= 'a' && k.ch <= 'z' && caps_lock) shift = !shift;
    return static_cast<uint16_t>(k.number << 8 | (shift ? k.shift_ch : k.ch));
  }
  return 0;
}
