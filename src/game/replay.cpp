// --replay=LINK: the link's game played again from its keys, at its clock and with its words,
// and its figures held against the ones the link claims. It checks and keeps nothing: no trade
// log, no history line, no day's keys.
#include "game/game.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

// clang-format off
const text_pair PLAYED = {"再生: 合計損益 %s  バイ＆ホールド %s  %d本  売買 %d回",
                          "replayed: total P/L %s  buy and hold %s  %d bars  %d trades"};
const text_pair HOLDS = {"リンクの成績と一致しました。", "The link's result holds."};
const text_pair MISMATCH = {"リンクの成績と一致しません: 合計損益 %s  バイ＆ホールド %s  %d本  売買 %d回 とあります。",
                            "The replay does not match the link: it claims total P/L %s  buy and hold %s  %d bars  %d trades."};
// clang-format on

// Words of a replay's own: how it is shown, never what it plays.
const char *const REPLAY_WORDS_TAKEN[] = {"--replay=",    "--headless",   "--scale=", "--pace=", "--lang=",
                                          "--no-results", "--key-times=", "--sample", "--assist"};

bool taken_by_replay(const char *word) {
  for (const char *w : REPLAY_WORDS_TAKEN) {
    size_t n = strlen(w);
    if (strncmp(word, w, n) == 0 && (w[n - 1] == '=' || word[n] == '\0')) return true;
  }
  return false;
}

std::string figures(const text_pair &f, const game_claim &c) {
  std::string total = money_text(c.total), held = money_text(c.buy_hold);
  char buf[240];
  snprintf(buf, sizeof buf, text_of(f), total.c_str(), held.c_str(), int(c.bars), int(c.trades));
  return buf;
}

bool same(const game_claim &a, const game_claim &b) {
  return a.total == b.total && a.buy_hold == b.buy_hold && a.bars == b.bars && a.trades == b.trades;
}

// The trade log's block as the game would have shown it, in the run's language.
void show_log_block() {
  for (size_t at = 0; at < log_block.size();) {
    size_t end = std::min(log_block.find('\n', at), log_block.size());
    std::string line = log_block.substr(at, end - at);
    console_printf("%s\n", (language == LANG_EN ? log_line_in_english(line) : line).c_str());
    at = end + 1;
  }
}

} // namespace

namespace {
shared_game replayed; // the link's game, read before the platform opens
} // namespace

void check_replay_words(int argc, char **argv, run_words &words) {
  for (int i = 1; i < argc; i++)
    if (!taken_by_replay(argv[i]))
      fatal_printf("error : --replay plays the link's game as it was: %s would change it or play none\n",
                   argv[i]);
  std::string packed, why;
  if (!packed_of_link(words.replay, &packed))
    fatal_printf("error : --replay= takes a link: travekon:... or a page's address with ?replay=...\n");
  shared_game &g = replayed;
  if (!unpack_game(packed, &g, &why)) fatal_printf("error : --replay: %s\n", why.c_str());
  bool on_sample = g.daily;
  for (const std::string &w : g.words) on_sample = on_sample || w == "--sample";
  if (on_sample && *scratch_folder() == '\0') play_on_sample(words); // the page plays its own sample
}

void replay_link(char *program, const run_words &words) {
  const shared_game &g = replayed;
  set_clock(g.clock);
  std::string err;
  if (!load_key_script(key_script_text(g.keys), &err)) fatal_printf("%s\n", err.c_str());
  no_log_file = true;

  // The link's words as the game's command line; its --codes= the pool, as the game reads it.
  std::vector<std::string> line = {program};
  for (const std::string &w : g.words)
    if (w.rfind("--", 0) != 0) line.push_back(w);
  std::vector<char *> game_argv;
  for (std::string &w : line) game_argv.push_back(&w[0]);
  game_argv.push_back(nullptr);
  std::vector<std::string> pool_line = {program};
  for (const std::string &w : g.words)
    if (w.rfind("--codes=", 0) == 0) pool_line.push_back(w);
  std::vector<char *> pool_argv;
  for (std::string &w : pool_line) pool_argv.push_back(&w[0]);
  code_pool pool = scan_run_words(int(pool_line.size()), pool_argv.data()).codes;

  start_run(int(line.size()), game_argv.data(), false, pool);
  play_game();
  key_script_release(); // the screens after it wait on the player
  game_record rec = recorded_game();
  game_results r = results_of(rec);
  game_claim played = claim_of(r);
  played.bars = rec.steps;
  bool holds = same(played, g.claim);
  std::string no_screen;
  if (!words.no_results && quit_request() == QUIT_NONE && graphics_try_start(&no_screen)) {
    draw_results(rec, r, nullptr, nullptr);
    draw_replay_row(holds);
    read_char();
  }
  screen_done();
  show_log_block();
  console_printf("\n%s\n%s\n", figures(PLAYED, played).c_str(),
                 holds ? text_of(HOLDS) : figures(MISMATCH, g.claim).c_str());
  end_run();
  std::exit(holds ? 0 : 1);
}
