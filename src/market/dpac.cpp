// The data list and the dpac reader: every listed file merged into one daily history.
#include "market/market.h"

#include "market/dpac_format.h"

#include "platform/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

char rdd_name[64] = "RDD.CFG";
char dpac_file[MAX_DPAC_FILES][DPAC_PATH_SIZE];
char stock_name[13];
int32_t *rdd_date, *rdd_op, *rdd_hp, *rdd_lp, *rdd_cp, *rdd_vol;
bool rdd_area_fresh;
int16_t rdd_count;
int32_t last_date;

// The file being read, its header and its DATA area (the dates of its days): shared by the
// three readers of one file.
static int dpac_fd = -1;
static int64_t dpac_size; // the file's size when it was opened
static const char *dpac_path;
// The file's header and its two tables, read once when it is opened (in all but the largest
// files they fit), so one read serves the three readers.
constexpr size_t DPAC_PREFIX = 16384;
constexpr size_t DPAC_FIRST_READ = 4096; // on disk: a page, which holds the tables of the sample
static uint8_t dpac_prefix[DPAC_PREFIX];
static size_t dpac_prefix_size;

static void close_dpac() {
  close(dpac_fd);
  dpac_fd = -1;
}

// n bytes of fd at offset; false when the file does not hold them all.
static bool pread_all(int fd, int64_t offset, void *buf, size_t n) {
  auto *to = static_cast<uint8_t *>(buf);
  while (n > 0) {
    ssize_t got = pread(fd, to, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    to += got, offset += got, n -= static_cast<size_t>(got);
  }
  return true;
}

[[noreturn]] static void refuse_unreadable();

// n bytes of the open file at offset, asked for first where the file is not all at hand.
static bool read_part(int64_t offset, void *buf, size_t n) {
  file_part part{dpac_path, offset, static_cast<int64_t>(n)};
  if (!need_file_parts(&part, 1)) refuse_unreadable();
  return pread_all(dpac_fd, offset, buf, n);
}

// n bytes of the open file at offset, from the bytes read at its opening where they lie there;
// false when the file does not hold them all.
static bool dpac_bytes(int64_t offset, void *buf, size_t n) {
  if (offset < 0) return false;
  if (static_cast<uint64_t>(offset) + n <= dpac_prefix_size) {
    memcpy(buf, dpac_prefix + offset, n);
    return true;
  }
  return read_part(offset, buf, n);
}
static dpac_header head;
static int32_t *data_area;
static const char *(*missing_note)(); // main's line for the player when no RDD.CFG is found
static int32_t sought_code;           // the stock read_dpac_ptr looked for, for the refusal of its block

// A file cut short is refused: nothing is played on a partial history. The file, its DATA area
// and the merged series are let go of first, so that a refusal leaves nothing held.
static void let_go() {
  close_dpac();
  free(data_area);
  data_area = nullptr;
  free_rdd_area();
}

[[noreturn]] static void refuse_damaged(const std::string &why) {
  let_go();
  fatal_printf("error : dpac_file[] (%s) is damaged: %s\n", dpac_path, why.c_str());
}

// A part of the file that could not be had where it is fetched as it is read: no day is made up.
[[noreturn]] static void refuse_unreadable() {
  let_go();
  fatal_printf("error : can't read dpac_file[] (%s)\n", dpac_path);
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

void note_missing_rdd_cfg(const char *(*line)()) { missing_note = line; }

int16_t read_rdd_cfg() {
  std::string found = find_rdd_cfg();
  // Not blocking: a FIFO of that name put in the file's place opens at once, and is refused.
  int fd = found.empty() ? -1 : open(found.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st;
  FILE *f = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fdopen(fd, "r") : nullptr;
  if (!f) {
    if (fd >= 0) close(fd);
    std::string message = std::string("error : can't open ") + rdd_name + "\n";
    fatal_exit(message.c_str(), 1, missing_note ? missing_note() : nullptr);
  }
  int16_t n = 0;
  // A word is kept up to one character past what a name may hold: enough to say it is too
  // long, whatever its length, and the message shows only that much of it.
  char word[DPAC_PATH_SIZE + 1];
  size_t length = 0;
  bool nul = false;
  for (;;) {
    int c = fgetc(f);
    if (c != EOF && !is_blank(c)) {
      if (length < DPAC_PATH_SIZE) word[length] = static_cast<char>(c);
      nul = nul || c == '\0';
      length++;
      continue;
    }
    if (length > 0) {
      word[std::min(length, size_t(DPAC_PATH_SIZE))] = '\0';
      if (n == MAX_DPAC_FILES) {
        fclose(f);
        fatal_exit("error : too many dpac data\n");
      }
      if (length >= DPAC_PATH_SIZE) {
        fclose(f);
        fatal_printf("error : dpac_file[] name over 63 characters (%s%s)\n", word,
                     length > DPAC_PATH_SIZE ? "..." : "");
      }
      // A path stops at its first NUL byte: read so, the word would name another file.
      if (nul) {
        fclose(f);
        fatal_printf("error : dpac_file[] name with a NUL byte in it (%s...)\n", word);
      }
      memcpy(dpac_file[n], word, length + 1);
      n++;
      length = 0;
      nul = false;
    }
    if (c == EOF) break;
  }
  fclose(f);
  return n;
}

void alloc_rdd_area() {
  rdd_area_fresh = false; // before it, should it fail
  // One area, so that the load writes a day's six entries from one place (read_dpac_data).
  static const char *const names[] = {"rdd_date", "rdd_op", "rdd_hp", "rdd_lp", "rdd_cp", "rdd_vol"};
  int32_t *series[6];
  alloc_series(names, series, 6, false);
  rdd_date = series[0], rdd_op = series[1], rdd_hp = series[2], rdd_lp = series[3], rdd_cp = series[4];
  rdd_vol = series[5];
}

void free_rdd_area() {
  int32_t *const series[] = {rdd_date, rdd_op, rdd_hp, rdd_lp, rdd_cp, rdd_vol};
  free_series(series, 6, rdd_area_fresh);
  rdd_vol = rdd_cp = rdd_lp = rdd_hp = rdd_op = rdd_date = nullptr;
}

// 1995-03-02 of the yymmdd date 950302.
static std::string iso_day(int32_t yymmdd) {
  char text[32];
  snprintf(text, sizeof text, "%04ld-%02ld-%02ld", static_cast<long>(1900 + yymmdd / 10000),
           static_cast<long>(yymmdd / 100 % 100), static_cast<long>(yymmdd % 100));
  return text;
}

// "day 17 of the file (1995-03-02)": where a fault lies, for the refusal.
static std::string day_text(int32_t index, int32_t yymmdd) {
  return "day " + std::to_string(index + 1) + " of the file (" + (yymmdd == 0 ? "no date" : iso_day(yymmdd)) +
         ")";
}

// A file's dates come in order, each after the one before, up to the entry that ends the
// table (a year byte of 0, which is not compared). "" when they do. Each date is decoded once,
// and put into dates where dates is given: up to the entry that ends the table, 0 after it.
static std::string date_order_fault(const uint8_t *table, int32_t *dates) {
  int32_t before = 0;
  for (int32_t i = 0; i < head.day_count; i++) {
    const uint8_t *e = table + DPAC_DATE_SIZE * i;
    int32_t d = get_dpac_date(e);
    bool ends = dpac_date_ends_table(e);
    if (i > 0 && !ends && d <= before)
      return "the dates out of order on " + day_text(i, d) + ", after " + iso_day(before);
    if (dates) dates[i] = d;
    if (ends) {
      if (dates) std::fill(dates + i + 1, dates + head.day_count, 0);
      break;
    }
    before = d;
  }
  return "";
}

// Every block the header counts is in the file, whichever stock is read: a file cut short is
// damaged even where the stock sought lies before the cut.
static void refuse_cut_file() {
  if (dpac_size < dpac_block_offset(head, head.code_count)) refuse_damaged(dpac_damage(DPAC_BLOCKS_PART));
}

void read_dpac_date() {
  uint8_t *buf =
      static_cast<uint8_t *>(area_alloc_unset(DPAC_DATE_SIZE * static_cast<int64_t>(head.day_count), 1));
  if (!buf) fatal_exit("error : can't alloc buf in read_dpac_date()\n");
  if (!dpac_bytes(DPAC_DATE_TABLE, buf, DPAC_DATE_SIZE * static_cast<size_t>(head.day_count))) {
    free(buf);
    refuse_damaged(dpac_damage(DPAC_DATE_PART));
  }
  std::string fault = date_order_fault(buf, data_area);
  free(buf);
  if (!fault.empty()) refuse_damaged(fault);
}

int16_t read_dpac_ptr(int32_t code) {
  uint8_t *buf =
      static_cast<uint8_t *>(area_alloc_unset(DPAC_CODE_SIZE * static_cast<int64_t>(head.code_count), 1));
  if (!buf) fatal_exit("error : can't alloc buf in read_dpac_ptr()\n");
  if (!dpac_bytes(dpac_code_table(head), buf, DPAC_CODE_SIZE * static_cast<size_t>(head.code_count))) {
    free(buf);
    refuse_damaged(dpac_damage(DPAC_CODE_PART));
  }
  sought_code = code;
  int16_t k = dpac_find_code(buf, head.code_count, code);
  free(buf);
  return k;
}

// A record that cannot be: the block is let go of and the file refused, the day named. Apart
// from the loop, which then holds the record in registers.
[[noreturn]] __attribute__((noinline, cold)) static void refuse_record(uint8_t *buf, const uint8_t *record,
                                                                       int32_t i) {
  std::string fault = dpac_record_fault(get_dpac_record(record));
  int32_t day = data_area[i];
  free(buf);
  refuse_damaged(fault + " on " + day_text(i, day));
}

void read_dpac_data(int16_t index) {
  // the block whole, its name and records, in one read
  int64_t block = dpac_block_offset(head, index), size = dpac_block_size(head);
  uint8_t *buf = static_cast<uint8_t *>(area_alloc_unset(size, 1));
  if (!buf) fatal_exit("error : can't alloc buf in read_dpac_data()\n");
  if (!dpac_bytes(block, buf, static_cast<size_t>(size))) {
    free(buf);
    refuse_damaged(dpac_damage(DPAC_BLOCK_PART, sought_code, block));
  }
  memcpy(stock_name, buf, 12);
  stock_name[12] = '\0';
  const uint8_t *records = buf + DPAC_NAME_SIZE;
  // Held in locals through the loop: the series' stores could otherwise be the globals' own.
  // The six series lie MAXDATA apart in one area (alloc_rdd_area).
  int32_t count = rdd_count, last = last_date;
  int32_t *const series = rdd_date;
  const int32_t *const dates = data_area;
  for (int32_t i = 0, days = head.day_count; i < days; i++) {
    dpac_record r = get_dpac_record(records + DPAC_RECORD_SIZE * i);
    if (!dpac_record_sound(r)) {
      rdd_count = static_cast<int16_t>(count), last_date = last;
      refuse_record(buf, records + DPAC_RECORD_SIZE * i, i);
    }
    // A day goes into the merged series when it is later than every day kept so far.
    int32_t day = dates[i];
    if (day <= last) continue;
    if (count < MAXDATA) {
      dpac_prices p = record_prices(r); // a sound record's codes are in the table
      int32_t *at = series + count;
      at[0] = day, at[MAXDATA] = p.open, at[2 * MAXDATA] = p.high;
      at[3 * MAXDATA] = p.low, at[4 * MAXDATA] = p.close, at[5 * MAXDATA] = r.volume / 10000;
    }
    last = day;
    // Days past the capacity only count toward the "too many" message; the count stops one past
    // MAXDATA so that it cannot wrap round to a small number on a very long list.
    if (count <= MAXDATA) count++;
  }
  rdd_count = static_cast<int16_t>(count), last_date = last;
  free(buf);
}

// Opens listed file f and reads its header: a file that cannot be opened, a header cut short or
// one that counts no days or no codes ends the run.
static void open_dpac(int16_t f) {
  // Only a regular file is read: a directory holds no file to read, and a FIFO or a device
  // would keep the game waiting (not blocking: a FIFO opens at once, and is refused).
  int fd = open(dpac_file[f], O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) close(fd);
    fatal_printf("error : can't open dpac_file[] (%s)\n", dpac_file[f]);
  }
  dpac_fd = fd;
  dpac_size = st.st_size;
  dpac_path = dpac_file[f];
  dpac_prefix_size = 0;
  // On disk the header comes with what follows it, in most files the two tables, in one read;
  // where the file is fetched by parts each part is asked for once it is known.
  size_t first = 0;
  if (file_at_hand(dpac_path)) {
    auto n = static_cast<size_t>(std::min(dpac_size, int64_t(DPAC_FIRST_READ)));
    if (n >= size_t(DPAC_HEADER_SIZE) && pread_all(fd, 0, dpac_prefix, n)) first = n;
  }
  uint8_t words[DPAC_HEADER_SIZE];
  if (first > 0)
    memcpy(words, dpac_prefix, DPAC_HEADER_SIZE);
  else if (!read_part(0, words, DPAC_HEADER_SIZE))
    refuse_damaged(dpac_damage(DPAC_HEADER_PART));
  head = get_dpac_header(words);
  // A header of no days or no codes describes no data at all.
  if (head.day_count <= 0) refuse_damaged("the header counts " + std::to_string(head.day_count) + " days");
  if (head.code_count <= 0) refuse_damaged("the header counts " + std::to_string(head.code_count) + " codes");
  // The header and the two tables, as far as the file and the buffer hold them.
  size_t tables = static_cast<size_t>(std::min({dpac_tables_end(head), dpac_size, int64_t(DPAC_PREFIX)}));
  dpac_prefix_size = first;
  if (tables > first && read_part(static_cast<int64_t>(first), dpac_prefix + first, tables - first))
    dpac_prefix_size = tables;
}

// What a load (code: its stock) or a look at the codes (no code) is to read of the listed files,
// asked for before they are read, in steps of every file's part together: the headers, the
// tables, the stock's blocks. A file that cannot be read so far is passed over here; the reading
// refuses it in its turn, in the order of the list.
static void need_parts(int16_t n, const int32_t *code) {
  bool whole = true;
  for (int16_t f = 0; f < n && whole; f++) whole = file_at_hand(dpac_file[f]);
  if (whole) return;
  file_part parts[MAX_DPAC_FILES];
  // the headers first: a file may not be in its place before that
  for (int16_t f = 0; f < n; f++) parts[f] = file_part{dpac_file[f], 0, DPAC_HEADER_SIZE};
  if (!need_file_parts(parts, static_cast<size_t>(n))) return;
  struct listed {
    int fd = -1;
    dpac_header head{};
  } files[MAX_DPAC_FILES];
  for (int16_t f = 0; f < n; f++) {
    int fd = open(dpac_file[f], O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
      files[f].fd = fd;
    else if (fd >= 0)
      close(fd);
  }
  // every open file's part (offset, size); false when the parts could not be had
  auto ask = [&](auto part_of) {
    size_t k = 0;
    for (int16_t f = 0; f < n; f++)
      if (files[f].fd >= 0) {
        std::pair<int64_t, int64_t> p = part_of(files[f]);
        if (p.second > 0) parts[k++] = file_part{dpac_file[f], p.first, p.second};
      }
    return need_file_parts(parts, k);
  };
  auto pass_over = [](listed &l) {
    close(l.fd);
    l.fd = -1;
  };
  for (int16_t f = 0; f < n; f++) {
    listed &l = files[f];
    uint8_t words[DPAC_HEADER_SIZE];
    if (l.fd < 0) continue;
    if (!pread_all(l.fd, 0, words, DPAC_HEADER_SIZE)) {
      pass_over(l);
      continue;
    }
    l.head = get_dpac_header(words);
    if (l.head.day_count <= 0 || l.head.code_count <= 0) pass_over(l);
  }
  bool tables = ask([](const listed &l) { return std::pair<int64_t, int64_t>(0, dpac_tables_end(l.head)); });
  if (tables && code) {
    ask([&](const listed &l) {
      int64_t at = dpac_code_table(l.head);
      std::vector<uint8_t> table(static_cast<size_t>(dpac_tables_end(l.head) - at));
      if (!pread_all(l.fd, at, table.data(), table.size())) return std::pair<int64_t, int64_t>(0, 0);
      int16_t k = dpac_find_code(table.data(), l.head.code_count, *code);
      int64_t block = dpac_block_offset(l.head, k);
      if (k == l.head.code_count || block < 0) return std::pair<int64_t, int64_t>(0, 0);
      return std::pair<int64_t, int64_t>(block, dpac_block_size(l.head));
    });
  }
  for (int16_t f = 0; f < n; f++)
    if (files[f].fd >= 0) close(files[f].fd);
}

void load_stock(int32_t code, int16_t period) {
  rdd_count = 0;
  last_date = 0;
  alloc_rdd_area();
  int16_t n = read_rdd_cfg();
  need_parts(n, &code);
  for (int16_t f = 0; f < n; f++) {
    open_dpac(f);
    data_area = static_cast<int32_t *>(area_alloc_unset(head.day_count, sizeof(int32_t)));
    if (!data_area) fatal_exit("error : can't alloc DATA area\n");
    read_dpac_date();
    int16_t k = read_dpac_ptr(code);
    if (k != head.code_count) read_dpac_data(k);
    refuse_cut_file();
    close_dpac();
    free(data_area);
    data_area = nullptr;
  }
  if (rdd_count > MAXDATA)
    fatal_exit("error : too many dpac data.\n        it should be less than MAXDATA (=5120)\n");
  make_bars(period);
  free_rdd_area();
}

std::vector<int32_t> data_codes() {
  std::set<int32_t> codes;
  int16_t n = read_rdd_cfg();
  need_parts(n, nullptr);
  for (int16_t f = 0; f < n; f++) {
    open_dpac(f);
    // The date table is checked as a load checks it, so that a file refused there is refused
    // here in the same words.
    int64_t tables = dpac_tables_end(head);
    std::vector<uint8_t> buf(static_cast<size_t>(tables - DPAC_DATE_TABLE));
    size_t dates = DPAC_DATE_SIZE * static_cast<size_t>(head.day_count);
    if (!dpac_bytes(DPAC_DATE_TABLE, buf.data(), dates)) refuse_damaged(dpac_damage(DPAC_DATE_PART));
    std::string fault = date_order_fault(buf.data(), nullptr);
    if (!fault.empty()) refuse_damaged(fault);
    if (!dpac_bytes(dpac_code_table(head), buf.data() + dates, buf.size() - dates))
      refuse_damaged(dpac_damage(DPAC_CODE_PART));
    refuse_cut_file();
    for (int32_t k = 0; k < head.code_count; k++)
      codes.insert(get_dpac_code(&buf[dates + DPAC_CODE_SIZE * k]));
    close_dpac();
  }
  return std::vector<int32_t>(codes.begin(), codes.end());
}
