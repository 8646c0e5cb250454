// The fatal end of a fuzzed run: a target that expects it (a damaged dpac file) catches it; for
// every other target it stays uncaught and ends the run as a finding, with the message.
#pragma once

#include <stdexcept>
#include <string>

struct fatal_end : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A target's own check of what the fuzzed code left: a broken one stops the run as a finding.
void check(bool ok, const char *what);

// The whole of a file, or "" when it cannot be read.
std::string read_file(const std::string &path);
