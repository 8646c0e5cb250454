// The game's keys, named once. A key code is 16 bits: the PC-98 key number in the high byte,
// the character the key gives in the low byte (0 for the function keys). Every table and
// comparison of keys, in the game and in the backends, uses these names.
#pragma once

#include <cstdint>

// The key numbers of the PC-98 keyboard that the game has.
enum key_number : uint8_t {
  KEYNUM_ESC = 0x00,
  KEYNUM_1 = 0x01,
  KEYNUM_2 = 0x02,
  KEYNUM_3 = 0x03,
  KEYNUM_4 = 0x04,
  KEYNUM_5 = 0x05,
  KEYNUM_6 = 0x06,
  KEYNUM_7 = 0x07,
  KEYNUM_8 = 0x08,
  KEYNUM_9 = 0x09,
  KEYNUM_0 = 0x0A,
  KEYNUM_MINUS = 0x0B,
  KEYNUM_BS = 0x0E,
  KEYNUM_TAB = 0x0F,
  KEYNUM_Q = 0x10,
  KEYNUM_W = 0x11,
  KEYNUM_E = 0x12,
  KEYNUM_R = 0x13,
  KEYNUM_T = 0x14,
  KEYNUM_Y = 0x15,
  KEYNUM_U = 0x16,
  KEYNUM_I = 0x17,
  KEYNUM_O = 0x18,
  KEYNUM_P = 0x19,
  KEYNUM_RETURN = 0x1C,
  KEYNUM_A = 0x1D,
  KEYNUM_S = 0x1E,
  KEYNUM_D = 0x1F,
  KEYNUM_F = 0x20,
  KEYNUM_G = 0x21,
  KEYNUM_H = 0x22,
  KEYNUM_J = 0x23,
  KEYNUM_K = 0x24,
  KEYNUM_L = 0x25,
  KEYNUM_Z = 0x29,
  KEYNUM_X = 0x2A,
  KEYNUM_C = 0x2B,
  KEYNUM_V = 0x2C,
  KEYNUM_B = 0x2D,
  KEYNUM_N = 0x2E,
  KEYNUM_M = 0x2F,
  KEYNUM_COMMA = 0x30,
  KEYNUM_PERIOD = 0x31,
  KEYNUM_SLASH = 0x32,
  KEYNUM_SPACE = 0x34,
  KEYNUM_ROLL_UP = 0x36,   // the next page: Page Down
  KEYNUM_ROLL_DOWN = 0x37, // the page before: Page Up
  KEYNUM_LEFT = 0x3B,
  KEYNUM_RIGHT = 0x3C,
  KEYNUM_HOME = 0x3E, // HOME CLR
  KEYNUM_HELP = 0x3F,
  KEYNUM_F1 = 0x62,
  KEYNUM_F2 = 0x63,
  KEYNUM_F3 = 0x64,
  KEYNUM_F4 = 0x65,
  KEYNUM_F5 = 0x66,
  KEYNUM_F6 = 0x67,
  KEYNUM_F7 = 0x68,
  KEYNUM_F8 = 0x69,
  KEYNUM_F9 = 0x6A,
  KEYNUM_F10 = 0x6B,
};

constexpr uint16_t key_code_of(key_number number, uint8_t ch) {
  return static_cast<uint16_t>(number << 8 | ch);
}

// The keys the game and its screens ask for by name.
constexpr uint16_t KEY_ESC = key_code_of(KEYNUM_ESC, 0x1B);
constexpr uint16_t KEY_RETURN = key_code_of(KEYNUM_RETURN, '\r');
constexpr uint16_t KEY_SPACE = key_code_of(KEYNUM_SPACE, ' ');
constexpr uint16_t KEY_BS = key_code_of(KEYNUM_BS, '\b');
constexpr uint16_t KEY_TAB = key_code_of(KEYNUM_TAB, '\t');
constexpr uint16_t KEY_HELP = key_code_of(KEYNUM_HELP, 0);
// The review's keys after the game: the game itself has no use for them.
constexpr uint16_t KEY_LEFT = key_code_of(KEYNUM_LEFT, 0);
constexpr uint16_t KEY_RIGHT = key_code_of(KEYNUM_RIGHT, 0);
constexpr uint16_t KEY_PGUP = key_code_of(KEYNUM_ROLL_DOWN, 0);
constexpr uint16_t KEY_PGDN = key_code_of(KEYNUM_ROLL_UP, 0);
constexpr uint16_t KEY_HOME = key_code_of(KEYNUM_HOME, 0);
constexpr uint16_t KEY_F1 = key_code_of(KEYNUM_F1, 0);
constexpr uint16_t KEY_F2 = key_code_of(KEYNUM_F2, 0);
constexpr uint16_t KEY_F3 = key_code_of(KEYNUM_F3, 0);
constexpr uint16_t KEY_F4 = key_code_of(KEYNUM_F4, 0);
constexpr uint16_t KEY_F5 = key_code_of(KEYNUM_F5, 0);
constexpr uint16_t KEY_F6 = key_code_of(KEYNUM_F6, 0);
constexpr uint16_t KEY_F7 = key_code_of(KEYNUM_F7, 0);
constexpr uint16_t KEY_F8 = key_code_of(KEYNUM_F8, 0);
constexpr uint16_t KEY_F9 = key_code_of(KEYNUM_F9, 0);
constexpr uint16_t KEY_F10 = key_code_of(KEYNUM_F10, 0);

// The letters of the game's commands, in each case (the upper case is the key with Shift).
constexpr uint16_t KEY_k = key_code_of(KEYNUM_K, 'k'), KEY_K = key_code_of(KEYNUM_K, 'K'); // buy
constexpr uint16_t KEY_b = key_code_of(KEYNUM_B, 'b'), KEY_B = key_code_of(KEYNUM_B, 'B'); // buy
constexpr uint16_t KEY_u = key_code_of(KEYNUM_U, 'u'), KEY_U = key_code_of(KEYNUM_U, 'U'); // sell
constexpr uint16_t KEY_s = key_code_of(KEYNUM_S, 's'), KEY_S = key_code_of(KEYNUM_S, 'S'); // sell
constexpr uint16_t KEY_a = key_code_of(KEYNUM_A, 'a'), KEY_A = key_code_of(KEYNUM_A, 'A'); // auto-play
constexpr uint16_t KEY_h = key_code_of(KEYNUM_H, 'h'), KEY_H = key_code_of(KEYNUM_H, 'H'); // the keys' screen
constexpr uint16_t KEY_r = key_code_of(KEYNUM_R, 'r'), KEY_R = key_code_of(KEYNUM_R, 'R'); // the review

// Two codes no key of the keyboard gives: something outside the program sends them, and the
// game takes them as buy and sell.
constexpr uint16_t KEY_RAW_BUY = 0xFFFF;
constexpr uint16_t KEY_RAW_SELL = 0xFFFE;

// A printable character as the key that gives it; a character no key gives comes with key
// number 0.
uint16_t key_code_of_char(uint8_t c);
// The code of a key number with or without Shift (letters: Caps Lock counts as Shift); 0 when
// the game has no key of that number.
uint16_t key_code_of_number(uint8_t number, bool shift, bool caps_lock);
