// The fields of a CSV line in both styles: the game's own history.csv (every byte its own) and
// the exports dpac reads (blanks are padding, plain fields keep their quotes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv/csv_split.h"

namespace {

// Runs a table of lines through split_csv_line and compares the fault it returns and, for accepted
// lines, the fields it stores. As the cases show, a style holds the separator, whether blanks and
// carriage returns around a field are dropped, and whether a quote inside a plain field is a
// fault. A field counts as quoted only if the quote comes first, or in the export styles after
// blanks; a carriage return before it makes the field plain.
constexpr csv_style OWN = {',', false, true}, EXPORT = {',', true, false}, EXPORT_TAB = {'\t', true, false};

struct split_case {
  const char *what;
  csv_style style;
  std::string line;
  // A doubled quote stands for one quote and leaves the field open, so a line ending in one after
  // an opening quote gives CSV_QUOTE_NOT_CLOSED.
  csv_line_fault fault;
  std::vector<std::string> fields; // when CSV_LINE_OK
};

TEST(CsvSplit, FieldsAndFaultsOfEachStyle) {
  const split_case cases[] = {
      {"plain fields", OWN, "a,b,c", CSV_LINE_OK, {"a", "b", "c"}},
      {"an empty line is one empty field", OWN, "", CSV_LINE_OK, {""}},
      {"empty fields, the last one too", OWN, ",a,,", CSV_LINE_OK, {"", "a", "", ""}},
      {"a quoted separator, a doubled quote",
       OWN,
       "\"a,b\",\"say \"\"hi\"\"\"",
       CSV_LINE_OK,
       {"a,b", "say \"hi\""}},
      {"an empty quoted field", OWN, "\"\",x", CSV_LINE_OK, {"", "x"}},
      {"blanks are the field's own", OWN, " a , b\r", CSV_LINE_OK, {" a ", " b\r"}},
      {"a quote that does not close", OWN, "a,\"b,c", CSV_QUOTE_NOT_CLOSED, {}},
      {"a doubled quote at the end does not close", OWN, "\"a\"\"", CSV_QUOTE_NOT_CLOSED, {}},
      {"text after a quoted field", OWN, "\"a\"b,c", CSV_TEXT_AFTER_QUOTE, {}},
      {"a blank after a quoted field", OWN, "\"a\" ,c", CSV_TEXT_AFTER_QUOTE, {}},
      {"a quote in a plain field", OWN, "a\"b,c", CSV_QUOTE_IN_FIELD, {}},
      {"a blank before a quote makes it plain", OWN, " \"a\"", CSV_QUOTE_IN_FIELD, {}},
      {"blanks and carriage returns are padding", EXPORT, "  a ,b\r ,\r c\r", CSV_LINE_OK, {"a", "b", "c"}},
      {"padding around a quoted field", EXPORT, "  \"a, b \"  \r,x", CSV_LINE_OK, {"a, b ", "x"}},
      {"a quote in a plain field is kept", EXPORT, "5\" disk,x\"", CSV_LINE_OK, {"5\" disk", "x\""}},
      {"a carriage return before a quote makes it plain", EXPORT, "\r\"a\"", CSV_LINE_OK, {"\"a\""}},
      {"text after a quoted field and its padding", EXPORT, "\"a\" b,c", CSV_TEXT_AFTER_QUOTE, {}},
      {"a quote that does not close, padded", EXPORT, " \"a", CSV_QUOTE_NOT_CLOSED, {}},
      {"another separator", EXPORT_TAB, "a, b\t \"c\td\"\t", CSV_LINE_OK, {"a, b", "c\td", ""}},
      {"a comma is no separator then", EXPORT_TAB, "\"a\",b", CSV_TEXT_AFTER_QUOTE, {}},
  };
  for (const split_case &c : cases) {
    // The old entry must be gone after an accepted line, so a splitter that only appended would
    // fail here.
    std::vector<std::string> fields = {"left from before"};
    csv_line_fault fault = split_csv_line(c.line, c.style, &fields);
    EXPECT_EQ(fault, c.fault) << c.what;
    // After a fault the contents of fields are not checked, so callers can't take from this test
    // what is left in them.
    if (c.fault == CSV_LINE_OK) {
      EXPECT_EQ(fields, c.fields) << c.what;
    }
  }
}

} // namespace
