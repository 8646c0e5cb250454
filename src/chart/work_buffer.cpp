// Work buffers of the moving averages and the RCI, taken and released inside one drawing.
#include <cstdlib>

#include "chart/chart.h"

void *(*chart_calloc)(size_t count, size_t size) = std::calloc;

void *alloc_work(int32_t count, size_t size) {
  if (count <= 0 || size == 0) return nullptr;  // a request for zero bytes counts as a failure
  return chart_calloc(static_cast<size_t>(count), size);
}
