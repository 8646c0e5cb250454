// Every character that has a Shift-JIS code, as literals (written by sjis_table_gen): compiled
// through the build's literal converter, and with g++ also through its -fexec-charset=CP932.
#pragma once

#include <cstddef>
#include <cstdint>

struct every_char {
  uint32_t unicode;
  const char *plain;   // the character itself in the literal
  const char *escaped; // as a \u or \U escape
};

// the generated file names its table EVERY_CHAR_NAME, each build of it gives its own name
extern const every_char EVERY_CHAR_CONVERTED[], EVERY_CHAR_GCC[];
extern const size_t EVERY_CHAR_CONVERTED_COUNT, EVERY_CHAR_GCC_COUNT;
