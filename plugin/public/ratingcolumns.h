// The fixed columns of FIDE's rating list (players_list*.txt) and the test of
// its header line. Header-only, so the host's and the tools' import commands
// check a file's first line by the same columns the import reads.
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr size_t NAME_COLUMN = 15, NAME_WIDTH = 61;
inline constexpr size_t FEDERATION_COLUMN = 76, FEDERATION_WIDTH = 3;
inline constexpr size_t SEX_COLUMN = 80;
inline constexpr size_t TITLE_COLUMN = 84, TITLE_WIDTH = 3;
inline constexpr size_t ELO_COLUMN = 113, NUMBER_WIDTH = 4;
inline constexpr size_t BIRTH_YEAR_COLUMN = 152;

// True when `line` (the first line of a file, without its line ending) is
// the rating list's header: "ID" at its start and the names of the columns
// the import reads ("Name", "Fed", "Sex", "Tit") each where its column
// begins. The import itself drops the first line unexamined; the command-line
// imports use this to refuse a file of another layout.
inline bool is_rating_list_header(std::string_view line) {
  auto names_column = [&](size_t column, std::string_view name) {
    return line.size() >= column + name.size() && line.substr(column, name.size()) == name;
  };
  return names_column(0, "ID") && names_column(NAME_COLUMN, "Name") &&
         names_column(FEDERATION_COLUMN, "Fed") && names_column(SEX_COLUMN, "Sex") &&
         names_column(TITLE_COLUMN, "Tit");
}
