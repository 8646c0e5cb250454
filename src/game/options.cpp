// The option scan that writes the settings, the list defaults, the usage text and the
// settings screen.
#include "game/game.h"

#include "market/market.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Blanks, one sign, digits up to the first other character; only the low 16 bits are kept.
static int16_t read_number(const char *s) {
  while (is_blank(*s)) s++;
  bool negative = *s == '-';
  if (*s == '+' || *s == '-') s++;
  uint16_t v = 0;
  for (; *s >= '0' && *s <= '9'; s++) v = static_cast<uint16_t>(v * 10u + static_cast<unsigned>(*s - '0'));
  if (negative) v = static_cast<uint16_t>(0u - v);
  return static_cast<int16_t>(v);
}

// A list "n1,n2,...": empty fields count for nothing; the list ends at the first value of 0 or
// less. The text is cut to 31 characters (its buffer) and values past the fifth are ignored.
static void read_list(const char *text, int16_t days[5], int16_t *count) {
  char buf[32];
  snprintf(buf, sizeof buf, "%s", text);
  int16_t n = 0;
  char *p = buf;
  while (n < 5) {
    while (*p == ',') p++;
    if (*p == '\0') break;
    char *field = p;
    while (*p != '\0' && *p != ',') p++;
    if (*p == ',') *p++ = '\0';
    int16_t v = read_number(field);
    if (v <= 0) break;
    days[n++] = v;
  }
  *count = n;
}

// '#' and '$' words: the game holds 31 characters; a longer one is refused, since a cut
// command or directory would run or write somewhere else than the player asked. Only the word
// that holds is measured, once the scan is over: a '?' anywhere still shows the usage, and a
// long word overwritten by one further left does no harm.
static void copy_text(char dest[32], const char *text, const char *what) {
  if (strlen(text) > 31) fatal_printf("error : %s over 31 characters\n", what);
  snprintf(dest, 32, "%s", text);
}

static void scan_option(const char *word) {
  char letter = word[1];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  const char *value = word[1] ? word + 2 : word + 1;
  switch (letter) {
  case 'A': read_list(value, avg_days, &avg_count); break;
  case 'D': max_term = read_number(value); break;
  case 'G': bar_width = read_number(value); break;
  case 'K': short_ok = 0; break;
  // Negated in 16 bits, as the game always did: -L-32768 stays -32768.
  case 'L': max_loss = static_cast<int16_t>(-read_number(value)) * 10000; break;
  case 'M': chart_period = 2; break;
  case 'N': loss_data = read_number(value); break;
  case 'P': limit_orders = 1; break; // the game then starts with the data line shown
  case 'R': read_list(value, rci_days, &rci_count); break;
  case 'S': init_fund = read_number(value) * 10000; break;
  case 'T': target_profit = read_number(value) * 10000; break;
  case 'W': chart_period = 1; break;
  default: break; // unknown or missing letter: the word counts for nothing
  }
}

namespace {

// The usage text's lines of the options: the option, then what it sets.
struct usage_row {
  const char *option;
  text_pair text;
};
// clang-format off
const usage_row USAGE_ROWS[] = {
    {"-Gn", {"ローソク足幅", "candle width"}},
    {"-W ", {"週足表示", "weekly bars"}},
    {"-Am", {"株価移動平均日数", "moving average days"}},
    {"-Rm", {"ＲＣＩ日数", "RCI days"}},
    {"-Nn", {"最大欠損データ数", "max loss data"}},
    {"-Ln", {"最大損失額（万円）", "max loss (10,000 yen)"}},
    {"-Tn", {"目標利益（万円）", "target profit (10,000 yen)"}},
    {"-Sn", {"最大投資資金（万円）", "max investment fund (10,000 yen)"}},
    {"-Dn", {"投資期間（日）", "holding period (days)"}},
    {"-K ", {"空売禁止", "no short selling"}},
    {"-P ", {"指値注文許可", "limit orders allowed"}},
};
// clang-format on

} // namespace

void print_usage() {
  console_printf("\e[2J");
  console_printf("%s\n\n", banner);
  console_printf("usage : TR -[Gn,W,Am,Rm,Nn,Ln,Tn,Sn,Dn,K,P] #editor|viewer $output_directory\n");
  console_printf("      ( m = n1,n2,... )\n\n");
  for (const usage_row &row : USAGE_ROWS) console_printf("  %s > %s\n", row.option, text_of(row.text));
  console_printf("\n");
  console_printf(" #ed  > set viewer or editor\n");
  console_printf(" $out > set output directory\n");
}

// From the last word to the first, so the first occurrence on the line wins.
void scan_options(int argc, char **argv) {
  const char *viewer_word = nullptr, *out_word = nullptr;
  for (int i = argc - 1; i >= 1; i--) {
    const char *word = argv[i];
    switch (word[0]) {
    case '-':
    case '/': scan_option(word); break;
    case '#': viewer_word = word + 1; break;
    case '$': out_word = word + 1; break;
    case '?': print_usage(); exit(0);
    default: break;
    }
  }
  if (viewer_word) copy_text(viewer_cmd, viewer_word, "viewer or editor");
  if (out_word) copy_text(out_dir, out_word, "output directory");
}

void list_defaults() {
  if (avg_count == 0) {
    memcpy(avg_days, AVG_DEFAULT_DAYS, sizeof AVG_DEFAULT_DAYS);
    avg_count = 2;
  }
  if (rci_count == 0) {
    memcpy(rci_days, RCI_DEFAULT_DAYS, sizeof RCI_DEFAULT_DAYS);
    rci_count = 2;
  }
}

// The settings screen's labels; the English screen spells the viewer out.
// clang-format off
const text_pair VIEWER_LABEL = {"VIWER        : ", "VIEWER       : "};
const text_pair PLEASE_WAIT = {"しばらくお待ち下さい。", "Please wait."};
// clang-format on

void show_settings() {
  // one write of the whole screen: the same bytes as line by line, in one system call
  console_printf(
      "\e[2J%s\n\n"
      "RDD          : %s\n"
      "%s%s\n"
      "OUTPUT       : %s\n\n"
      "loss data    : %d\n"
      "max loss     : %ld\n"
      "target       : %ld\n"
      "init fund    : %ld\n"
      "max term     : %d\n\n"
      "%s\n",
      banner, rdd_name, text_of(VIEWER_LABEL), viewer_cmd, out_dir, loss_data, static_cast<long>(max_loss),
      static_cast<long>(target_profit), static_cast<long>(init_fund), max_term, text_of(PLEASE_WAIT));
}
