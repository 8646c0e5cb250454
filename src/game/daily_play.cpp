// The daily game and the shared games of a run: the words a day's game takes, its clock, the
// keys of each day's tries kept in the data folder's daily/, the streak and the link.
#include "game/game.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

share_info shared;

namespace {

shared_game this_game; // the game of the run, as its link holds it
std::string page;      // TRAVEKON_PAGE, or "" for the travekon: form

const char DAILY_FOLDER[] = "daily/";
constexpr int MAX_TRIES = 9999; // a day's tries kept; later ones are played and not kept
const char LINK_MARK[] = "# link ";

// "--daily" and "--daily=DATE" are the same game; words that change nothing of it are taken.
const char *const DAY_WORDS_TAKEN[] = {"--daily",  "--headless", "--keys=", "--record=", "--key-times=",
                                       "--shots=", "--scale=",   "--pace=", "--lang=",   "--no-results",
                                       "--sample", "--share",    "--assist"};

bool taken_by_day(const char *word) {
  for (const char *w : DAY_WORDS_TAKEN) {
    size_t n = strlen(w);
    if (strncmp(word, w, n) == 0 && (w[n - 1] == '=' || word[n] == '\0' || word[n] == '=')) return true;
  }
  return false;
}

// A name in a comment of the script: a line end in it would make the rest tokens.
std::string comment_safe(const std::string &name) {
  return name.find_first_of("\r\n") == std::string::npos ? name : "THE_FILE";
}

std::string keys_path(const std::string &folder, int64_t day, int n) {
  std::string path = folder + day_text(day);
  if (n != 1) {
    path += '.';
    path += std::to_string(n);
  }
  return path + ".keys";
}

// The first line of a kept file that holds the link, unpacked.
bool kept_link(const std::string &path, shared_game *g, std::string *link) {
  std::string packed, why;
  bool found = false, unpacked = false;
  for_each_line(path, [&](std::string &line, bool) {
    if (found || line.rfind(LINK_MARK, 0) != 0) return;
    found = true;
    *link = line.substr(strlen(LINK_MARK));
    unpacked = packed_of_link(*link, &packed) && unpack_game(packed, g, &why);
  });
  return unpacked;
}

// The day's keys in a file of their own, never over another's: the first free try's name,
// written whole. A key script that plays the try again with --daily=DATE, the link as a comment.
int keep_day_keys(const std::string &link, std::string *why) {
  std::string folder = history_folder();
  if (folder.empty()) {
    *why = "neither XDG_DATA_HOME (a full path) nor HOME is set";
    return 0;
  }
  folder += DAILY_FOLDER;
  std::string failed;
  if (!make_folders(folder, &failed)) {
    *why = failed + ": " + strerror(errno);
    return 0;
  }
  std::string day = day_text(this_game.day);
  for (int n = 1; n <= MAX_TRIES; n++) {
    std::string path = keys_path(folder, this_game.day, n);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      *why = path + ": " + strerror(errno);
      return 0;
    }
    std::string text = "# TRAVEKON " + day + ", try " + std::to_string(n) + ": travekon --daily=" + day +
                       " --keys=" + comment_safe(path) + " plays it again\n" + LINK_MARK + link + "\n" +
                       key_script_text(this_game.keys);
    errno = ENOSPC; // what a short write means
    bool done = write(fd, text.data(), text.size()) == ssize_t(text.size());
    int e = errno;
    if (close(fd) != 0 && done) done = false, e = errno;
    if (!done) {
      unlink(path.c_str()); // a part of a try would be taken for it later
      *why = path + ": " + strerror(e);
      return 0;
    }
    keep_file(path.c_str());
    return n;
  }
  *why = "already " + std::to_string(MAX_TRIES) + " tries of " + day + " kept";
  return 0;
}

// The days of the history's daily games, from the --daily=DATE among their options.
std::set<int64_t> days_played() {
  std::set<int64_t> days;
  // a game at a time: the history is never held whole
  int skipped = 0;
  for_each_history_game(
      history_path(),
      [&days](const history_entry &e) {
        int64_t day = 0;
        for (const std::string &w : blank_words(e.options))
          if (w.rfind("--daily=", 0) == 0 && parse_day(w.c_str() + 8, &day)) days.insert(day);
      },
      &skipped);
  return days;
}

} // namespace

game_claim claim_of(const game_results &r) {
  game_claim c;
  c.total = r.total;
  c.buy_hold = r.buy_hold;
  c.trades = r.units_bought + r.units_sold;
  return c;
}

void check_share_words(int argc, char **argv, run_words &words) {
  if (!words.replay.empty()) return; // the replay has words of its own
  std::string warning;
  page = page_address(&warning);
  if (!words.daily) {
    if (!words.share) return;
    if (words.print_bars || words.history)
      fatal_printf("error : --share shares a game: %s plays none\n",
                   words.print_bars ? "--print-bars" : "--history");
    // the words that make the game go into the link; # and $ only show and keep its log
    for (int i = 1; i < argc; i++) {
      std::string w = argv[i];
      bool own = w.rfind("--", 0) == 0;
      if (own ? w.rfind("--codes=", 0) != 0 && w != "--sample" : w[0] != '-' && w[0] != '/') continue;
      if (!link_word(w))
        fatal_printf(
            "error : --share: %s can't go into a link (it takes the game's options of a letter and "
            "figures, --codes= and --sample)\n",
            argv[i]);
      this_game.words.push_back(w);
    }
    if (!warning.empty()) fputs(warning.c_str(), stderr);
    shared.on = true;
    return;
  }
  for (int i = 1; i < argc; i++) {
    const char *w = argv[i];
    if (strncmp(w, "--", 2) == 0 && taken_by_day(w)) continue;
    fatal_printf(
        "error : --daily plays the day's game as it is for everyone: %s would change it or play "
        "none\n",
        w);
  }
  if (!warning.empty()) fputs(warning.c_str(), stderr);
  // the page always plays its own sample
  if (*scratch_folder() == '\0') words.sample = true;
  this_game.daily = shared.daily = shared.on = true;
  this_game.day = shared.day = words.day;
  this_game.clock = daily_clock(words.day);
}

void begin_shared_game(const run_words &words) {
  if (!shared.on) return;
  if (words.daily) {
    // set again after the script: a CLOCK= of another reading would be another game
    if (clock_seconds() != this_game.clock)
      fatal_printf(
          "error : --daily plays at the day's clock: the key script's CLOCK= would change the game\n");
  }
  keep_keys_read();
  this_game.clock = clock_seconds();
}

std::string history_options(int argc, char **argv) {
  std::string words = command_words(argc, argv);
  if (!shared.daily) return words;
  // the day as its date, whichever way it was asked for
  std::string out = "--daily=" + day_text(shared.day);
  for (const std::string &w : blank_words(words))
    if (w != "--daily" && w.rfind("--daily=", 0) != 0) out += " " + w;
  return out;
}

void share_after_game(const game_record &g, const game_results &r) {
  if (!shared.on) return;
  this_game.keys = keys_kept();
  this_game.claim = claim_of(r);
  this_game.claim.bars = g.steps;
  shared.claim = this_game.claim;
  std::string link = link_text(page, pack_game(this_game));
  shared.link = link;
  shared.link_claim = this_game.claim;
  shared.game_words = "--clock=" + std::to_string(this_game.clock);
  for (const std::string &w : this_game.words) shared.game_words += " " + w;
  if (!shared.daily) return;
  shared.try_number = keep_day_keys(link, &shared.kept_error);
  std::string folder = history_folder();
  if (shared.try_number != 1 && !folder.empty()) {
    shared_game first;
    std::string first_link;
    if (kept_link(keys_path(folder + DAILY_FOLDER, shared.day, 1), &first, &first_link) && first.daily &&
        first.day == shared.day) {
      shared.first_known = true;
      shared.first = first.claim;
      shared.link = first_link; // the first game of the day is the one shared
      shared.link_claim = first.claim;
    }
  }
  std::set<int64_t> days = days_played();
  days.insert(shared.day);
  shared.streak = streak_of(days, shared.day);
}

void print_share_text() {
  if (!shared.on || shared.link.empty()) return;
  if (!shared.kept_error.empty())
    fprintf(stderr, "warning : the day's keys are not kept: %s\n", shared.kept_error.c_str());
  console_printf("\n");
  for (const std::string &line : share_text_lines()) console_printf("%s\n", line.c_str());
}
