// The federation table: 208 rows of FIDE federation codes. A player's
// federation is stored everywhere as its row number (1..208, 0 = none), so
// the rows, their order and their duplicates are part of the players.dat format.
#pragma once

#include <string_view>

struct tfidecode {
  const char* code;     // three upper-case letters, as the rating list writes them
  const char* country;  // English name
};

constexpr int FIDECODES_COUNT = 208;

// Row n is fidecodes[n - 1].
extern const tfidecode fidecodes[FIDECODES_COUNT];

// Row number 1..208 of the first row whose code equals `code` (whole string,
// case-sensitive), or 0 when none does.
int federation_index(std::string_view code);

// The code of row `row` (1..208), or an empty view for any other row.
std::string_view federation_code(int row);
