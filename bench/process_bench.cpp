// The game as a player's script runs it: a whole process, exec to exit, headless, on the
// sample data with the clock at 1 (stock 5401, its 5,081 daily bars). Each run of the game is
// paired with a run of the floor (bench/floor.cpp: a program that does nothing, linked and
// started as the game is), and every figure is the game's time over the floor's, pair by pair:
// the machine's speed, which drifts with its neighbours', cancels in the ratio.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "game/game.h"

namespace {

std::vector<char *> pointers(std::vector<std::string> &words) {
  std::vector<char *> p;
  for (std::string &w : words) p.push_back(w.data());
  p.push_back(nullptr);
  return p;
}

// The game's words before a case's own: its log in the scratch directory ($DIR/).
std::vector<std::string> game_words(const std::vector<std::string> &words, bool results) {
  std::string out_dir = bench::scratch_dir();
  out_dir.insert(0, 1, '$');
  out_dir += '/';
  std::vector<std::string> all = {"--headless", "--clock=1", out_dir};
  // --no-results: the game as a bot plays it, and as it was timed before the results screen came
  if (!results) all.insert(all.begin() + 1, "--no-results");
  all.insert(all.end(), words.begin(), words.end());
  return all;
}

// A program as an install writes it: a copy beside the build, made once a run and flushed. The
// file as the linker left it starts some 4 % slower than a copy of the same bytes (the copy's
// pages are held in the larger pieces a whole-file write gives), and a player runs a copy.
std::string installed(const std::string &program) {
  static std::map<std::string, std::string> copies;
  auto known = copies.find(program);
  if (known != copies.end()) return known->second;
  namespace fs = std::filesystem;
  fs::path dir = fs::path(FLOOR_BIN).parent_path() / "installed";
  fs::create_directories(dir);
  fs::path copy = dir / fs::path(program).filename();
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
  int fd = open(copy.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0) throw std::runtime_error("bench: can't flush " + copy.string());
  close(fd);
  return copies[program] = copy.string();
}

// Starts a program (its installed copy) in the sample directory, its three streams on /dev/null
// and its history in data_home; returns the seconds from its start to its end.
double run_program(const std::string &built, const std::vector<std::string> &words,
                   const std::string &data_home) {
  std::string program = installed(built);
  std::vector<std::string> args = {program};
  args.insert(args.end(), words.begin(), words.end());
  std::vector<std::string> env_words = {"XDG_DATA_HOME=" + data_home};
  for (char **e = environ; *e; e++)
    if (std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0) env_words.push_back(*e);
  std::vector<char *> argv = pointers(args), envp = pointers(env_words);

  posix_spawn_file_actions_t acts;
  posix_spawn_file_actions_init(&acts);
  posix_spawn_file_actions_addopen(&acts, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&acts, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&acts, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&acts, bench::sample_dir().c_str());
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &acts, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&acts);
  if (rc != 0) throw std::runtime_error("bench: can't start " + program);
  int status = 0;
  waitpid(pid, &status, 0);
  auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("bench: " + program + " failed");
  return std::chrono::duration<double>(end - start).count();
}

// The program's own peak resident size in MB. A child started by this process carries this
// process's peak into its own (the kernel keeps the largest of every memory it had, the one
// before exec too), so the program is started by a small launcher that forks it
// (bench/peak.cpp) and reports what the kernel counted for it alone.
double peak_mb(const std::string &program, const std::vector<std::string> &words,
               const std::string &data_home) {
  std::string report = bench::scratch_dir() + "/peak.txt";
  std::vector<std::string> all = {report, installed(program)};
  all.insert(all.end(), words.begin(), words.end());
  run_program(PEAK_BIN, all, data_home);
  FILE *f = std::fopen(report.c_str(), "r");
  long kib = 0;
  if (!f || std::fscanf(f, "%ld", &kib) != 1) throw std::runtime_error("bench: no peak reported");
  std::fclose(f);
  return double(kib) / 1024.0;
}

// The trade log (named by the stock's code) would grow from run to run.
void remove_logs() {
  std::string dir = bench::scratch_dir();
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d)) {
      std::string n = e->d_name;
      if (n.find_first_not_of("0123456789") == std::string::npos) unlink((dir + "/" + n).c_str());
    }
    closedir(d);
  }
}

std::string keys_file(const std::string &name, const std::string &script) {
  std::string path = bench::scratch_dir() + "/" + name;
  bench::write_text(path, script);
  return path;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The figures of pairs: the median and its spread (the lowest and the highest).
void report(benchmark::State &state, const std::string &name, const std::vector<double> &v) {
  state.counters[name] = median(v);
  state.counters[name + "_min"] = *std::min_element(v.begin(), v.end());
  state.counters[name + "_max"] = *std::max_element(v.begin(), v.end());
}

// A program against the floor with the same words: the game (goal: the ratio it is to stay
// within), or another program that stands beside the floor (no goal, no peak).
void against_floor(benchmark::State &state, const std::vector<std::string> &words, double goal,
                   const std::string &program = bench::game_binary()) {
  std::string home = bench::scratch_dir() + "/data-none";
  std::vector<std::string> all = game_words(words, false);
  std::vector<double> ratios, game_ms, floor_ms;
  for (auto _ : state) {
    double game = run_program(program, all, home);
    remove_logs();
    std::string history = home + "/travekon/history.csv";
    unlink(history.c_str()); // the games' history would grow too
    double floor = run_program(FLOOR_BIN, all, home);
    state.SetIterationTime(game);
    ratios.push_back(game / floor);
    game_ms.push_back(game * 1e3);
    floor_ms.push_back(floor * 1e3);
  }
  report(state, "x_floor", ratios);
  state.counters["floor_ms"] = median(floor_ms);
  state.counters["game_ms"] = median(game_ms);
  if (goal <= 0) return;
  state.counters["goal_x"] = goal;
  state.counters["peak_MB"] = peak_mb(program, all, home);
  remove_logs();
  unlink((home + "/travekon/history.csv").c_str());
}

// 500 steps (SPACE), then the script runs out: ESC ends the game.
void game_500_steps_defaults(benchmark::State &state) {
  against_floor(state, {"--keys=" + keys_file("defaults.keys", "SPACE*500\n")}, 3);
}

void game_500_steps_every_layer(benchmark::State &state) {
  against_floor(state,
                {"--keys=" + keys_file("layers.keys", "F1 F2 F3 F4 F5 SPACE*500\n"), "-A5,25,75,100,200",
                 "-R9,20,52,100,200"},
                5);
}

// Exec to the first screen: an empty script, so the first key asked for is ESC and the game
// ends there (its log is written and shown).
void exec_to_first_screen(benchmark::State &state) {
  against_floor(state, {"--keys=" + keys_file("none.keys", "")}, 1.5);
}

// What the first screen cannot go without (bench/reads_floor.cpp: the stock's part of each
// listed file read as the load reads it, and the graphics plane had and written), with the
// first screen's words: how far below the game the bound of its reads and its plane lies.
void exec_reads_floor(benchmark::State &state) {
  against_floor(state, {"--keys=" + keys_file("none.keys", "")}, 0, READS_FLOOR_BIN);
}

BENCHMARK(exec_reads_floor)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(exec_to_first_screen)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(game_500_steps_defaults)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(game_500_steps_every_layer)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

// ---- the history: the same run with a history of 10 games and of 100,000 ----------------------

// A history.csv of n games in home's travekon/, its lines as the game writes them.
void write_history(const std::string &home, int n) {
  mkdir(home.c_str(), 0700);
  mkdir((home + "/travekon").c_str(), 0700);
  std::string text = std::string(HISTORY_HEADER) + "\n";
  const char *periods[] = {"daily", "weekly", "monthly"};
  uint32_t seed = 7;
  for (int i = 0; i < n; i++) {
    seed = seed * 22695477u + 1;
    history_entry e{"2024-05-01T12:34:56+09:00",
                    1 + i,
                    int32_t(5401 + seed % 40),
                    "STOCK",
                    periods[(seed >> 8) % 3],
                    4,
                    "1990-01-04",
                    "1991-02-05",
                    500,
                    int32_t(seed % 9),
                    int32_t(seed % 5),
                    int32_t(seed % 3),
                    int64_t(seed % 2000001) - 1000000,
                    12345,
                    -5000,
                    2100,
                    "esc",
                    "--headless --clock=1"};
    text += history_line(e);
  }
  bench::write_text(home + "/travekon/history.csv", text);
}

// Runs the words at 10 and at 100,000 games in turn; the figures are the extra time and memory
// of the large history. A game adds its line, as a player's does: the histories grow by a game
// a run (the sums kept beside them are of the file as the last run left it).
void small_and_large(benchmark::State &state, const std::vector<std::string> &words) {
  std::string small = bench::scratch_dir() + "/data-10", large = bench::scratch_dir() + "/data-100000";
  write_history(small, 10);
  write_history(large, 100000);
  unlink((small + "/travekon/history.sums").c_str());
  unlink((large + "/travekon/history.sums").c_str());
  auto cut_back = [] { remove_logs(); };
  run_program(bench::game_binary(), words, small); // the first reads of each: the sums made
  run_program(bench::game_binary(), words, large);
  cut_back();
  std::vector<double> extra, small_ms, large_ms;
  for (auto _ : state) {
    double a = run_program(bench::game_binary(), words, small);
    cut_back();
    double b = run_program(bench::game_binary(), words, large);
    cut_back();
    state.SetIterationTime(b);
    extra.push_back((b - a) * 1e3);
    small_ms.push_back(a * 1e3);
    large_ms.push_back(b * 1e3);
  }
  report(state, "extra_ms", extra);
  state.counters["goal_extra_ms"] = 10;
  state.counters["ms_10"] = median(small_ms);
  state.counters["ms_100000"] = median(large_ms);
  double peak_small = peak_mb(bench::game_binary(), words, small);
  cut_back();
  double peak_large = peak_mb(bench::game_binary(), words, large);
  cut_back();
  state.counters["peak_MB_10"] = peak_small;
  state.counters["extra_MB"] = peak_large - peak_small;
  state.counters["goal_extra_MB"] = 1;
}

// A game with its results screen: the script runs out at once, ESC ends the game and closes
// the screens after it.
void results_screen_history(benchmark::State &state) {
  small_and_large(state, game_words({"--keys=" + keys_file("none.keys", "")}, true));
}

// --history: the table and the picture, closed by the empty script's ESC.
void history_table(benchmark::State &state) {
  small_and_large(state, {"--headless", "--history", "--keys=" + keys_file("none.keys", "")});
}

BENCHMARK(results_screen_history)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(history_table)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

} // namespace
