// The market data's areas: every allocation of it goes through here.
#include "market/market.h"

#include <cstdlib>

#include "platform/platform.h"

#include <sys/mman.h>

int area_fail_countdown = -1;

// A request for zero (or fewer) bytes, or for more than a size can say, counts as a failure,
// as does the test's countdown.
static bool area_refused(int64_t count, int64_t size) {
  if (area_fail_countdown >= 0 && area_fail_countdown-- == 0) return true;
  return count <= 0 || size <= 0 || count > INT64_MAX / size;
}

void *area_alloc(int64_t count, int64_t size) {
  if (area_refused(count, size)) return nullptr;
  return calloc(static_cast<size_t>(count), static_cast<size_t>(size));
}

void *area_alloc_unset(int64_t count, int64_t size) {
  if (area_refused(count, size)) return nullptr;
  return malloc(static_cast<size_t>(count * size));
}

// Pages of their own come zeroed from the kernel, and only those written are ever had.
static void *fresh_pages(size_t bytes) {
  void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void *area_alloc_fresh(int64_t count, int64_t size) {
  if (area_refused(count, size)) return nullptr;
  return fresh_pages(static_cast<size_t>(count * size));
}

void area_free_fresh(void *p, int64_t count, int64_t size) {
  if (p) munmap(p, static_cast<size_t>(count * size));
}

void alloc_series(const char *const *names, int32_t **series, int n, bool fresh) {
  // Each series is asked for in its turn, as one at a time would be; the series are one area.
  for (int k = 0; k < n; k++)
    if (area_refused(MAXDATA, sizeof(int32_t))) fatal_printf("error : can't alloc [%s] area.\n", names[k]);
  size_t bytes = sizeof(int32_t) * size_t(MAXDATA) * size_t(n);
  void *p = fresh ? fresh_pages(bytes) : malloc(bytes);
  if (!p) fatal_printf("error : can't alloc [%s] area.\n", names[0]);
  if (!fresh) pages_at_hand(p, bytes); // written through before they are read
  for (int k = 0; k < n; k++) series[k] = static_cast<int32_t *>(p) + int64_t(MAXDATA) * k;
}

void free_series(int32_t *const *series, int n, bool fresh) {
  if (fresh)
    area_free_fresh(series[0], int64_t(MAXDATA) * n, sizeof(int32_t));
  else
    free(series[0]);
}
