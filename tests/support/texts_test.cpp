// Every Japanese text of the program's sources (src/ and tools/) has its English form: it is
// the first of a pair {"Japanese", "English"}, the English of plain ASCII, and a printf format
// takes the same conversions in both. Read from the sources themselves, so a text added
// without its English fails here.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

struct token {
  enum kind_t { TEXT, WORD, MARK } kind;
  std::string text; // a literal's bytes between its quotes (adjacent literals joined)
  int line;
};

bool above_ascii(const std::string &s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// The tokens that matter here: string literals, words and single marks; comments, character
// literals and blanks are left out.
std::vector<token> tokens_of(const std::string &src) {
  std::vector<token> out;
  int line = 1;
  size_t i = 0;
  auto at = [&](size_t k) { return k < src.size() ? src[k] : '\0'; };
  while (i < src.size()) {
    char c = src[i];
    if (c == '\n') {
      line++;
      i++;
    } else if (c == '/' && at(i + 1) == '/') {
      while (i < src.size() && src[i] != '\n') i++;
    } else if (c == '/' && at(i + 1) == '*') {
      size_t end = src.find("*/", i + 2);
      end = end == std::string::npos ? src.size() : end + 2;
      for (size_t k = i; k < end; k++) line += src[k] == '\n';
      i = end;
    } else if (c == '"' || c == '\'') {
      size_t k = i + 1;
      std::string body;
      while (k < src.size() && src[k] != c) {
        if (src[k] == '\\' && k + 1 < src.size()) body += src[k++];
        body += src[k++];
      }
      if (c == '"') {
        if (!out.empty() && out.back().kind == token::TEXT)
          out.back().text += body;
        else
          out.push_back({token::TEXT, body, line});
      }
      i = k + 1;
    } else if (isalnum(static_cast<unsigned char>(c)) || c == '_') {
      size_t k = i;
      while (k < src.size() && (isalnum(static_cast<unsigned char>(src[k])) || src[k] == '_')) k++;
      out.push_back({token::WORD, src.substr(i, k - i), line});
      i = k;
    } else if (isspace(static_cast<unsigned char>(c))) {
      i++;
    } else {
      out.push_back({token::MARK, std::string(1, c), line});
      i++;
    }
  }
  return out;
}

// What a printf format takes, in order: each conversion's type ("%-10s" -> "s", "%ld" -> "ld")
// and a "*" for each width given as an argument; flags and widths may differ between languages.
std::string conversions(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] != '%') continue;
    size_t k = i + 1;
    std::string taken;
    for (; k < s.size() && strchr("-+ #0123456789.*lhz", s[k]); k++)
      if (strchr("*lhz", s[k])) taken += s[k];
    if (k < s.size() && s[k] != '%') out += taken + s[k] + ",";
    i = k;
  }
  return out;
}

bool is_mark(const std::vector<token> &t, size_t k, const char *m) {
  return k < t.size() && t[k].kind == token::MARK && t[k].text == m;
}

// The faults of one source, a line each.
std::vector<std::string> faults_of(const std::string &name, const std::string &src) {
  std::vector<token> t = tokens_of(src);
  std::vector<std::string> faults;
  for (size_t k = 0; k < t.size(); k++) {
    if (t[k].kind != token::TEXT || !above_ascii(t[k].text)) continue;
    std::string where = name + ":" + std::to_string(t[k].line) + ": ";
    if (k >= 3 && is_mark(t, k - 1, ",") && t[k - 2].kind == token::TEXT && is_mark(t, k - 3, "{"))
      continue; // the English place of a pair: said of its pair
    // The sample's stock names are data, as a data set's own names are: {code, "name", ...}.
    if (name == "tools/dpac/sample.cpp" && k >= 3 && is_mark(t, k - 3, "{") && t[k - 2].kind == token::WORD &&
        is_mark(t, k - 1, ","))
      continue;
    bool paired = is_mark(t, k - 1, "{") && is_mark(t, k + 1, ",") && k + 2 < t.size() &&
                  t[k + 2].kind == token::TEXT && is_mark(t, k + 3, "}");
    if (!paired) {
      faults.push_back(where + "a Japanese text without its English form");
      continue;
    }
    const std::string &en = t[k + 2].text;
    if (en.empty() || above_ascii(en))
      faults.push_back(where + "the English form is empty or not English");
    else if (conversions(t[k].text) != conversions(en))
      faults.push_back(where + "the English form takes other conversions");
  }
  return faults;
}

TEST(Texts, EveryJapaneseTextHasItsEnglishForm) {
  namespace fs = std::filesystem;
  std::string root = fixture::source_dir();
  int files = 0, texts = 0;
  std::vector<std::string> faults;
  for (const char *folder : {"src", "tools"})
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(root + "/" + folder)) {
      std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::string name = fs::relative(e.path(), root).string();
      std::string src = fixture::read_bytes(e.path().string());
      for (const token &t : tokens_of(src)) texts += t.kind == token::TEXT && above_ascii(t.text);
      for (const std::string &f : faults_of(name, src)) faults.push_back(f);
      files++;
    }
  EXPECT_GT(files, 50);
  EXPECT_GT(texts, 60); // the game's texts are there to be checked
  for (const std::string &f : faults) ADD_FAILURE() << f;
}

// The check itself, on small sources: what it must take and what it must refuse.
TEST(Texts, TheCheckFindsWhatItShould) {
  struct row {
    const char *src;
    size_t faults;
  };
  // clang-format off
  const row rows[] = {
      {"const text_pair A = {\"資金\", \"Cash\"};", 0},
      {"const text_pair A = {\"%ld 円\", \"%ld yen\"}; // 円 in a comment", 0},
      {"const text_pair A = {\"長い\"\n  \"文\", \"a long\" \" text\"};", 0},
      {"console_printf(\"資金 = %s\", v);", 1},
      {"const char *A = \"評\";", 1},
      {"const text_pair A = {\"資金\", \"\"};", 1},
      {"const text_pair A = {\"資金\", \"資金\"};", 1},
      {"const text_pair A = {\"%d回\", \"%s games\"};", 1},
      {"const text_pair A = {\"%5d回\", \"games\"};", 1},
      {"const text_pair A = {\"%s %d回\", \"%-7s %5d games\"};", 0},
      {"const text_pair A = {\"%s 100%% 円\", \"%*s\"};", 1},
      {"/* \"資金\" */ char c = '\\''; const char *s = \"a\\\"b\";", 0},
  };
  // clang-format on
  for (const row &r : rows) EXPECT_EQ(faults_of("x.cpp", r.src).size(), r.faults) << r.src;
  // the sample's names are data; the same row anywhere else is a text
  EXPECT_TRUE(faults_of("tools/dpac/sample.cpp", "{1301, \"見本水産\", 1980},").empty());
  EXPECT_EQ(faults_of("src/x.cpp", "{1301, \"見本水産\", 1980},").size(), 1u);
}

} // namespace
