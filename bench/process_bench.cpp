// The game as a player's script runs it: a whole process, exec to exit, headless, on the
// sample data with the clock at 1 (stock 5401, its 5,081 daily bars). The trade log goes to a
// scratch directory and is removed after each run, so every run shows the same one-game log.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

// Runs the game in the sample directory with these words; returns its peak memory in KiB.
long run_game(const std::vector<std::string> &words) {
  std::string out_dir = bench::scratch_dir();
  out_dir.insert(0, 1, '$'); // the log's prefix ($DIR/)
  out_dir += '/';
  // --no-results: the game as a bot plays it, and as it was timed before the results screen came
  std::vector<std::string> all = {bench::game_binary(), "--headless", "--no-results", "--clock=1", out_dir};
  all.insert(all.end(), words.begin(), words.end());
  std::vector<char *> argv;
  for (std::string &w : all) argv.push_back(w.data());
  argv.push_back(nullptr);

  // The history goes to the scratch directory too, and is removed after each run like the log:
  // a growing history would be read by every results screen.
  std::vector<std::string> env_words = {"XDG_DATA_HOME=" + bench::scratch_dir()};
  for (char **e = environ; *e; e++)
    if (std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0) env_words.push_back(*e);
  std::vector<char *> envp;
  for (std::string &w : env_words) envp.push_back(w.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t acts;
  posix_spawn_file_actions_init(&acts);
  posix_spawn_file_actions_addopen(&acts, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&acts, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&acts, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&acts, bench::sample_dir().c_str());
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &acts, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&acts);
  if (rc != 0) throw std::runtime_error("bench: can't start " + all[0]);
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("bench: the game failed");

  // The trade log (named by the stock's code) and the history would grow from run to run.
  std::string dir = bench::scratch_dir();
  unlink((dir + "/travekon/history.csv").c_str());
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d)) {
      std::string n = e->d_name;
      if (n.find_first_not_of("0123456789") == std::string::npos) unlink((dir + "/" + n).c_str());
    }
    closedir(d);
  }
  return use.ru_maxrss;
}

std::string keys_file(const std::string &name, const std::string &script) {
  std::string path = bench::scratch_dir() + "/" + name;
  bench::write_text(path, script);
  return path;
}

void games(benchmark::State &state, const std::vector<std::string> &words) {
  long peak = 0;
  for (auto _ : state) peak = std::max(peak, run_game(words));
  state.counters["games/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = double(peak) / 1024.0;
}

// 500 steps (SPACE), then the script runs out: ESC ends the game.
void game_500_steps_defaults(benchmark::State &state) {
  games(state, {"--keys=" + keys_file("defaults.keys", "SPACE*500\n")});
}

void game_500_steps_every_layer(benchmark::State &state) {
  games(state, {"--keys=" + keys_file("layers.keys", "F1 F2 F3 F4 F5 SPACE*500\n"), "-A5,25,75,100,200",
                "-R9,20,52,100,200"});
}

// Exec to the first screen: an empty script, so the first key asked for is ESC and the game
// ends there (its log is written and shown).
void exec_to_first_screen(benchmark::State &state) { games(state, {"--keys=" + keys_file("none.keys", "")}); }

BENCHMARK(game_500_steps_defaults)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(game_500_steps_every_layer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(exec_to_first_screen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace
