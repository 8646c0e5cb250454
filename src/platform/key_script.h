// Inside the platform: the key script queue and the recorder.
#pragma once

#include <cstdint>
#include <string>

extern bool key_script_active; // a script was loaded: keys come from it, then ESC

uint16_t script_next_key();           // does pending SHOT=/TEXT=, then the next key or ESC
void key_script_reset();              // forget every loaded script (tests)
std::string key_token(uint16_t code); // how a key is written in a script
void record_key(uint16_t code);       // --record: one more key read
