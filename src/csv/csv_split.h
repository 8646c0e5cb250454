// The fields of a line of CSV, for the files the game writes (history.csv) and the price
// exports the dpac tool reads. A leaf: it includes nothing of the game, and every folder and the
// tool may use it.
#pragma once

#include <string>
#include <vector>

// How the fields of a file are written. A field in double quotes may hold the separator, and ""
// in it stands for one quote.
struct csv_style {
  char separator;
  bool padded;        // blanks around a field (and a carriage return) are not part of it
  bool strict_quotes; // a quote in a field that is not quoted is a fault
};

enum csv_line_fault { CSV_LINE_OK, CSV_QUOTE_NOT_CLOSED, CSV_TEXT_AFTER_QUOTE, CSV_QUOTE_IN_FIELD };

// The fields of one line (without its line end), or the first fault; an empty line is one
// empty field.
csv_line_fault split_csv_line(const std::string &line, const csv_style &style,
                              std::vector<std::string> *fields);
