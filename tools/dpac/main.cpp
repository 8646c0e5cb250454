// dpac: the player's way to play on prices of their own and to look into dpac files.
#include "dpac_tool.h"

#include <cstdio>
#include <cstring>

static int usage() {
  fprintf(stderr,
          "usage: dpac build OUT.dpac CODE=FILE.csv ... [--name CODE=NAME ...]\n"
          "       dpac dump FILE [CODE]\n"
          "       dpac sample DIR\n");
  return 1;
}

int main(int argc, char **argv) {
  if (argc < 2) return usage();
  const char *cmd = argv[1];
  if (strcmp(cmd, "build") == 0) return dpac_build(argc - 2, argv + 2);
  if (strcmp(cmd, "dump") == 0) return dpac_dump(argc - 2, argv + 2);
  if (strcmp(cmd, "sample") == 0) return dpac_sample(argc - 2, argv + 2);
  return usage();
}
