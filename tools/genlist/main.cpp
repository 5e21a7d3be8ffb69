// genlist: writes a synthetic FIDE rating list (combined text layout).
//   genlist --players N --seed S [--crlf] OUT
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "genlist.h"

int main(int argc, char** argv) {
  CLI::App app{"Writes a synthetic FIDE rating list in the combined text layout."};
  genlist_options options;
  std::string out_path;
  app.add_option("--players", options.players, "number of player lines")
      ->check(CLI::Range(0, 100000000));
  app.add_option("--seed", options.seed, "seed; the same seed gives the same file");
  app.add_flag("--crlf", options.crlf, "end lines with CR LF instead of LF");
  app.add_option("OUT", out_path, "output file (- for standard output)")->required();
  CLI11_PARSE(app, argc, argv);

  genlist_summary sum;
  if (out_path == "-") {
    sum = generate_rating_list(std::cout, options);
    std::cout.flush();
    if (!std::cout) return 1;
  } else {
    std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
    if (!out) {
      std::cerr << "genlist: cannot create " << out_path << "\n";
      return 1;
    }
    sum = generate_rating_list(out, options);
    out.close();
    if (!out) {
      std::cerr << "genlist: writing " << out_path << " failed\n";
      return 1;
    }
  }
  std::cerr << "genlist: " << sum.players << " players (" << sum.rated << " rated), "
            << sum.skipped_lines << " lines to skip, " << sum.bytes << " bytes\n";
  return 0;
}
