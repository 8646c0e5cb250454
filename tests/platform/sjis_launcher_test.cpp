// The build's compiler launcher (sjis_literals --cxx): what it hands the compiler, and what the
// compiler then says about a converted source. Its texts stay UTF-8, as the sources it reads.
#include <gtest/gtest.h>

#include "sjis_literals.h"
#include "support/fixture.h"

namespace {

// printf as the compiler: the output is the arguments it was given, one a line.
fixture::run_result launch(const std::string &dir, const std::string &args) {
  return fixture::run_in(dir, SJIS_LITERALS_BIN, "--cxx printf '%s\\n' " + args);
}

std::string lines(const std::vector<std::string> &words) {
  std::string out;
  for (const std::string &w : words) out += w + "\n";
  return out;
}

} // namespace

TEST(sjis_launcher, hands_over_the_source_or_its_converted_copy) {
  // a folder with a quote and a backslash: the #line names it in a string literal
  std::string dir = fixture::make_temp_dir("launcher") + "/a\"b\\c";
  ASSERT_EQ(fixture::run_in("/", "mkdir", fixture::shell_quote(dir)).exit_code, 0);
  const std::string src = dir + "/game.cpp", copy = dir + "/game.cpp.sjis.cpp";
  const std::string head =
      "#if defined(__GNUC__) && !defined(__clang__)\n"
      "#pragma GCC diagnostic ignored \"-Wsubobject-linkage\"\n"
      "#endif\n"
      "#line 1 \"" +
      dir.substr(0, dir.size() - 6) + "/a\\\"b\\\\c/game.cpp\"\n";
  const std::string q = fixture::shell_quote(src), obj = fixture::shell_quote(dir + "/game.cpp.o");
  struct row {
    const char *why, *source;
    std::string args; // after the compiler
    bool copied;      // else the command goes through as it is
    bool clang_tidy;  // the source named before "--" as well
  };
  const row rows[] = {
      {"a text in a literal", "int a;\nconst char *s = \"建玉\";\n", "-Wall -o " + obj + " -c " + q, true,
       false},
      {"ASCII only", "int a;\n", "-o " + obj + " -c " + q, false, false},
      {"a text in a comment only", "// 建玉\nint a;\n", "-o " + obj + " -c " + q, false, false},
      {"texts kept UTF-8", "const char *s = \"建玉\";\n", "-DTRAVEKON_UTF8_TEXTS -o " + obj + " -c " + q,
       false, false},
      {"clang-tidy's command", "const char *s = \"建玉\";\n", q + " -- -o " + obj + " -c " + q, true, true},
  };
  for (const row &r : rows) {
    std::remove(copy.c_str());
    fixture::write_text(src, r.source);
    fixture::run_result res = launch(dir, r.args);
    EXPECT_EQ(res.exit_code, 0) << r.why;
    if (!r.copied) {
      fixture::run_result plain = fixture::run_in(dir, "printf", "'%s\\n' " + r.args);
      EXPECT_EQ(res.out, plain.out) << r.why;
      EXPECT_NE(access(copy.c_str(), F_OK), 0) << r.why;
      continue;
    }
    std::vector<std::string> want;
    if (r.clang_tidy) want = {copy, "--"};
    if (!r.clang_tidy) want = {"-Wall"};
    for (const std::string &w : {std::string("-o"), dir + "/game.cpp.o", std::string("-iquote"), dir,
                                 "-fdebug-prefix-map=" + copy + "=" + src, std::string("-c"), copy})
      want.push_back(w);
    EXPECT_EQ(res.out, lines(want)) << r.why;
    std::string converted, error;
    ASSERT_TRUE(sjis_literals(r.source, &converted, &error)) << error;
    EXPECT_EQ(fixture::read_bytes(copy), head + converted) << r.why;
  }
}

TEST(sjis_launcher, runs_no_compiler_on_what_it_cannot_convert) {
  std::string dir = fixture::make_temp_dir("launcher-bad");
  fixture::write_text(dir + "/emoji.cpp", "int a;\nconst char *s = \"\U0001F600\";\n");
  for (const char *source : {"emoji.cpp", "missing.cpp"}) {
    fixture::run_result res = launch(dir, std::string("-o x.o -c ") + source + " 2>&1");
    EXPECT_EQ(res.exit_code, 1) << source;
    EXPECT_NE(res.out.find(source), std::string::npos) << res.out;
    EXPECT_EQ(res.out.find("-c\n"), std::string::npos) << "the compiler ran: " << res.out;
  }
  EXPECT_NE(launch(dir, "-o x.o -c emoji.cpp 2>&1").out.find("emoji.cpp:2:18: a character Shift-JIS has not"),
            std::string::npos);
}

// The real compiler on a converted source: its message names the source and the line there,
// and a class of the source on a base of an anonymous namespace draws no warning (the copy
// is the main file, as the source would be).
TEST(sjis_launcher, the_compiler_speaks_of_the_source) {
  std::string dir = fixture::make_temp_dir("launcher-cxx");
  fixture::write_text(dir + "/orders.cpp",
                      "namespace { struct base {}; }\n"
                      "struct order : base {};\n"
                      "const char *mark = \"建\";\n"
                      "int f() { return no_such_name; }\n");
  fixture::run_result res =
      fixture::run_in(dir, SJIS_LITERALS_BIN,
                      std::string("--cxx ") + TEST_CXX + " -Wall -Wextra -o orders.o -c orders.cpp 2>&1");
  EXPECT_NE(res.exit_code, 0);
  EXPECT_NE(res.out.find("orders.cpp:4:"), std::string::npos) << res.out;
  EXPECT_NE(res.out.find("no_such_name"), std::string::npos) << res.out;
  EXPECT_EQ(res.out.find("sjis.cpp"), std::string::npos) << res.out;
  EXPECT_EQ(res.out.find("warning"), std::string::npos) << res.out;
}
