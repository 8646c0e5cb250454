// The build's literal converter: the game's sources are UTF-8, its texts are Shift-JIS bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes the ordinary string and character literals of a C++ source that hold characters above
// ASCII (as UTF-8 or as \u escapes) with those characters as Shift-JIS byte escapes, the bytes
// g++ -fexec-charset=CP932 gives them; everything else is copied as it is, line for line.
// False, with "line:column: what" in error, for a character Shift-JIS has not or bytes that
// are no UTF-8 inside a literal.
bool sjis_literals(const std::string &source, std::string *out, std::string *error);

// The double-byte Shift-JIS codes of the texts sjis_literals converts in the source, appended to
// codes in the order they come (the glyphs the game's own texts can show).
bool sjis_literal_codes(const std::string &source, std::vector<uint16_t> *codes, std::string *error);
