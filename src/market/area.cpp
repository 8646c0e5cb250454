// Zero-filled areas: every allocation of the market data goes through here.
#include "market/market.h"

#include <cstdlib>

#include "platform/platform.h"

int area_fail_countdown = -1;

void *area_alloc(int64_t count, int64_t size) {
  if (area_fail_countdown >= 0 && area_fail_countdown-- == 0) return nullptr;
  // A request for zero (or fewer) bytes counts as a failure.
  if (count <= 0 || size <= 0) return nullptr;
  return calloc(static_cast<size_t>(count), static_cast<size_t>(size));
}

int32_t *alloc_series(const char *name) {
  int32_t *p = static_cast<int32_t *>(area_alloc(MAXDATA, sizeof(int32_t)));
  if (!p) fatal_printf("error : can't alloc [%s] area.\n", name);
  return p;
}
