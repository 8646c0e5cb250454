// Looks up the text plane's glyphs in the tables generated from Unifont. The glyphs of the
// game's own texts are in the program; natively the rest are too. A build with
// TRAVEKON_GLYPHS_APART (the page's) leaves the rest out and fetches them, through its
// backend's library, the first time a screen shows one.
#include "backend.h"
#include "planes.h"
#include "sjis.h"
#include "unifont_glyphs.h"

#ifdef TRAVEKON_GLYPHS_APART
static glyphs_fetch fetcher;
static uint8_t *apart;
static bool apart_failed; // this screen's try failed: the next screen tries again

void fetch_glyphs_apart_with(glyphs_fetch fetch) { fetcher = fetch; }
void retry_glyphs_apart() { apart_failed = false; }

static const uint8_t *glyphs_apart() {
  if (apart || apart_failed) return apart;
  uint8_t *to = new uint8_t[UNIFONT_APART_BYTES];
  uint32_t h = 2166136261u;
  if (fetcher && fetcher(to, UNIFONT_APART_BYTES)) // FNV-1a, as unifont_gen has it
    for (uint32_t i = 0; i < UNIFONT_APART_BYTES; i++) h = (h ^ to[i]) * 16777619u;
  if (h == UNIFONT_APART_DIGEST) {
    apart = to;
  } else { // another build's file, or none
    delete[] to;
    apart_failed = true;
  }
  return apart;
}
#else
void fetch_glyphs_apart_with(glyphs_fetch) {} // the program has them all
void retry_glyphs_apart() {}
static const uint8_t *glyphs_apart() { return UNIFONT_APART[0]; }
#endif

const uint8_t *glyph_single(uint8_t code) { return UNIFONT_SINGLE_OK[code] ? UNIFONT_SINGLE[code] : nullptr; }

const uint8_t *glyph_double(uint8_t lead, uint8_t trail) {
  if (!sjis_lead(lead) || !sjis_trail(trail)) return nullptr;
  int li = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
  int ti = trail <= 0x7E ? trail - 0x40 : trail - 0x80 + 63;
  uint16_t slot = UNIFONT_DOUBLE_INDEX[li * 188 + ti];
  if (slot == 0) return nullptr;
  if (slot < UNIFONT_APART_SLOT) return UNIFONT_DOUBLE[slot];
  const uint8_t *rest = glyphs_apart();
  return rest ? rest + (slot - UNIFONT_APART_SLOT) * 32 : nullptr;
}
