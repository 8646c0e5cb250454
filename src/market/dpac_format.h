// The dpac file layout: the header words, the 3-byte dates and codes, the stock blocks of a name
// and one 9-byte record a day. The game's reader and the dpac tool's dump and build all read and
// write the files through here; all multi-byte fields are little-endian.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "market/market.h"

constexpr int DPAC_HEADER_SIZE = 6; // code_count, day_count, extra_size: signed 16-bit words
constexpr int DPAC_DATE_SIZE = 3;   // year - 1970, month, day of month
constexpr int DPAC_CODE_SIZE = 3;   // low part (16 bits), high part: the code is high x 10000 + low
constexpr int DPAC_NAME_SIZE = 13;  // the name bytes that open a stock block
constexpr int DPAC_RECORD_SIZE = 9; // one day of one stock
constexpr int64_t DPAC_DATE_TABLE = DPAC_HEADER_SIZE; // the date table follows the header
constexpr int32_t DPAC_MAX_CODE = 255 * 10000 + 9999; // the highest code the code table holds

struct dpac_header {
  int16_t code_count, day_count, extra_size;
};

// One day record as the file holds it: price codes and the volume in shares.
struct dpac_record {
  uint8_t open_off, high_off;
  uint16_t low_code;
  uint8_t close_off;
  int32_t volume;
};

// A record's prices in yen.
struct dpac_prices {
  int32_t open, high, low, close;
};

// ---- where the parts lie, in 64 bits so that no header count wraps them ------------------------
int64_t dpac_code_table(const dpac_header &h);
int64_t dpac_tables_end(const dpac_header &h); // past the code table: what a reader reads first
// The unused block (extra_size + 2 bytes) lies between the code table and the first stock block.
int64_t dpac_block_offset(const dpac_header &h, int64_t index);
int64_t dpac_block_size(const dpac_header &h); // name and day_count records

// ---- decoding ----------------------------------------------------------------------------------
dpac_header get_dpac_header(const uint8_t *b);
// yymmdd: (year byte + 70) x 10000 + month x 100 + day
inline int32_t get_dpac_date(const uint8_t *entry) {
  return (entry[0] + 70) * 10000 + entry[1] * 100 + entry[2];
}
// A year byte of 0 ends the date table.
inline bool dpac_date_ends_table(const uint8_t *entry) { return entry[0] == 0; }
int32_t get_dpac_code(const uint8_t *entry); // high x 10000 + low
// Inline, with the record's check below: a load decodes some 5,000 records.
inline dpac_record get_dpac_record(const uint8_t *b) {
  uint32_t v = static_cast<uint32_t>(b[5]) | static_cast<uint32_t>(b[6]) << 8 |
               static_cast<uint32_t>(b[7]) << 16 | static_cast<uint32_t>(b[8]) << 24;
  return dpac_record{b[0], b[1], static_cast<uint16_t>(b[2] | b[3] << 8), b[4], static_cast<int32_t>(v)};
}
// A fault of a record: its codes past the price table.
inline bool dpac_codes_past_table(const dpac_record &r) {
  return r.low_code + std::max({r.open_off, r.high_off, r.close_off}) > MAX_PRICE_CODE;
}
// The low price, and the open, high and close at their offsets above it: added in codes, not in
// yen, the sum wrapping at 16 bits.
inline dpac_prices record_prices(const dpac_record &r) {
  // Every record a load takes has its four codes in the table (dpac_codes_past_table).
  if (!dpac_codes_past_table(r)) {
    const int32_t *at = price_of_code.data() + r.low_code;
    return dpac_prices{at[r.open_off], at[r.high_off], at[0], at[r.close_off]};
  }
  return dpac_prices{decode_price(static_cast<uint16_t>(r.low_code + r.open_off)),
                     decode_price(static_cast<uint16_t>(r.low_code + r.high_off)), decode_price(r.low_code),
                     decode_price(static_cast<uint16_t>(r.low_code + r.close_off))};
}

// ---- encoding ----------------------------------------------------------------------------------
void put_dpac_header(const dpac_header &h, uint8_t *b);
void put_dpac_date(int32_t yymmdd, uint8_t *entry); // years 1970 .. 2225
void put_dpac_code(int32_t code, uint8_t *entry);   // codes up to 2559999
void put_dpac_record(const dpac_record &r, uint8_t *b);

// ---- reading -----------------------------------------------------------------------------------
// n bytes at offset into buf; false when the file does not hold them all (a part before its
// start or past its end).
bool read_dpac_bytes(FILE *f, int64_t offset, void *buf, size_t n);

// Why a day record cannot be, or "" for one that can: on a day with prices (any record but the
// all-zero one of a day without trading) every price code lies in the price table (up to
// MAX_PRICE_CODE) and the high is not below the open or the close. The low is below neither by
// the layout, the offsets being added to it.
std::string dpac_record_fault(const dpac_record &r);
// The other: its high below the open or the close.
inline bool dpac_high_below(const dpac_record &r) {
  return r.high_off < r.open_off || r.high_off < r.close_off;
}
inline bool dpac_no_trading(const dpac_record &r) {
  return r.low_code == 0 && r.open_off == 0 && r.high_off == 0 && r.close_off == 0;
}
// dpac_record_fault(r) is "", without making a text. With the high not below the open and the
// close, the highest code is the high's. A sound record's codes all lie in price_of_code.
inline bool dpac_record_sound(const dpac_record &r) {
  return dpac_no_trading(r) || (!dpac_high_below(r) && r.low_code + r.high_off <= MAX_PRICE_CODE);
}
// The index of the first of count code entries that holds the code, or count when none does.
int16_t dpac_find_code(const uint8_t *table, int16_t count, int32_t code);

// The part of a damaged file that lies outside it, in the words of the refusals of the game
// ("is damaged: ...") and of dpac dump ("damaged: ...").
enum dpac_part { DPAC_HEADER_PART, DPAC_DATE_PART, DPAC_CODE_PART, DPAC_BLOCK_PART, DPAC_BLOCKS_PART };
// For a block: the stock's code, and its offset (a block before the file's start says so).
std::string dpac_damage(dpac_part part, int32_t code = 0, int64_t offset = 0);
