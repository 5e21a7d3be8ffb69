// Reading FIDE's rating lists for the rating history: the monthly standard
// lists (standard_MMMYYfrl.txt) and the combined list (players_list_foa.txt),
// as text or inside the zip archive FIDE publishes. Their layouts differ and
// change over the years, so the columns are found by name in the header
// line: a field runs from where its column's name begins to where the next
// name begins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "historyfile.h"

// Where one field of a line stands: [begin, end); end npos: to the line's end.
struct list_field {
  size_t begin = std::string_view::npos;
  size_t end = std::string_view::npos;
  bool found() const { return begin != std::string_view::npos; }
};

// The columns the history reads, found in a header line.
struct list_columns {
  list_field id, name, rating, title;
  std::string rating_name;  // the rating column's name as the header spells it
  int32_t month = -1;       // named by the rating column (JAN19), else -1
};

// Finds the columns in `header` (the first line, without its line ending).
// Column names are compared without regard to letter case: the identifier
// "ID Number", "ID", "ID_NO" or "FIDE_ID"; the name "Name"; the title "Tit",
// "Titl" or "Title"; the standard rating a month ("JAN19": that month) or
// "SRtng", "Rtng", "Rating" or "Elo". False, with `missing` naming the first
// of identifier, name and rating that is not there.
bool find_list_columns(std::string_view header, list_columns& columns, std::string& missing);

// The month a name of the form MMMYY names ("JAN19", "jan19": any letter
// case; YY below 70 in the 2000s), searched anywhere in `text` for a file
// name, or the whole of it for a column name; -1 for none.
int32_t month_in_file_name(std::string_view file_name);
int32_t month_of_column_name(std::string_view name);

// Reads a list's text into `list`: the month from the rating column's name,
// else from `file_name`, else `month_option` (-1: none given); each line
// whose identifier field holds a positive number becomes a player, with the
// rating (an empty or non-numeric field is no rating) and the title (GM, IM,
// FM, WGM, WIM, WFM; others are none). Players with neither a rating nor a
// title are left out: they could give a game nothing. A player listed twice
// keeps the first line. False, with `message` naming `file_name`, when a
// column cannot be found, no month is known, or the column's month and the
// file name's disagree.
bool read_list_text(std::string_view text, const std::string& file_name, int32_t month_option,
                    month_list& list, std::string& message);

// The same for a file: a text file, or a zip archive holding exactly one
// text member (a name ending in .txt), whose month may also come from the
// member's name. `buffer` holds the text afterwards; pass the same one for
// many files to reuse its memory.
bool read_list_file(const std::string& path, int32_t month_option, month_list& list,
                    std::string& buffer, std::string& message);

// Reads each of `paths` as read_list_file does, into lists[i] for paths[i],
// several files at a time on threads of their own (as many as the machine
// has cores, at most four). False with `message` of the first file, in
// order, that was refused; `lists` is then empty.
bool read_list_files(const std::vector<std::string>& paths, int32_t month_option,
                     std::vector<month_list>& lists, std::string& message);
