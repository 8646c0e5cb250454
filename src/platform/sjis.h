// Inside the platform: the bytes of a Shift-JIS double-byte character (screen.cpp).
#pragma once

#include <cstdint>

bool sjis_lead(uint8_t b);  // the first byte of a double-byte character
bool sjis_trail(uint8_t b); // a byte that may follow a lead byte
