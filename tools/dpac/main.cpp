// dpac: the player's way to play on prices of their own and to look into dpac files.
#include "dpac_tool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Turns the command line into a call of one of the four commands, or into help. The table of
// commands drives it: main looks the first word up there, answers a help word with the text of the
// row found, and otherwise hands the remaining words to the command's function, whose result
// becomes the exit code. Usage faults found here or in a command end in usage_fault, which looks
// up the same table for the usage line to show. Help that was asked for goes to standard output
// with exit code 0, a fault to standard error with 1.
const char STOCKS_TEXT[] =
    "  CODE=FILE.csv     the stock's code, 1..2559999 (the game's trade log is named after it)\n"
    "  TICKER=FILE.csv   a ticker (AAPL=AAPL.csv): the stock gets the first free code from 9001 on\n"
    "                    (new tickers in the order of their names; an import keeps each ticker's\n"
    "                    code in its folder), said on standard output, and the ticker as its name\n"
    "  FILE.csv          named by its base name: 7203.csv is code 7203, AAPL.csv the ticker AAPL;\n"
    "                    a file with a Ticker, Symbol or Name column is a stock of each value\n"
    "  --name KEY=NAME   the stock's name in the game (KEY its code or ticker; UTF-8, at most\n"
    "                    12 bytes of Shift-JIS: 12 letters or 6 kanji)\n"
    "  --scale=N         prices multiplied by N before they are rounded to the game's price steps\n"
    "                    (--scale=100 plays 157.92 dollars as 15792 cents); without it import\n"
    "                    picks for each stock the power of ten that keeps three digits\n"
    "  --dates=dmy|mdy   dates like 03/04/2024 are DD/MM/YYYY or MM/DD/YYYY (without it a day\n"
    "                    above 12 tells)\n"
    "\n"
    "A CSV file has a header line naming Date, Open, High, Low, Close (or Price, Last, Close/Last)\n"
    "and Volume (or Vol.; without volumes a day plays a nominal 10,000 shares), in any order and\n"
    "case (other columns such as Adj Close are ignored), fields separated by ',', ';' or a tab,\n"
    "dates as YYYY-MM-DD, YYYY/MM/DD, YYYYMMDD, DD.MM.YYYY, DD/MM/YYYY or MM/DD/YYYY (one form a\n"
    "file, rows in any order), prices in the currency's units (1,234.56 or 1.234,56; a '$' before\n"
    "them is passed over), volumes in shares (1.85M, 950K, 1,234,567; too large ones are divided\n"
    "by a power of ten, said on standard error). Rows without prices (null or empty) are skipped\n"
    "and counted on standard error.\n";

// A row makes a command known to the lookup and the help, but main picks the function by comparing
// the name again, so a new row needs a branch there too.
struct command_row {
  const char *name;
  const char *usage;
  // Ends with its own newline, since print_command_help adds none; a text that STOCKS_TEXT follows
  // ends with a blank line as well.
  const char *text; // what dpac COMMAND --help adds
};

// clang-format off
const command_row COMMANDS[] = {
    {"build", "dpac build OUT.dpac [CODE=|TICKER=]FILE.csv ... [--name KEY=NAME ...] [--scale=N] [--dates=dmy|mdy]",
     "One dpac file of the CSV files; its dates are the union of theirs, and a stock without a row\n"
     "on one of them has a day of zero volume there.\n\n"},
    {"import", "dpac import OUTDIR [CODE=|TICKER=]FILE.csv ... [--name KEY=NAME ...] [--scale=N] [--dates=dmy|mdy]",
     "A whole data set the game plays in OUTDIR: one dpac file a year, RDD.CFG listing them in date\n"
     "order, and a summary on standard output. The game reads at most 5120 days (32 files): the\n"
     "most recent years that fit are kept. A second import into OUTDIR replaces the data set of the\n"
     "first as a whole, once the new one is complete; trade logs and other files there are left as\n"
     "they are.\n\n"
     "The summary ends with the line that plays the data set, \"play: cd OUTDIR && travekon\n"
     "--codes=all\" with the words a short or dear history needs (-G, -S, -L, -T); an import no\n"
     "stock of which has bars enough for a game at any width writes nothing and ends with exit\n"
     "code 1.\n\n"},
    {"dump", "dpac dump FILE [CODE]",
     "The header, the date range and the codes with their names; with CODE that stock's days as\n"
     "CSV (prices as the game decodes them, volume in shares).\n"},
    {"sample", "dpac sample DIR", "The sample data: RDD.CFG and 1980.dpac .. 2000.dpac, the same bytes every time.\n"},
};
// clang-format on

const command_row *find_command(const char *name) {
  // The whole word must match, case included. The pointer returned is into the static table, so it
  // stays good until the program ends.
  for (const command_row &c : COMMANDS)
    if (strcmp(c.name, name) == 0) return &c;
  return nullptr;
}

void print_usage(FILE *out) {
  // The first row's label and the blanks of the others are both six wide, which keeps the usages
  // in one column.
  for (size_t i = 0; i < sizeof COMMANDS / sizeof COMMANDS[0]; i++)
    fprintf(out, "%s %s\n", i == 0 ? "usage:" : "      ", COMMANDS[i].usage);
  fprintf(out, "       dpac [COMMAND] --help\n");
}

void print_command_help(const command_row &c) {
  printf("usage: %s\n\n%s", c.usage, c.text);
  if (strcmp(c.name, "build") == 0 || strcmp(c.name, "import") == 0) printf("%s", STOCKS_TEXT);
}

bool is_help(const char *word) { return strcmp(word, "--help") == 0 || strcmp(word, "-h") == 0; }

} // namespace

// Does not return: callers go on as if the fault could not have happened, as main does when it
// uses the row after a failed lookup would have ended here.
void usage_fault(const std::string &command, const std::string &why) {
  fprintf(stderr, "dpac: %s: %s\n", command.c_str(), why.c_str());
  const command_row *c = find_command(command.c_str());
  // The command may be a word the user mistyped, which has no row; then the usage of every command
  // is shown.
  if (c)
    fprintf(stderr, "usage: %s\n", c->usage);
  else
    print_usage(stderr);
  exit(1);
}

int main(int argc, char **argv) {
  // Set before a command runs, because import looks for the game in the folder part of this path;
  // an empty one has no slash and gives plain "travekon".
  dpac_program = argc > 0 ? argv[0] : "";
  if (argc < 2) {
    print_usage(stderr);
    return 1;
  }
  if (is_help(argv[1])) {
    print_usage(stdout);
    return 0;
  }
  const command_row *c = find_command(argv[1]);
  if (!c) usage_fault(argv[1], "no such command");
  // A help word counts at any place after the command and wins over the other arguments, so
  // nothing is read or written.
  for (int i = 2; i < argc; i++)
    if (is_help(argv[i])) {
      print_command_help(*c);
      return 0;
    }
  // "dpac dump a.dpac 7203" has argc 4, so dump gets n = 2 with args[0] the file and args[1] the
  // code.
  int n = argc - 2;
  char **args = argv + 2;
  if (strcmp(c->name, "build") == 0) return dpac_build(n, args);
  if (strcmp(c->name, "import") == 0) return dpac_import(n, args);
  if (strcmp(c->name, "dump") == 0) return dpac_dump(n, args);
  // Only sample is left of the table's rows here; a row without a branch above would run it and
  // write sample data.
  return dpac_sample(n, args);
}
