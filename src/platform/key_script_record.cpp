// --record: the keys the game actually reads, written as a key script that plays the same
// game again; and --key-times: every key the run reads with the moment it came.
#include <time.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "clock.h"
#include "key_script.h"
#include "keymap.h"

static FILE *record_file;
static bool keeping; // keep_keys_read: the game's keys go into kept too
static std::vector<uint16_t> kept;
static FILE *times_file;
static int64_t times_start; // ms of the monotonic clock when times_file was opened

std::string key_token(uint16_t code) {
  for (int i = 0; i < KEY_NUMBER_ROWS; i++) {
    const key_number_row &k = KEY_NUMBERS[i];
    if (std::strlen(k.name) > 1 && code == key_code_of(k.number, k.ch)) return k.name;
  }
  uint8_t c = static_cast<uint8_t>(code & 0xFF);
  if (c > 0x20 && c < 0x7F && c != '#' && c != '"' && key_code_of_char(c) == code)
    return std::string(1, static_cast<char>(c));
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04X", code);
  return buf;
}

bool record_keys_to(const char *path) {
  if (record_file) std::fclose(record_file);
  record_file = std::fopen(path, "w");
  if (!record_file) return false;
  int64_t now = freeze_clock(); // a replay must see the same clock throughout
  std::fprintf(record_file, "CLOCK=%lld\n", static_cast<long long>(now));
  std::fflush(record_file);
  return true;
}

// Milliseconds of a clock that only goes forward, the one the window paces by.
static int64_t monotonic_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool time_keys_to(const char *path) {
  if (times_file) std::fclose(times_file);
  times_file = std::fopen(path, "w");
  times_start = monotonic_ms();
  return times_file != nullptr;
}

void keep_keys_read() {
  freeze_clock(); // the link's game must see one clock throughout, as a record's does
  kept.clear();
  keeping = true;
}

const std::vector<uint16_t> &keys_kept() { return kept; }

std::string key_script_text(const std::vector<uint16_t> &keys) {
  std::string text;
  for (uint16_t k : keys) text += key_token(k) + "\n";
  return text;
}

void record_key(uint16_t code) {
  if (keeping) kept.push_back(code);
  if (!record_file && !times_file) return;
  std::string t = key_token(code);
  if (times_file) {
    std::fprintf(times_file, "%lld %s\n", static_cast<long long>(monotonic_ms() - times_start), t.c_str());
    std::fflush(times_file);
  }
  if (!record_file) return;
  std::fprintf(record_file, "%s\n", t.c_str());
  std::fflush(record_file); // complete even if the run is killed
}

void stop_recording() {
  keeping = false;
  if (record_file) std::fclose(record_file);
  record_file = nullptr;
}
