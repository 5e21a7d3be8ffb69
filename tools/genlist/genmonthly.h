// Synthetic monthly standard lists, in the layout FIDE publishes every month
// (standard_MMMYYfrl.txt: the rating column named after the month): the
// rated players of the combined list genlist writes with the same options,
// their ratings moving from month to month, a few titles gained, a few
// players joining late or leaving for a while.
#pragma once

#include <cstdint>
#include <string>

#include "genlist.h"

// The header line of a monthly list whose rating column is `rating_column`
// ("JAN19").
std::string monthly_header(const std::string& rating_column);

struct monthly_options {
  int first_year = 2023;
  int first_month = 1;  // 1..12
  int months = 1;
  int64_t rated = 0;  // the first this many rated players; 0: every one
};

struct monthly_summary {
  int64_t players = 0;  // players in the first month's list
  int64_t bytes = 0;    // all files together
};

// Writes standard_mmmyyfrl.txt for each month into `folder` (which must
// exist). False with `message` when a file cannot be written.
bool generate_monthly_lists(const genlist_options& list, const monthly_options& options,
                            const std::string& folder, monthly_summary& summary,
                            std::string& message);
