// Looks up the text plane's glyphs in the tables generated from Unifont.
#include "planes.h"
#include "sjis.h"
#include "unifont_glyphs.h"

const uint8_t *glyph_single(uint8_t code) { return UNIFONT_SINGLE_OK[code] ? UNIFONT_SINGLE[code] : nullptr; }

const uint8_t *glyph_double(uint8_t lead, uint8_t trail) {
  if (!sjis_lead(lead) || !sjis_trail(trail)) return nullptr;
  int li = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
  int ti = trail <= 0x7E ? trail - 0x40 : trail - 0x80 + 63;
  uint16_t slot = UNIFONT_DOUBLE_INDEX[li * 188 + ti];
  return slot ? UNIFONT_DOUBLE[slot] : nullptr;
}
