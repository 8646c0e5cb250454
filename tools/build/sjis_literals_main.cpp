// Build-time tool: a copy of a source with its texts as Shift-JIS byte escapes, which the build
// compiles in place of the source (any compiler, no -fexec-charset). The copy keeps the source's
// lines, so a message about the copy's line n is about the source's line n.
//
//   sjis_literals SOURCE COPY      write the copy (only when it is sound)
//   sjis_literals --check FILE...  fail for a file with a literal that would need converting
//                                  (a header: it is included as it is, not converted)
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "sjis_literals.h"

static bool read_all(const char *path, std::string *text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return !in.bad();
}

int main(int argc, char **argv) {
  if (argc >= 2 && std::string(argv[1]) == "--check") {
    int bad = 0;
    for (int a = 2; a < argc; a++) {
      std::string text, converted, error;
      if (!read_all(argv[a], &text)) {
        std::fprintf(stderr, "sjis_literals: can't read %s\n", argv[a]);
        bad = 1;
      } else if (!sjis_literals(text, &converted, &error)) {
        std::fprintf(stderr, "%s:%s\n", argv[a], error.c_str());
        bad = 1;
      } else if (converted != text) {
        std::fprintf(stderr,
                     "%s: a text above ASCII in a literal; headers are not converted, move it to a source\n",
                     argv[a]);
        bad = 1;
      }
    }
    return bad;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: sjis_literals SOURCE COPY | sjis_literals --check FILE...\n");
    return 2;
  }
  std::string text, converted, error;
  if (!read_all(argv[1], &text)) {
    std::fprintf(stderr, "sjis_literals: can't read %s\n", argv[1]);
    return 1;
  }
  if (!sjis_literals(text, &converted, &error)) {
    std::fprintf(stderr, "%s:%s\n", argv[1], error.c_str());
    return 1;
  }
  // written beside and renamed, so a failed run leaves no half copy to compile
  std::string tmp = std::string(argv[2]) + ".tmp";
  FILE *out = std::fopen(tmp.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "sjis_literals: can't write %s\n", tmp.c_str());
    return 1;
  }
  bool ok = std::fwrite(converted.data(), 1, converted.size(), out) == converted.size();
  if (std::fclose(out) != 0 || !ok || std::rename(tmp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "sjis_literals: can't write %s\n", argv[2]);
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}
