// What no first screen can go without, as a program linked as the game is: the data list and
// the stock's part of each listed file read with the calls the game's load makes (the list's
// open, fstat, read and close; each file's open, fstat, the read of its first page and the read
// of the stock's block, close), and a graphics plane of the screen's size had in one call and
// written whole. Nothing more: no record decoded, no log, no history. Started in the data's
// folder, with any words (the game's, so that it is started as the game is).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "market/dpac_format.h"
#include "platform/platform.h"

namespace {

// The stock the benchmarks' clock draws from the sample.
constexpr int32_t BENCH_CODE = 5401;

uint8_t list_bytes[4096];
uint8_t first_page[4096];
uint8_t block_bytes[65536];
alignas(4096) uint8_t plane[SCREEN_H][SCREEN_W];

bool is_blank(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

int open_regular(const char *path, struct stat *st) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && (fstat(fd, st) != 0 || !S_ISREG(st->st_mode))) {
    close(fd);
    return -1;
  }
  return fd;
}

// The stock's block of one listed file; false when it cannot be read.
bool read_stock_part(const char *path) {
  struct stat st;
  int fd = open_regular(path, &st);
  if (fd < 0) return false;
  ssize_t got = pread(fd, first_page, sizeof first_page, 0);
  bool ok = got >= DPAC_HEADER_SIZE;
  if (ok) {
    dpac_header h = get_dpac_header(first_page);
    int64_t codes = dpac_code_table(h), end = dpac_tables_end(h), size = dpac_block_size(h);
    ok = h.code_count > 0 && end <= got && size <= int64_t(sizeof block_bytes);
    int16_t k = ok ? dpac_find_code(first_page + codes, h.code_count, BENCH_CODE) : 0;
    if (ok && k < h.code_count)
      ok = pread(fd, block_bytes, size_t(size), off_t(dpac_block_offset(h, k))) == ssize_t(size);
  }
  close(fd);
  return ok;
}

} // namespace

int main() {
  struct stat st;
  int fd = open_regular("RDD.CFG", &st);
  if (fd < 0) return 1;
  ssize_t n = read(fd, list_bytes, sizeof list_bytes - 1);
  close(fd);
  if (n <= 0) return 1;
  list_bytes[n] = 0;
  int files = 0;
  for (ssize_t i = 0; i < n;) {
    while (i < n && is_blank(list_bytes[i])) i++;
    ssize_t start = i;
    while (i < n && !is_blank(list_bytes[i])) i++;
    if (i == start) break;
    list_bytes[i++] = 0;
    if (!read_stock_part(reinterpret_cast<const char *>(list_bytes + start))) return 1;
    files++;
  }
  madvise(plane, sizeof plane & ~size_t(4095), MADV_POPULATE_WRITE);
  std::memset(plane, files, sizeof plane);
  return plane[SCREEN_H - 1][SCREEN_W - 1] == files ? 0 : 1;
}
