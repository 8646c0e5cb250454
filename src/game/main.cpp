// The entry point: the program's own "--" words (run_words.cpp), the choice of the backend and
// --print-bars; the order of the run itself is the start-up's.
#include "game/game.h"

#include "market/market.h"
#include "platform/platform.h"
#include "trade/trade.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The chosen stock's bars as CSV; the name in UTF-8 with its trailing blanks cut.
void print_bars() {
  std::string name = sjis_to_utf8(stock_name);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  printf("%ld,%s\n", static_cast<long>(stock_code), name.c_str());
  printf("date,open,high,low,close,volume\n");
  for (int32_t i = 0; i < bar_count; i++)
    printf("%ld,%ld,%ld,%ld,%ld,%ld\n", static_cast<long>(date[i]), static_cast<long>(op[i]),
           static_cast<long>(hp[i]), static_cast<long>(lp[i]), static_cast<long>(cp[i]),
           static_cast<long>(vol[i]));
  fflush(stdout);
}

// --history: the table, then the picture until a key (when a screen can open at all).
void show_history() {
  std::string path = history_path();
  history_sums h = sum_history(path);
  print_history(h, path);
  if (h.all.games == 0) return;
  std::string why;
  if (!graphics_try_start(&why)) {
    fprintf(stderr, "the history's picture needs a window: %s\n", why.c_str());
    return;
  }
  draw_history(h);
  read_char();
  screen_done();
}

// Where no RDD.CFG is found the player may not know of the sample.
const char *sample_note() {
  return sample_folder().empty() ? nullptr
                                 : "(travekon --sample plays on the sample that came with the game)\n";
}

} // namespace

int main(int argc, char **argv) {
  install_signal_handlers(); // a signal from the first moment on ends the game through its end
  run_words words = scan_run_words(argc, argv);
  language = words.lang; // once, before any text
  language_chosen = words.lang_given;
  assist_on = words.assist;
  if (language == LANG_EN) set_type_lines(log_line_in_english); // the log's file stays as it is
  if (words.help) {
    print_help();
    return 0;
  }
  if (words.version) {
    console_printf("%s\ntravekon %s\n", banner, TRAVEKON_VERSION); // the game's, then this program's
    return 0;
  }
  if (!words.replay.empty()) check_replay_words(argc, argv, words);
  check_share_words(argc, argv, words);
  if (words.sample)
    play_on_sample(words);
  else
    note_missing_rdd_cfg(sample_note);
  platform_open(words.headless ? headless_backend() : default_backend(), banner);
  set_window_options(words.scale, words.pace_ms);
  if (words.clock_given) set_clock(words.clock);
  if (words.daily) set_clock(daily_clock(words.day));
  if (!words.shots.empty()) {
    struct stat st;
    if (stat(words.shots.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      fatal_printf("error : --shots=%s: not a folder\n", words.shots.c_str());
    set_shots_folder(words.shots);
  }
  if (words.keys) {
    std::string err;
    if (!load_key_script_file(words.keys, &err)) {
      if (err.empty()) err = std::string("error : can't read ") + words.keys;
      if (err.back() != '\n') err += "\n";
      fatal_exit(err.c_str());
    }
  }
  if (!words.record.empty() && !record_keys_to(words.record.c_str()))
    fatal_printf("error : can't open %s\n", words.record.c_str());
  if (!words.key_times.empty() && !time_keys_to(words.key_times.c_str()))
    fatal_printf("error : can't open %s\n", words.key_times.c_str());
  if (!words.replay.empty()) replay_link(argv[0], words);
  begin_shared_game(words);
  if (words.history) {
    show_history();
    std::exit(0); // as at the end of main: the picture has waited for a key
  }

  start_run(argc, argv, words.print_bars, words.codes);
  if (words.print_bars) {
    print_bars();
  } else {
    play_game();
    after_game(argc, argv, !words.no_results);
  }
  end_run();
  // A log block that could not be written (said after the game) or a bad token that came while
  // the game ran: the run did not do all it was asked. exit, not return: in the browser build a
  // main that has waited for a key returns to no one, and only exit ends the run there (the
  // page hears of it).
  std::string script_error = key_script_error();
  if (!script_error.empty()) console_printf("%s\n", script_error.c_str());
  print_share_text(); // the last lines, after everything the game printed
  std::exit(log_error[0] != '\0' || !script_error.empty() ? 1 : 0);
}
