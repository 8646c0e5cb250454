// The screenshots' own PNG writer: a paletted picture, its pixels squeezed by a deflate of our
// own (LZ77 with the fixed Huffman codes). Nothing of it depends on a library or its version,
// so every build, native or in the browser, writes the same bytes for the same screen.
#include "png.h"

uint32_t crc32_update(uint32_t crc, const uint8_t *p, size_t n) {
  static uint32_t table[256];
  if (table[1] == 0)
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t c = i;
      for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
  crc = ~crc;
  for (size_t i = 0; i < n; i++) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t adler32_update(uint32_t adler, const uint8_t *p, size_t n) {
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  while (n > 0) {
    size_t run = n < 5552 ? n : 5552; // the most bytes before b could pass 32 bits
    n -= run;
    for (; run > 0; run--) {
      a += *p++;
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  return b << 16 | a;
}

namespace {

// Bits go out from the lowest bit of each byte up, as deflate wants them.
struct bit_writer {
  std::vector<uint8_t> *out;
  uint32_t acc = 0;
  int count = 0;
  void put(uint32_t bits, int n) {
    acc |= bits << count;
    count += n;
    while (count >= 8) {
      out->push_back(uint8_t(acc));
      acc >>= 8;
      count -= 8;
    }
  }
  // A Huffman code is sent from its highest bit down.
  void put_code(uint32_t code, int n) {
    uint32_t r = 0;
    for (int i = 0; i < n; i++) r |= ((code >> i) & 1) << (n - 1 - i);
    put(r, n);
  }
  void finish() {
    if (count > 0) out->push_back(uint8_t(acc));
    acc = 0;
    count = 0;
  }
};

// The fixed code of a literal (0..255), the end of the block (256) or a length code (257..287).
void put_symbol(bit_writer &w, int v) {
  if (v < 144)
    w.put_code(0x30 + v, 8);
  else if (v < 256)
    w.put_code(0x190 + v - 144, 9);
  else if (v < 280)
    w.put_code(v - 256, 7);
  else
    w.put_code(0xC0 + v - 280, 8);
}

// clang-format off
const uint16_t LENGTH_BASE[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
                                  35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                  3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t DIST_BASE[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385,
                                513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t DIST_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7,
                                8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// clang-format on

void put_match(bit_writer &w, int length, int dist) {
  int l = 28;
  while (LENGTH_BASE[l] > length) l--;
  put_symbol(w, 257 + l);
  w.put(uint32_t(length - LENGTH_BASE[l]), LENGTH_EXTRA[l]);
  int d = 29;
  while (DIST_BASE[d] > dist) d--;
  w.put_code(uint32_t(d), 5);
  w.put(uint32_t(dist - DIST_BASE[d]), DIST_EXTRA[d]);
}

constexpr int WINDOW = 32768; // the farthest a match may look back
constexpr int MIN_MATCH = 3, MAX_MATCH = 258;
constexpr int HASH_SIZE = 1 << 15;
constexpr int MAX_CHAIN = 64; // earlier places tried for each match

// The places of each 3-byte prefix, newest first, as chains through prev.
struct match_finder {
  const uint8_t *p;
  size_t n;
  std::vector<int32_t> head, prev;
  match_finder(const uint8_t *data, size_t size) : p(data), n(size), head(HASH_SIZE, -1), prev(WINDOW, -1) {}
  static size_t hash(const uint8_t *q) {
    return (size_t(q[0]) << 10 ^ size_t(q[1]) << 5 ^ q[2]) & (HASH_SIZE - 1);
  }
  void insert(size_t i) {
    if (n - i < size_t(MIN_MATCH)) return;
    size_t h = hash(p + i);
    prev[i & (WINDOW - 1)] = head[h];
    head[h] = int32_t(i);
  }
  // The longest earlier match of the bytes at i (0 when shorter than MIN_MATCH); before insert(i).
  int longest(size_t i, int *dist) const {
    if (n - i < size_t(MIN_MATCH)) return 0;
    int limit = n - i < size_t(MAX_MATCH) ? int(n - i) : MAX_MATCH;
    int best = 0, chain = MAX_CHAIN;
    for (int32_t c = head[hash(p + i)]; c >= 0 && i - size_t(c) <= size_t(WINDOW) && chain-- > 0;
         c = prev[size_t(c) & (WINDOW - 1)]) {
      const uint8_t *a = p + c, *b = p + i;
      int len = 0;
      while (len < limit && a[len] == b[len]) len++;
      if (len > best) {
        best = len;
        *dist = int(i - size_t(c));
        if (len == limit) break;
      }
    }
    return best >= MIN_MATCH ? best : 0;
  }
};

} // namespace

std::vector<uint8_t> zlib_compress(const uint8_t *p, size_t n) {
  std::vector<uint8_t> out = {0x78, 0x01}; // deflate with a 32K window; check bits of the pair
  bit_writer w{&out};
  w.put(1, 1); // the last block
  w.put(1, 2); // of fixed Huffman codes
  match_finder mf(p, n);
  // A match is held back one byte: when the next place has a longer one, the byte goes out as a
  // literal and the longer match is taken instead.
  int held_len = 0, held_dist = 0;
  size_t i = 0;
  while (i < n) {
    int dist = 0;
    int len = mf.longest(i, &dist);
    mf.insert(i);
    if (held_len > 0) {
      if (len > held_len) {
        put_symbol(w, p[i - 1]);
        held_len = len;
        held_dist = dist;
        i++;
        continue;
      }
      put_match(w, held_len, held_dist); // it starts at i - 1
      size_t end = i - 1 + size_t(held_len);
      for (size_t j = i + 1; j < end; j++) mf.insert(j);
      i = end;
      held_len = 0;
      continue;
    }
    if (len > 0) {
      held_len = len;
      held_dist = dist;
    } else {
      put_symbol(w, p[i]);
    }
    i++;
  }
  put_symbol(w, 256);
  w.finish();
  uint32_t adler = adler32_update(1, p, n);
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(adler >> s));
  return out;
}

namespace {

void put_u32(std::vector<uint8_t> &out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void put_chunk(std::vector<uint8_t> &out, const char type[4], const std::vector<uint8_t> &data) {
  put_u32(out, uint32_t(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put_u32(out, crc32_update(0, out.data() + start, out.size() - start));
}

} // namespace

std::vector<uint8_t> png_paletted_4bit(const uint8_t *pixels, int width, int height,
                                       const palette_rgb *palette, int colours) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  put_u32(ihdr, uint32_t(width));
  put_u32(ihdr, uint32_t(height));
  ihdr.insert(ihdr.end(), {4, 3, 0, 0, 0}); // 4 bits a pixel, paletted, deflate, no filter, no interlace
  put_chunk(png, "IHDR", ihdr);
  std::vector<uint8_t> plte;
  for (int i = 0; i < colours; i++) plte.insert(plte.end(), {palette[i].r, palette[i].g, palette[i].b});
  put_chunk(png, "PLTE", plte);
  // Each row: filter 0 (none), then two pixels a byte, the left one in the high half.
  size_t row_bytes = size_t(width + 1) / 2;
  std::vector<uint8_t> raw;
  raw.reserve(size_t(height) * (row_bytes + 1));
  for (int y = 0; y < height; y++) {
    raw.push_back(0);
    const uint8_t *row = pixels + size_t(y) * size_t(width);
    for (int x = 0; x < width; x += 2)
      raw.push_back(uint8_t((row[x] & 15) << 4 | (x + 1 < width ? row[x + 1] & 15 : 0)));
  }
  put_chunk(png, "IDAT", zlib_compress(raw.data(), raw.size()));
  put_chunk(png, "IEND", {});
  return png;
}
