// The settings of the command line: what the chart and the trades read of the run's options. A
// leaf: every other folder may include it, it includes nothing of the game. Each global says
// which file writes it; everyone else only reads.
#pragma once

#include <cstdint>

// ---- settings: initial values by reset_settings (settings.cpp), then the option scan ------
// ---- (scan_options and list_defaults, game/options.cpp) is their only writer ---------------
extern const char banner[]; // "TRAVEKON.EXE Ver.1.2", a constant
extern int16_t bar_width;
extern int16_t chart_period; // 0 daily, 1 weekly, 2 monthly
extern int16_t avg_days[5], avg_count;
extern int16_t rci_days[5], rci_count;
constexpr int16_t AVG_DEFAULT_DAYS[2] = {25, 75}; // the lists when -A or -R gives none
constexpr int16_t RCI_DEFAULT_DAYS[2] = {9, 20};
extern int16_t loss_data;
extern int32_t max_loss;      // negative yen
extern int32_t target_profit; // yen
extern int32_t init_fund;     // yen, -S: the cash a game starts with (trade/orders.cpp keeps the rest)
extern int16_t max_term;      // days
extern int16_t short_ok;
extern int16_t limit_orders;
extern char viewer_cmd[32];
extern char out_dir[32];

// Every setting back to its initial value: the start of a run, and of every test that plays.
// The language below is not among them: it is the run's, not a game's.
void reset_settings();

// ---- the language of the texts: Japanese (the game's own) unless English is asked for; ------
// ---- written once at the start of a run by main (game/main.cpp), from --lang= or ------------
// ---- TRAVEKON_LANG ---------------------------------------------------------------------------
enum text_language : int16_t { LANG_JA, LANG_EN };
extern text_language language;
extern bool language_chosen; // --lang= or TRAVEKON_LANG gave it: the screens after the game
                             // then say which key goes on

// A text in both languages: the game's own (Shift-JIS bytes) and its English form, which keeps
// to the cells of the Japanese one. Tables of texts are tables of these.
struct text_pair {
  const char *ja;
  const char *en;
};
inline const char *text_of(const text_pair &t) { return language == LANG_EN ? t.en : t.ja; }
