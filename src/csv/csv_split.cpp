// The fields of a CSV line.
#include "csv/csv_split.h"

namespace {

bool blank(char c) { return c == ' ' || c == '\r'; }

} // namespace

// On a fault the fields read before it stay in *fields, so the list is whole only with
// CSV_LINE_OK.
csv_line_fault split_csv_line(const std::string &line, const csv_style &style,
                              std::vector<std::string> *fields) {
  fields->clear();
  size_t i = 0;
  for (;;) {
    if (style.padded)
      while (i < line.size() && line[i] == ' ') i++;
    std::string field;
    if (i < line.size() && line[i] == '"') {
      for (i++;; i++) {
        if (i == line.size()) return CSV_QUOTE_NOT_CLOSED;
        if (line[i] == '"') {
          // "a""b" gives a"b: the extra step passes the pair's second quote, which would otherwise
          // close the field.
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i++;
            continue;
          }
          i++;
          break;
        }
        field += line[i];
      }
      if (style.padded)
        while (i < line.size() && blank(line[i])) i++;
      if (i < line.size() && line[i] != style.separator) return CSV_TEXT_AFTER_QUOTE;
      fields->push_back(std::move(field));
    } else {
      size_t end = line.find(style.separator, i);
      if (end == std::string::npos) end = line.size();
      size_t from = i, to = end;
      if (style.padded) {
        while (from < to && blank(line[from])) from++;
        while (to > from && blank(line[to - 1])) to--;
      }
      // With no quote left find gives npos, which is never below to; a quote at or past to belongs
      // to a later field.
      if (style.strict_quotes && line.find('"', from) < to) return CSV_QUOTE_IN_FIELD;
      i = end;
      fields->emplace_back(line, from, to - from); // in place: no copy of the field
    }
    // Tested before the separator is passed, so "a," goes round once more and gives "a" and an
    // empty field.
    if (i >= line.size()) return CSV_LINE_OK;
    i++; // the separator
  }
}
