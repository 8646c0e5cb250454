// What the benchmarks share: where the game, its sample data and a scratch directory are.
#pragma once

#include <string>
#include <vector>

namespace bench {

std::string game_binary(); // the travekon built beside the benchmarks
std::string dpac_binary(); // and its dpac
std::string sample_dir();  // its sample data (RDD.CFG and the dpac files)

// A fresh directory in /dev/shm (else /tmp), removed when the benchmarks end.
// Short enough to be the game's output directory ($DIR/, 31 characters at most).
std::string scratch_dir();

void write_text(const std::string &path, const std::string &text);

} // namespace bench
