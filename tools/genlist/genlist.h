// genlist: synthetic FIDE rating lists in the combined text layout (one
// header line, then one 162-character line per player with fixed columns).
// The same options and seed always give the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

// The header line of the combined list, 162 characters, without line ending.
extern const char GENLIST_HEADER[];
constexpr int GENLIST_LINE_WIDTH = 162;

// One player line's fields, as written into the columns (text fields are
// cut to their column width; empty text and 0 numbers leave blanks).
struct genlist_player {
  int64_t fide_id = 0;       // columns 1-15, 0 = blank
  std::string name;          // 16-76, "Surname, Forenames" (Windows-1251)
  std::string federation;    // 77-79
  char sex = ' ';            // 81: 'M', 'F' or ' '
  std::string title;         // 85-87: GM IM FM CM WGM WIM WFM WCM or empty
  std::string women_title;   // 90-92
  std::string other_titles;  // 95-109, e.g. "IA,FT"
  std::string foa;           // 110-112
  int standard = 0;          // 114-117
  int standard_games = 0;    // 120-122
  int standard_k = 0;        // 124-125
  int rapid = 0;             // 127-130
  int rapid_games = 0;       // 133-135
  int rapid_k = 0;           // 137-138
  int blitz = 0;             // 140-143
  int blitz_games = 0;       // 146-148
  int blitz_k = 0;           // 150-151
  int birth_year = 0;        // 153-156
  std::string flag;          // 159-160: "i", "w", "wi" or empty
};

// The player's 162-character line, without line ending.
std::string format_list_line(const genlist_player& player);

struct genlist_options {
  int32_t players = 1000;  // accepted player lines, 0..2,000,000 and more
  uint64_t seed = 1;
  bool crlf = false;  // CR LF line endings instead of LF
};

// What a generated list holds, for callers that check an import against it.
struct genlist_summary {
  int64_t players = 0;        // lines that an import takes as players
  int64_t skipped_lines = 0;  // lines after the header that an import skips
  int64_t rated = 0;          // players with a standard rating
  int64_t bytes = 0;          // bytes written
};

// Writes a whole list to `out`: the header, then `players` player lines in
// ascending identifier order, with a few lines an import must skip (blank or
// lower-case name fields, lines shorter than 16 characters) mixed in.
// Names follow the list's conventions: "Surname, Forenames", many shared
// surnames, double-barrelled names, particles (Van der, De la, Al, ...), a few
// one-word names and a handful of Windows-1251 bytes. Federations cover every
// code of the plug-in's table and a few codes it lacks; titles include CM and
// WCM; many players are unrated.
genlist_summary generate_rating_list(std::ostream& out, const genlist_options& options);

// The players of the list generate_rating_list writes with `options`, in the
// same order (the lines an import skips left out), each handed to
// `on_player`, which returns false to stop.
void generate_players(const genlist_options& options,
                      const std::function<bool(const genlist_player&)>& on_player);
