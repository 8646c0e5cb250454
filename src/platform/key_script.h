// Inside the platform: the key script queue and the recorder.
#pragma once

#include <cstdint>
#include <string>

extern bool key_script_active; // a script was loaded: keys come from it, then ESC

// Does pending SHOT=/TEXT=, then gives the next key, or ESC. A script that comes through a pipe
// is read as far as the key needs; waiting, if given, runs every 50 ms while nothing comes.
uint16_t script_next_key(void (*waiting)() = nullptr);
void key_script_reset();              // forget every loaded script (tests)
std::string key_token(uint16_t code); // how a key is written in a script
void record_key(uint16_t code);       // --record: one more key read
