// Inside the platform: key scripts. The parser makes text into events (key_script_parse.cpp),
// the stream gives their keys to the game as it reads them (key_script_stream.cpp), and the
// recorder writes the keys read as a script again (key_script_record.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- the parser ----------------------------------------------------------------------------

enum event_kind { EV_KEY, EV_SHOT, EV_TEXT, EV_KEY_HELP }; // EV_KEY_HELP: the token KEYS
// One token: its keys and how many times they come (a "*N" is kept as a count, so a big
// repeat costs nothing until its keys are read).
struct script_event {
  event_kind kind;
  std::vector<uint16_t> keys;
  long count;
  std::string path;
};

// What the tokens read so far have given: their events, whether a key came, the clock.
struct script_part {
  std::vector<script_event> events;
  bool keys_before;
  int64_t clock = 0;
  bool clock_given = false;
};

// Splits the text into tokens: white space between, '#' to the end of the line a comment,
// a quoted text (blanks included) one token together with a *N right after it. With stop, a
// quote still open at the end is no fault: the text may go on later, so the tokens end before
// it and *stop says where. Else an open quote is a fault ("error : " and the rest of its line).
bool split_tokens(const std::string &text, std::vector<std::string> *out, std::string *err,
                  size_t *stop = nullptr);
// Adds what one token stands for to part; false with "error : " and the token in err when it
// stands for nothing (a CLOCK= after a key among them).
bool take_token(const std::string &t, script_part *part, std::string *err);

// ---- the stream ----------------------------------------------------------------------------

extern bool key_script_active; // a script was loaded: keys come from it, then ESC

// Does pending SHOT=/TEXT=, then gives the next key, or ESC. A script that comes through a pipe
// is read as far as the key needs; waiting, if given, runs every 50 ms while nothing comes.
// A KEYS met on the way is passed over, unless help is given: it then stops there, sets *help
// and gives no key (0).
uint16_t script_next_key(void (*waiting)() = nullptr, bool *help = nullptr);

// ---- the recorder --------------------------------------------------------------------------

std::string key_token(uint16_t code); // how a key is written in a script
void record_key(uint16_t code);       // --record and --key-times: one more key read
