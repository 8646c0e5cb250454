// The dpac file layout: offsets, the decoding and encoding of each entry, reading a whole part.
#include "market/dpac_format.h"

#include "market/market.h"

#include <sys/types.h>

// Turns the parts of a dpac file into bytes and back, and works out where each part lies. The
// offset functions build on each other: header, date table, code table, unused block, then stock
// blocks of equal size, so a block is found from the header's three counts and its index alone.
// The get and put functions work on buffers the caller owns and check no ranges; the fault and
// damage functions put into words what is wrong with a record or a part.
static uint16_t get16(const uint8_t *b) { return static_cast<uint16_t>(b[0] | b[1] << 8); }

static void put16(uint16_t v, uint8_t *b) {
  b[0] = static_cast<uint8_t>(v & 0xFF);
  b[1] = static_cast<uint8_t>(v >> 8);
}

int64_t dpac_code_table(const dpac_header &h) {
  return DPAC_DATE_TABLE + DPAC_DATE_SIZE * static_cast<int64_t>(h.day_count);
}

int64_t dpac_tables_end(const dpac_header &h) {
  return dpac_code_table(h) + DPAC_CODE_SIZE * static_cast<int64_t>(h.code_count);
}

int64_t dpac_block_size(const dpac_header &h) {
  return DPAC_NAME_SIZE + DPAC_RECORD_SIZE * static_cast<int64_t>(h.day_count);
}

// With 2 codes, 3 days and extra_size 0 the tables end at 6 + 9 + 6 = 21 and a block is 13 + 27 =
// 40 bytes, so block 1 starts at 21 + 2 + 40 = 63.
int64_t dpac_block_offset(const dpac_header &h, int64_t index) {
  return dpac_tables_end(h) + (static_cast<int64_t>(h.extra_size) + 2) + index * dpac_block_size(h);
}

dpac_header get_dpac_header(const uint8_t *b) {
  // The words are signed: bytes FF FF give -1, not 65535.
  return dpac_header{static_cast<int16_t>(get16(b)), static_cast<int16_t>(get16(b + 2)),
                     static_cast<int16_t>(get16(b + 4))};
}

int32_t get_dpac_code(const uint8_t *entry) { return entry[2] * 10000 + get16(entry); }

void put_dpac_header(const dpac_header &h, uint8_t *b) {
  put16(static_cast<uint16_t>(h.code_count), b);
  put16(static_cast<uint16_t>(h.day_count), b + 2);
  put16(static_cast<uint16_t>(h.extra_size), b + 4);
}

void put_dpac_date(int32_t yymmdd, uint8_t *entry) {
  // 1000104 (4 January 2000) gives 100 - 70 = 30, then 1 and 4.
  entry[0] = static_cast<uint8_t>(yymmdd / 10000 - 70);
  entry[1] = static_cast<uint8_t>(yymmdd / 100 % 100);
  entry[2] = static_cast<uint8_t>(yymmdd % 100);
}

void put_dpac_code(int32_t code, uint8_t *entry) {
  put16(static_cast<uint16_t>(code % 10000), entry);
  entry[2] = static_cast<uint8_t>(code / 10000);
}

void put_dpac_record(const dpac_record &r, uint8_t *b) {
  b[0] = r.open_off;
  b[1] = r.high_off;
  put16(r.low_code, b + 2);
  b[4] = r.close_off;
  // Unsigned, so that a negative volume shifts out as its plain bit pattern.
  uint32_t v = static_cast<uint32_t>(r.volume);
  for (int k = 0; k < 4; k++) b[5 + k] = static_cast<uint8_t>(v >> (8 * k));
}

bool read_dpac_bytes(FILE *f, int64_t offset, void *buf, size_t n) {
  if (offset < 0 || fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  return fread(buf, 1, n, f) == n;
}

std::string dpac_record_fault(const dpac_record &r) {
  if (dpac_no_trading(r)) return "";
  if (dpac_codes_past_table(r)) return "a price code outside the price table";
  if (dpac_high_below(r)) return "the high below the open or the close";
  return "";
}

int16_t dpac_find_code(const uint8_t *table, int16_t count, int32_t code) {
  // The code's own three bytes, compared with each entry's; a code the table cannot hold is in
  // no entry.
  if (code < 0 || code > DPAC_MAX_CODE) return count;
  uint8_t key[DPAC_CODE_SIZE];
  // Packing keeps only 8 bits of the high part: without the range check above, 2560000 would
  // become the bytes of code 0 and match its entry.
  put_dpac_code(code, key);
  int16_t k = 0;
  for (const uint8_t *e = table; k < count; k++, e += DPAC_CODE_SIZE)
    if (e[0] == key[0] && e[1] == key[1] && e[2] == key[2]) break;
  return k;
}

std::string dpac_damage(dpac_part part, int32_t code, int64_t offset) {
  switch (part) {
  case DPAC_HEADER_PART: return "the header runs past the end of the file";
  case DPAC_DATE_PART: return "the date table runs past the end of the file";
  case DPAC_CODE_PART: return "the code table runs past the end of the file";
  case DPAC_BLOCKS_PART: return "the stock blocks run past the end of the file";
  // Only this part's text needs the code and the offset, so it is made after the switch.
  case DPAC_BLOCK_PART: break;
  }
  // Only a negative extra size puts a block before the file.
  return "the block of stock " + std::to_string(code) +
         (offset < 0 ? " starts before the beginning of the file" : " runs past the end of the file");
}
