// The key table: every key of the PC-98 keyboard the game has, by its key-script name. Letters
// carry their character (upper case with Shift), function keys carry 0.
#include "keymap.h"

// clang-format off
const key_number_row KEY_NUMBERS[] = {
    {"ESC", KEYNUM_ESC, 0x1B, 0x1B},
    {"1", KEYNUM_1, '1', '1'},
    {"2", KEYNUM_2, '2', '2'},
    {"3", KEYNUM_3, '3', '3'},
    {"4", KEYNUM_4, '4', '4'},
    {"5", KEYNUM_5, '5', '5'},
    {"6", KEYNUM_6, '6', '6'},
    {"7", KEYNUM_7, '7', '7'},
    {"8", KEYNUM_8, '8', '8'},
    {"9", KEYNUM_9, '9', '9'},
    {"0", KEYNUM_0, '0', '0'},
    {"-", KEYNUM_MINUS, '-', '-'},
    {"BS", KEYNUM_BS, '\b', '\b'},
    {"TAB", KEYNUM_TAB, '\t', '\t'},
    {"q", KEYNUM_Q, 'q', 'Q'},
    {"w", KEYNUM_W, 'w', 'W'},
    {"e", KEYNUM_E, 'e', 'E'},
    {"r", KEYNUM_R, 'r', 'R'},
    {"t", KEYNUM_T, 't', 'T'},
    {"y", KEYNUM_Y, 'y', 'Y'},
    {"u", KEYNUM_U, 'u', 'U'},
    {"i", KEYNUM_I, 'i', 'I'},
    {"o", KEYNUM_O, 'o', 'O'},
    {"p", KEYNUM_P, 'p', 'P'},
    {"RETURN", KEYNUM_RETURN, '\r', '\r'},
    {"a", KEYNUM_A, 'a', 'A'},
    {"s", KEYNUM_S, 's', 'S'},
    {"d", KEYNUM_D, 'd', 'D'},
    {"f", KEYNUM_F, 'f', 'F'},
    {"g", KEYNUM_G, 'g', 'G'},
    {"h", KEYNUM_H, 'h', 'H'},
    {"j", KEYNUM_J, 'j', 'J'},
    {"k", KEYNUM_K, 'k', 'K'},
    {"l", KEYNUM_L, 'l', 'L'},
    {"z", KEYNUM_Z, 'z', 'Z'},
    {"x", KEYNUM_X, 'x', 'X'},
    {"c", KEYNUM_C, 'c', 'C'},
    {"v", KEYNUM_V, 'v', 'V'},
    {"b", KEYNUM_B, 'b', 'B'},
    {"n", KEYNUM_N, 'n', 'N'},
    {"m", KEYNUM_M, 'm', 'M'},
    {",", KEYNUM_COMMA, ',', ','},
    {".", KEYNUM_PERIOD, '.', '.'},
    {"/", KEYNUM_SLASH, '/', '/'},
    {"SPACE", KEYNUM_SPACE, ' ', ' '},
    {"PGDN", KEYNUM_ROLL_UP, 0, 0},
    {"PGUP", KEYNUM_ROLL_DOWN, 0, 0},
    {"LEFT", KEYNUM_LEFT, 0, 0},
    {"RIGHT", KEYNUM_RIGHT, 0, 0},
    {"HOME", KEYNUM_HOME, 0, 0},
    {"HELP", KEYNUM_HELP, 0, 0},
    {"F1", KEYNUM_F1, 0, 0},
    {"F2", KEYNUM_F2, 0, 0},
    {"F3", KEYNUM_F3, 0, 0},
    {"F4", KEYNUM_F4, 0, 0},
    {"F5", KEYNUM_F5, 0, 0},
    {"F6", KEYNUM_F6, 0, 0},
    {"F7", KEYNUM_F7, 0, 0},
    {"F8", KEYNUM_F8, 0, 0},
    {"F9", KEYNUM_F9, 0, 0},
    {"F10", KEYNUM_F10, 0, 0},
};
// clang-format on
const int KEY_NUMBER_ROWS = sizeof KEY_NUMBERS / sizeof KEY_NUMBERS[0];

// A character that no key of the table gives comes with key number 0.
uint16_t key_code_of_char(uint8_t c) {
  for (int i = 0; i < KEY_NUMBER_ROWS; i++) {
    const key_number_row &k = KEY_NUMBERS[i];
    // Both columns are compared, and the code carries c itself rather than the row's ch, so case
    // survives: 'K' matches the shifted column of row "k" and gives 0x244B, while 'k' gives
    // 0x246B. The test for 0 is needed because function keys hold 0 in both columns; without it a
    // NUL would come back as PGDN, the first such row.
    if (c != 0 && (k.ch == c || k.shift_ch == c)) return key_code_of(k.number, c);
  }
  // The high byte stays 0, so '!' gives 0x0021. ESC has key number 0 too, and only its low byte
  // tells it from these.
  return c;
}

uint16_t key_code_of_number(uint8_t number, bool shift, bool caps_lock) {
  for (int i = 0; i < KEY_NUMBER_ROWS; i++) {
    const key_number_row &k = KEY_NUMBERS[i];
    if (k.number != number) continue;
    // Caps Lock inverts Shift instead of setting it, so the two together give lower case: K with
    // both is 0x246B. Testing ch limits this to the letter rows.
    if (k.ch >= 'a' && k.ch <= 'z' && caps_lock) shift = !shift;
    // Digits and punctuation have equal columns, so Shift changes nothing there: key 1 is 0x0131
    // either way.
    return key_code_of(k.number, shift ? k.shift_ch : k.ch);
  }
  // No row yields 0, since ESC, the one key numbered 0, has the code 0x001B.
  return 0;
}
