// Build-time tool: the game's sources are UTF-8, its texts Shift-JIS bytes. The build compiles
// each source through this tool, which hands the compiler a copy with the texts of its literals
// as byte escapes (any compiler, no -fexec-charset) when the source has such a text, and the
// source itself when it has none.
//
//   sjis_literals --cxx COMPILER ARG...  the compiler launcher (see compile below)
//   sjis_literals --check FILE...        fail for a file with a literal that would need converting
//                                        (a header: it is included as it is, not converted)
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sjis_literals.h"

namespace {

// A source's own texts stay UTF-8 when its compile defines this (the converter's own test).
constexpr const char *KEEP_UTF8 = "-DTRAVEKON_UTF8_TEXTS";

bool read_all(const std::string &path, std::string *text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return !in.bad();
}

// Written beside and renamed, so a failed run leaves no half copy to compile.
bool write_all(const std::string &path, const std::string &text) {
  std::string tmp = path + ".tmp";
  FILE *out = std::fopen(tmp.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "sjis_literals: can't write %s\n", tmp.c_str());
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (std::fclose(out) != 0 || !ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "sjis_literals: can't write %s\n", path.c_str());
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

// The source's converted text, false (said on stderr) when it cannot be read or converted.
bool converted_text(const std::string &source, std::string *text, std::string *converted) {
  std::string error;
  if (!read_all(source, text)) {
    std::fprintf(stderr, "sjis_literals: can't read %s\n", source.c_str());
    return false;
  }
  if (!sjis_literals(*text, converted, &error)) {
    std::fprintf(stderr, "%s:%s\n", source.c_str(), error.c_str());
    return false;
  }
  return true;
}

// A path as the text of a string literal: any byte may stand in a file's name.
std::string quoted(const std::string &path) {
  std::string q = "\"";
  for (unsigned char c : path) {
    if (c == '"' || c == '\\') {
      q += '\\';
      q += char(c);
    } else if (c < 0x20 || c == 0x7F) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      q += octal;
    } else {
      q += char(c);
    }
  }
  return q + "\"";
}

int run(const std::vector<std::string> &args) {
  std::vector<char *> argv;
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  std::fprintf(stderr, "sjis_literals: can't run %s: %s\n", argv[0], std::strerror(errno));
  return 127;
}

// The compiler launcher: COMMAND is a compile of the source after -c into the object after -o.
// A source without a text to convert is compiled as it is. Otherwise its converted copy,
// OBJECT.sjis.cpp, is compiled in its place: a #line before the source's text gives the copy the
// source's name and lines, so messages and debug info name the source, and the source's folder
// goes on the quote include path, where its includes were found before. Every argument that
// names the source names the copy (clang-tidy SOURCE -- ... -c SOURCE is run the same way).
int compile(const std::vector<std::string> &command) {
  std::string source, object;
  size_t compile_at = command.size();
  for (size_t i = 1; i + 1 < command.size(); i++) {
    if (command[i] == "-c" && source.empty()) {
      source = command[i + 1];
      compile_at = i;
    }
    if (command[i] == "-o") object = command[i + 1];
  }
  bool keep_utf8 = false;
  for (const std::string &a : command) keep_utf8 = keep_utf8 || a == KEEP_UTF8;
  if (source.empty() || object.empty() || keep_utf8) return run(command);

  std::string text, converted;
  if (!converted_text(source, &text, &converted)) return 1;
  if (converted == text) return run(command);

  std::string copy = object;
  if (copy.size() > 2 && copy.compare(copy.size() - 2, 2, ".o") == 0) copy.resize(copy.size() - 2);
  copy += ".sjis.cpp";
  // g++ takes a class whose name is not the main file's for one of a header's, and warns of its
  // use of an anonymous namespace (-Wsubobject-linkage): after the #line that is every class
  // of the copy. Anonymous namespaces in headers are clang-tidy's to find.
  std::string head =
      "#if defined(__GNUC__) && !defined(__clang__)\n"
      "#pragma GCC diagnostic ignored \"-Wsubobject-linkage\"\n"
      "#endif\n"
      "#line 1 " +
      quoted(source) + "\n";
  if (!write_all(copy, head + converted)) return 1;

  size_t slash = source.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : source.substr(0, slash);
  std::vector<std::string> args;
  for (size_t i = 0; i < command.size(); i++) {
    if (i == compile_at) {
      args.push_back("-iquote");
      args.push_back(folder);
      // the debug info's name of the compile unit: the source's, as its lines are
      if (copy.find('=') == std::string::npos) args.push_back("-fdebug-prefix-map=" + copy + "=" + source);
    }
    args.push_back(command[i] == source ? copy : command[i]);
  }
  return run(args);
}

} // namespace

int main(int argc, char **argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--cxx") == 0)
    return compile(std::vector<std::string>(argv + 2, argv + argc));
  if (argc >= 2 && std::strcmp(argv[1], "--check") == 0) {
    int bad = 0;
    for (int a = 2; a < argc; a++) {
      std::string text, converted;
      if (!converted_text(argv[a], &text, &converted)) {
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
  std::fprintf(stderr, "usage: sjis_literals --cxx COMPILER ARG... | sjis_literals --check FILE...\n");
  return 2;
}
