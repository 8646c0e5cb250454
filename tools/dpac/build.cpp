// dpac build OUT.dpac [CODE=|TICKER=]FILE.csv ... [--name KEY=NAME ...] [--scale=N]: CSV price
// histories into one dpac file whose date table is the union of their dates.
#include "dpac_tool.h"

#include <map>
#include <set>

int dpac_build(int argc, char **argv) {
  if (argc < 1) usage_fault("build", "no output file given");
  std::string out = argv[0];
  if (out.rfind("--", 0) == 0) usage_fault("build", "no output file given before " + out);
  stock_inputs in = read_stock_inputs("build", argc - 1, argv + 1, false);
  std::map<std::string, int32_t> no_codes_kept; // a file of its own: no record of codes
  assign_codes(&in, &no_codes_kept);
  if (in.dates.size() > 32767) stop("build", "more than 32767 dates");
  say_warnings(in);
  std::vector<const stock_input *> stocks;
  for (const stock_input &s : in.stocks) stocks.push_back(&s);
  std::vector<uint8_t> bytes;
  put_stocks(in, stocks, {in.dates.begin(), in.dates.end()}, [&](const uint8_t *piece, size_t size) {
    bytes.insert(bytes.end(), piece, piece + size);
    return true;
  });
  std::string err;
  if (!write_whole_file(out, bytes, &err)) stop(out, err);
  say_codes(in);
  return 0;
}
