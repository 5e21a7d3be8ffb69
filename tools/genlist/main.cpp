// genlist: writes a synthetic FIDE rating list (combined text layout), or
// with --monthly its rated players' monthly standard lists into a folder.
//   genlist --players N --seed S [--crlf] OUT
//   genlist --players N --seed S --monthly YYYY-MM [--months K] [--rated R] FOLDER
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "genlist.h"
#include "genmonthly.h"

// Two modes chosen by --monthly: monthly lists into a folder, or one combined list into a file or
// onto standard output; every failure prints a message on standard error and returns 1.
int main(int argc, char** argv) {
  CLI::App app{"Writes a synthetic FIDE rating list in the combined text layout."};
  genlist_options options;
  std::string out_path;
  // Counts below 0 or above 100,000,000 are refused while parsing.
  app.add_option("--players", options.players, "number of player lines")
      ->check(CLI::Range(0, 100000000));
  app.add_option("--seed", options.seed, "seed; the same seed gives the same file");
  app.add_flag("--crlf", options.crlf, "end lines with CR LF instead of LF");
  std::string first_month;
  monthly_options monthly;
  app.add_option("--monthly", first_month,
                 "write monthly standard lists from this month (YYYY-MM) into the folder OUT");
  // 1 to 600 lists, that is up to fifty years of months.
  app.add_option("--months", monthly.months, "number of monthly lists")->check(CLI::Range(1, 600));
  app.add_option("--rated", monthly.rated, "monthly lists: the first R rated players only");
  app.add_option("OUT", out_path, "output file (- for standard output)")->required();
  // On a parse error or --help the CLI11 macro returns from main with CLI11's exit code.
  CLI11_PARSE(app, argc, argv);

  if (!first_month.empty()) {
    // Seven characters with the dash at index 4 and both numbers read: "2023-07" gives year 2023,
    // month 7; "2023-7" fails the length test and "2023-13" the month test.
    if (first_month.size() != 7 || first_month[4] != '-' ||
        std::sscanf(first_month.c_str(), "%4d-%2d", &monthly.first_year, &monthly.first_month) !=
            2 ||
        monthly.first_month < 1 || monthly.first_month > 12) {
      std::cerr << "genlist: --monthly " << first_month << ": give the month as YYYY-MM\n";
      return 1;
    }
    monthly_summary ms;
    std::string message;
    if (!generate_monthly_lists(options, monthly, out_path, ms, message)) {
      std::cerr << "genlist: " << message << "\n";
      return 1;
    }
    std::cerr << "genlist: " << monthly.months << " monthly lists, " << ms.players
              << " players in the first, " << ms.bytes << " bytes\n";
    return 0;
  }

  genlist_summary sum;
  // "-" writes the list onto standard output.
  if (out_path == "-") {
    sum = generate_rating_list(std::cout, options);
    // Flushed before the check, so a failed write of the buffered tail shows in the stream state.
    std::cout.flush();
    if (!std::cout) return 1;
  } else {
    // Binary keeps the --crlf choice byte for byte.
    std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
    if (!out) {
      std::cerr << "genlist: cannot create " << out_path << "\n";
      return 1;
    }
    sum = generate_rating_list(out, options);
    // Closing flushes; checking afterwards catches a failure of any write.
    out.close();
    if (!out) {
      std::cerr << "genlist: writing " << out_path << " failed\n";
      return 1;
    }
  }
  // The summary goes to standard error so that it never mixes with a list written onto standard
  // output.
  std::cerr << "genlist: " << sum.players << " players (" << sum.rated << " rated), "
            << sum.skipped_lines << " lines to skip, " << sum.bytes << " bytes\n";
  return 0;
}
