// dpac import of a large data set of one's own prices, as a player runs it: a whole process on
// 1,000 CSV exports of 20 years of days each (made once, in the layout of a finance site's
// download), into a fresh folder each run. It reports the seconds of an import and the child's
// own peak memory, which must not grow with the number of stocks.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

constexpr int STOCKS = 1000, FIRST_YEAR = 2001, YEARS = 20;

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The exports: weekdays of 2001 .. 2020, a walk of about 2 % a day from a price of its own, in
// dollars and cents, with volumes of 0.1 to 5 million shares; the same files every time.
const std::vector<std::string> &exports() {
  static std::vector<std::string> files;
  if (!files.empty()) return files;
  std::string dir = bench::scratch_dir() + "/csv";
  std::filesystem::create_directories(dir);
  static const int LENGTH[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int k = 0; k < STOCKS; k++) {
    std::string path = dir + "/S" + std::to_string(k) + ".csv";
    FILE *f = fopen(path.c_str(), "w");
    if (!f) throw std::runtime_error("bench: can't write " + path);
    fputs("Date,Open,High,Low,Close,Adj Close,Volume\n", f);
    uint32_t seed = 12345u + static_cast<uint32_t>(k) * 7919u;
    auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 8; };
    long cents = 1000 + 37L * k;
    int weekday = 1; // 1 January 2001 was a Monday
    for (int y = FIRST_YEAR; y < FIRST_YEAR + YEARS; y++)
      for (int m = 1; m <= 12; m++)
        for (int d = 1; d <= LENGTH[m - 1] + (m == 2 && leap(y)); d++, weekday = (weekday + 1) % 7) {
          if (weekday == 0 || weekday == 6) continue;
          long open = cents,
               close = std::max(100L, open + open * (static_cast<long>(next() % 401) - 200) / 10000);
          long high = std::max(open, close) + open / 100, low = std::min(open, close) - open / 100;
          fprintf(f, "%04d-%02d-%02d,%ld.%02ld,%ld.%02ld,%ld.%02ld,%ld.%02ld,%ld.%02ld,%lu\n", y, m, d,
                  open / 100, open % 100, high / 100, high % 100, low / 100, low % 100, close / 100,
                  close % 100, close / 100, close % 100, 100000ul + next() % 4900000ul);
          cents = close;
        }
    fclose(f);
    files.push_back(path);
  }
  return files;
}

// One import into a new folder; its peak memory in KiB.
long run_import() {
  std::string out = bench::scratch_dir() + "/set";
  std::filesystem::remove_all(out);
  std::vector<std::string> all = {bench::dpac_binary(), "import", out};
  for (const std::string &f : exports()) all.push_back(f);
  std::vector<char *> argv;
  for (std::string &w : all) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t acts;
  posix_spawn_file_actions_init(&acts);
  posix_spawn_file_actions_addopen(&acts, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&acts, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &acts, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acts);
  if (rc != 0) throw std::runtime_error("bench: can't start " + all[0]);
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("bench: the import failed");
  return use.ru_maxrss;
}

void import_1000_stocks_20_years(benchmark::State &state) {
  exports(); // made before the clock runs
  long peak = 0;
  for (auto _ : state) peak = std::max(peak, run_import());
  state.counters["peak_MB"] = double(peak) / 1024.0;
  state.counters["goal_s"] = 5;
  state.counters["goal_MB"] = 64;
}

BENCHMARK(import_1000_stocks_20_years)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

} // namespace
