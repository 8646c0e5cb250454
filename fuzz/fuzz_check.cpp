// What every fuzz target checks with, whether it keeps the platform's own screen or the
// stand-ins of fuzz_support.cpp.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

void check(bool ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "broken: %s\n", what);
    abort();
  }
}

std::string read_file(const std::string &path) {
  std::string text;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  return text;
}
