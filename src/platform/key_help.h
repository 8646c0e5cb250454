// Inside the platform: the keys' screen, as the key reader shows it (key_help.cpp).
#pragma once

#include <cstdint>

#include "platform/platform.h"

// set_key_help has given lines, and the screen is open to show them on.
bool key_help_given();
// The box over the screen; read_closing_key gives the key that takes it away again (used up).
void show_key_help(uint16_t (*read_closing_key)());
