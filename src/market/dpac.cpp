// The data list and the dpac reader: every listed file merged into one daily history.
#include "market/market.h"

#include "platform/platform.h"

#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

char rdd_name[64] = "RDD.CFG";
char dpac_file[MAX_DPAC_FILES][DPAC_PATH_SIZE];
char stock_name[13];
int32_t *rdd_date, *rdd_op, *rdd_hp, *rdd_lp, *rdd_cp, *rdd_vol;
int16_t rdd_count;
int32_t last_date;

// The file being read, its header and its DATA area: shared by the three readers of one file.
struct day_data {
  int32_t date, op, hp, lp, cp, vol;
};
static_assert(sizeof(day_data) == 24);

static FILE *dpac_fp;
static int16_t code_count, day_count, extra_size;
static day_data *data_area;

// Reads n bytes at offset into buf, which is zero-filled first: whatever lies past the end of
// the file (or before its start) reads as zeros.
static void read_at(int64_t offset, void *buf, size_t n) {
  memset(buf, 0, n);
  if (offset < 0 || fseeko(dpac_fp, static_cast<off_t>(offset), SEEK_SET) != 0) return;
  size_t got = fread(buf, 1, n, dpac_fp);
  (void)got;
}

// A header word the file is too short for reads as -1.
static int16_t read_word(int64_t offset) {
  uint8_t b[2];
  if (fseeko(dpac_fp, static_cast<off_t>(offset), SEEK_SET) != 0 || fread(b, 1, 2, dpac_fp) != 2) return -1;
  return static_cast<int16_t>(b[0] | b[1] << 8);
}

static bool is_file(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The current directory first, then each directory of PATH in its order.
static std::string find_rdd_cfg() {
  if (is_file(rdd_name)) return rdd_name;
  const char *path = getenv("PATH");
  if (!path) return "";
  std::string dirs = path;
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      std::string candidate = dir + (dir.back() == '/' ? "" : "/") + rdd_name;
      if (is_file(candidate)) return candidate;
    }
    start = end + 1;
  }
  return "";
}

static bool is_blank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

int16_t read_rdd_cfg() {
  std::string found = find_rdd_cfg();
  FILE *f = found.empty() ? nullptr : fopen(found.c_str(), "r");
  if (!f) fatal_printf("error : can't open %s\n", rdd_name);
  int16_t n = 0;
  std::string word;
  for (;;) {
    int c = fgetc(f);
    if (c != EOF && !is_blank(c)) {
      word += static_cast<char>(c);
      continue;
    }
    if (!word.empty()) {
      if (n == MAX_DPAC_FILES) {
        fclose(f);
        fatal_exit("error : too many dpac data\n");
      }
      if (word.size() >= DPAC_PATH_SIZE) {
        fclose(f);
        fatal_printf("error : dpac_file[] name over 63 characters (%s)\n", word.c_str());
      }
      memcpy(dpac_file[n], word.c_str(), word.size() + 1);
      n++;
      word.clear();
    }
    if (c == EOF) break;
  }
  fclose(f);
  return n;
}

void alloc_rdd_area() {
  rdd_date = alloc_series("rdd_date");
  rdd_op = alloc_series("rdd_op");
  rdd_hp = alloc_series("rdd_hp");
  rdd_lp = alloc_series("rdd_lp");
  rdd_cp = alloc_series("rdd_cp");
  rdd_vol = alloc_series("rdd_vol");
}

void free_rdd_area() {
  free(rdd_vol);
  free(rdd_cp);
  free(rdd_lp);
  free(rdd_hp);
  free(rdd_op);
  free(rdd_date);
  rdd_vol = rdd_cp = rdd_lp = rdd_hp = rdd_op = rdd_date = nullptr;
}

void read_dpac_date() {
  uint8_t *buf = static_cast<uint8_t *>(area_alloc(3 * static_cast<int64_t>(day_count), 1));
  if (!buf) fatal_exit("error : can't alloc buf in read_dpac_date()\n");
  read_at(6, buf, 3 * static_cast<size_t>(day_count));
  for (int32_t i = 0; i < day_count; i++) {
    const uint8_t *e = buf + 3 * i;
    data_area[i].date = (e[0] + 70) * 10000 + e[1] * 100 + e[2];
    if (e[0] == 0) break; // a year byte of 0 ends the table; later days keep date 0
  }
  free(buf);
}

int16_t read_dpac_ptr(int32_t code) {
  uint8_t *buf = static_cast<uint8_t *>(area_alloc(3 * static_cast<int64_t>(code_count), 1));
  if (!buf) fatal_exit("error : can't alloc buf in read_dpac_ptr()\n");
  read_at(6 + 3 * static_cast<int64_t>(day_count), buf, 3 * static_cast<size_t>(code_count));
  int16_t k = 0;
  for (; k < code_count; k++) {
    const uint8_t *e = buf + 3 * k;
    int32_t low = e[0] | e[1] << 8, high = e[2];
    if (low == code % 10000 && high == code / 10000) break;
  }
  free(buf);
  return k;
}

// Day i goes into the merged series when it is later than every day kept so far.
static void append_day(const day_data &d) {
  if (d.date <= last_date) return;
  if (rdd_count < MAXDATA) {
    rdd_date[rdd_count] = d.date;
    rdd_op[rdd_count] = d.op;
    rdd_hp[rdd_count] = d.hp;
    rdd_lp[rdd_count] = d.lp;
    rdd_cp[rdd_count] = d.cp;
    rdd_vol[rdd_count] = d.vol;
  }
  last_date = d.date;
  // Days past the capacity only count toward the "too many" message; the count stops one past
  // MAXDATA so that it cannot wrap round to a small number on a very long list.
  if (rdd_count <= MAXDATA) rdd_count++;
}

void read_dpac_data(int16_t index) {
  uint8_t *buf = static_cast<uint8_t *>(area_alloc(9 * static_cast<int64_t>(day_count), 1));
  if (!buf) fatal_exit("error : can't alloc buf in read_dpac_data()\n");
  // The true offset: one past 2 GiB lies beyond any file and so reads as zeros.
  int64_t block = 6 + 3 * static_cast<int64_t>(day_count) + 3 * static_cast<int64_t>(code_count) +
                  (static_cast<int64_t>(extra_size) + 2) + index * (13 + 9 * static_cast<int64_t>(day_count));
  char name[13];
  read_at(block, name, 13);
  memcpy(stock_name, name, 12);
  stock_name[12] = '\0';
  read_at(block + 13, buf, 9 * static_cast<size_t>(day_count));
  for (int32_t i = 0; i < day_count; i++) {
    const uint8_t *r = buf + 9 * i;
    uint16_t low = static_cast<uint16_t>(r[2] | r[3] << 8);
    // Offsets count in price codes, not yen; the sum wraps at 16 bits.
    day_data &d = data_area[i];
    d.op = decode_price(static_cast<uint16_t>(low + r[0]));
    d.hp = decode_price(static_cast<uint16_t>(low + r[1]));
    d.lp = decode_price(low);
    d.cp = decode_price(static_cast<uint16_t>(low + r[4]));
    uint32_t v = static_cast<uint32_t>(r[5]) | static_cast<uint32_t>(r[6]) << 8 |
                 static_cast<uint32_t>(r[7]) << 16 | static_cast<uint32_t>(r[8]) << 24;
    d.vol = static_cast<int32_t>(v) / 10000;
    append_day(d);
  }
  free(buf);
}

void load_stock(int32_t code, int16_t period) {
  rdd_count = 0;
  last_date = 0;
  alloc_rdd_area();
  int16_t n = read_rdd_cfg();
  for (int16_t f = 0; f < n; f++) {
    dpac_fp = fopen(dpac_file[f], "rb");
    // A directory opens here, but there is no file in it to read.
    struct stat st;
    if (dpac_fp && (fstat(fileno(dpac_fp), &st) != 0 || S_ISDIR(st.st_mode))) {
      fclose(dpac_fp);
      dpac_fp = nullptr;
    }
    if (!dpac_fp) fatal_printf("error : can't open dpac_file[] (%s)\n", dpac_file[f]);
    code_count = read_word(0);
    day_count = read_word(2);
    extra_size = read_word(4);
    data_area = static_cast<day_data *>(area_alloc(day_count, sizeof(day_data)));
    if (!data_area) fatal_exit("error : can't alloc DATA area\n");
    read_dpac_date();
    int16_t k = read_dpac_ptr(code);
    if (k != code_count) read_dpac_data(k);
    fclose(dpac_fp);
    dpac_fp = nullptr;
    free(data_area);
    data_area = nullptr;
  }
  if (rdd_count > MAXDATA)
    fatal_exit("error : too many dpac data.\n        it should be less than MAXDATA (=5120)\n");
  make_bars(period);
  free_rdd_area();
}
