// One game: the window on the history, the keys, the passes and the end.
#include "game/game.h"

#include <cstdio>
#include <cstring>

#include "chart/chart.h"
#include "market/market.h"
#include "platform/platform.h"
#include "trade/trade.h"

int16_t step_count;
uint16_t key_code;
char view_cmd[64];

int16_t first_pos;
int32_t step_eval[MAXDATA + 1];
game_end_kind game_end;
int64_t game_clock;

namespace {

enum command { NONE, STEP, BUY, SELL, DATE, PRICE, AVG, RCI, DATA, NAME, END };

struct command_row {
  uint16_t code;
  command cmd;
};

// The whole 16-bit code is compared: key number high byte, character low byte.
// clang-format off
const command_row COMMAND_TABLE[] = {
    {KEY_RETURN, STEP},
    {KEY_SPACE, STEP},
    {KEY_K, BUY},
    {KEY_k, BUY},
    {KEY_B, BUY},
    {KEY_b, BUY},
    {KEY_F10, BUY},
    {KEY_RAW_BUY, BUY},
    {KEY_U, SELL},
    {KEY_u, SELL},
    {KEY_S, SELL},
    {KEY_s, SELL},
    {KEY_F9, SELL},
    {KEY_RAW_SELL, SELL},
    {KEY_F1, DATE},
    {KEY_F2, PRICE},
    {KEY_F3, AVG},
    {KEY_F4, RCI},
    {KEY_F5, DATA},
    {KEY_HELP, NAME},
    {KEY_ESC, END},
};
// clang-format on

command key_command(uint16_t code) {
  for (const command_row &row : COMMAND_TABLE)
    if (row.code == code) return row.cmd;
  return NONE;
}

// A layer key counts up; the layer is on while its counter is odd.
void count_up(int16_t &counter) { counter = int16_t(counter + 1); }
bool layer_on(int16_t counter) { return (counter & 1) != 0; }

// One bar forward. False when the history has run out: the notice has been shown and the game ends.
bool step_bar() {
  cur_pos = int16_t(cur_pos + 1);
  if (cur_pos == bar_count) {
    console_printf("\e[1;5H[%ld] %-12s !!!FINISHED!!! hit any key\n", (long)stock_code, stock_name);
    read_char();
    return false;
  }
  step_count = int16_t(step_count + 1);
  if (step_count == 20) {
    start_pos = int16_t(start_pos + 20);
    set_scale();
    step_count = 0;
  }
  return true;
}

} // namespace

bool do_command(uint16_t code) {
  switch (key_command(code)) {
  case STEP: return step_bar();
  case BUY: order_side = 1; break;
  case SELL: order_side = 2; break;
  case DATE:
    count_up(show_date);
    cleardevice();
    break;
  case PRICE:
    count_up(show_price);
    cleardevice();
    break;
  case AVG:
    count_up(show_avg);
    cleardevice();
    break;
  case RCI:
    count_up(show_rci);
    cleardevice();
    break;
  case DATA:
    count_up(show_data);
    cleardevice();
    break;
  case NAME: count_up(show_name); break;
  case END: return false;
  case NONE: break;
  }
  return true;
}

namespace {

// The status line's names: the cash, the shares held, the evaluation. The English line ends
// left of the stock's name too.
// clang-format off
const text_pair CASH_NAME = {"資金", "Cash"};
const text_pair SHARES_NAME = {"株数", "Shares"};
const text_pair VALUATION_NAME = {"評価", "P/L"};
// clang-format on

// As "%-*s": the text, then blanks up to the width.
void put_left(text_out &out, const char *text, int width) {
  char *from = out.p;
  out.put(text);
  for (int pad = width - int(out.p - from); pad > 0 && out.p + 1 < out.end; pad--) *out.p++ = ' ';
  *out.p = '\0';
}

// The figures and names a status line is made of.
struct status_figures {
  int32_t cash, valuation, code;
  int16_t position, show_name;
  const char *cash_name; // the language's
  char name[sizeof stock_name];
  bool operator==(const status_figures &) const = default;
};

// Written on every pass, formatted without printf, and made again only when a figure changed;
// the console sets what it showed already.
void status_line() {
  static status_figures last_figures;
  static bool made;
  static char text[256];
  static size_t length;
  status_figures now{cash, valuation, stock_code, position, show_name, text_of(CASH_NAME), {}};
  std::memcpy(now.name, stock_name, sizeof now.name);
  if (made && now == last_figures) {
    console_write_kept(text, length);
    return;
  }
  made = true;
  last_figures = now;
  text_out line(text, sizeof text);
  line.put("\e[1;5H                                                            \e[1;5H"); // 60 blanks
  line.put(text_of(CASH_NAME));
  line.put(" = ");
  put_left(line, money_text(cash), 10);
  line.put("  ");
  line.put(text_of(SHARES_NAME));
  line.put(" = ");
  char shares[24];
  text_out(shares, sizeof shares).number(int32_t(position) * 1000);
  put_left(line, shares, 5);
  line.put("  ");
  line.put(text_of(VALUATION_NAME));
  line.put(" = ");
  put_left(line, money_text(valuation), 10);
  line.put("\n");
  if (show_name != 0) {
    line.put("\e[1;60H[");
    line.number(stock_code, 4);
    line.put("] ");
    put_left(line, stock_name, 12);
  }
  length = size_t(line.p - text);
  console_write_kept(text, length);
}

} // namespace

bool draw_pass() {
  int16_t j = int16_t(cur_pos - 1);
  if (lp[j] < price_lo || hp[j] > price_hi || vol[j] > vol_hi) set_scale();
  // An order, or the ex-rights notice, waits for a key halfway through the pass: the screen
  // shown then must be the panes redrawn whole.
  begin_chart_pass(order_side != 0 || ex_rights_check() == 1);
  draw_price_pane();
  draw_volume_pane();
  order_step();
  order_side = 0;                             // the order step has carried it out
  step_eval[cur_pos - first_pos] = valuation; // the results' record: the pass shows nothing of it
  setviewport(0, 0, 639, 399, 0);
  // After an order this is still the valuation of the pass before: the order step does not revalue.
  if (valuation < max_loss || valuation > target_profit) {
    end_chart_pass(false);
    return false;
  }
  status_line();
  if (layer_on(show_avg)) draw_averages();
  if (layer_on(show_rci)) draw_rci();
  if (assist_on) assist_pass();
  draw_data_line();
  end_chart_pass(true);
  return true;
}

namespace {

void end_game() {
  set_key_help(nullptr);
  settle_all();
  step_eval[cur_pos - first_pos] = valuation; // the game's last value is its total
  write_trade_log();
  closegraph();
  console_printf("\e[2J");
  // No log was written (the notice at the start said so, or the block was taken back): there
  // is nothing to show.
  if (log_name[0] == '\0') {
    view_cmd[0] = '\0';
  } else {
    if (viewer_cmd[0] != '\0')
      snprintf(view_cmd, sizeof view_cmd, "%s %s", viewer_cmd, log_name);
    else
      snprintf(view_cmd, sizeof view_cmd, "TYPE %s", log_name);
    run_command(view_cmd, log_name);
  }
  // last, so that no viewer hides it
  if (log_error[0] != '\0') console_printf("%s", log_error);
}

} // namespace

int16_t window_start(int16_t count, int16_t width, int r) {
  int16_t w1 = int16_t(880 / width);
  int16_t span = int16_t(count - w1 - 100);
  return int16_t(100 + (int32_t(span) * r) / 32768);
}

void play_game() {
  set_key_help(key_list_lines); // where the game waits for its next command
  start_trading();
  show_date = show_price = show_avg = show_rci = show_name = 0;
  show_data = limit_orders == 1 ? 1 : 0; // -P starts the game with the data line shown
  order_side = 0;
  graphics_start();
  open_trade_log();
  // The start-up has seeded already; the game takes the clock again.
  game_clock = clock_seconds();
  seed_random(uint32_t(game_clock & 0xFFFF));
  start_pos = window_start(bar_count, bar_width, random_number());
  cur_pos = int16_t(start_pos + 440 / bar_width);
  first_pos = cur_pos;
  step_count = 0;
  key_code = 0;
  set_scale();

  // The first pass runs with key code 0, which is no command.
  for (;;) {
    if (!do_command(key_code)) {
      game_end = cur_pos == bar_count ? END_FINISHED : END_ESC;
      break;
    }
    if (!draw_pass()) {
      game_end = valuation < max_loss ? END_LOSS_LIMIT : END_TARGET;
      break;
    }
    key_code = read_key();
    if (key_command(key_code) == END) {
      game_end = quit_request() == QUIT_SIGNAL ? END_SIGNAL : END_ESC;
      break;
    }
  }
  end_game();
}
