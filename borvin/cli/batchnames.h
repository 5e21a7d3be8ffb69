// The host's own list of the names the plug-in's batch goes through: the
// distinct White and Black values of the game table in the order the batch
// takes them (byte order, names beginning with "Anonymous" left out), so
// that the batch window's progress position tells which name a search window
// is for. Each name keeps the places that carry no FIDE identifier: the
// sides an answer for it tags.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pgn/games.h"

// One side of one game.
struct batch_place {
  int32_t row = 0;
  uint8_t side = 0;  // 0 White, 1 Black
};

struct batch_name {
  std::string_view name;    // the table's bytes (Windows-1251); valid while the table is
  batch_place first;        // where the batch meets it first
  uint32_t open_begin = 0;  // its places without an identifier: open_places[open_begin,
  uint32_t open_end = 0;    // open_end), in game row order, White before Black
};

struct batch_names {
  std::vector<batch_name> names;  // in the batch's order
  std::vector<batch_place> open_places;
};

// Collects the names of `table` as the batch does before it starts: each
// row's White then Black value, a value beginning with exactly "Anonymous"
// left out, sorted byte by byte (unsigned), equal values one entry. A place
// has an identifier when one of its side's "WhiteFIDE"/"BlackFIDE" tags holds
// digits other than all zeros.
void collect_batch_names(const gametable& table, batch_names& out);

// True when the name, in lower case, begins with "anonymous": the batch
// skips such a name without a search.
bool is_anonymous_name(std::string_view name);

// The places of `name` without an identifier as "ROW" + "W"/"B" words
// separated by blanks, e.g. "3W 17B" (the game's number in file order).
std::string open_sides_text(const batch_names& names, const batch_name& name);

// The name as the file holds it at its first place, in UTF-8: a
// Windows-1251 file's bytes decoded; a UTF-8 file's value read from the file
// `path` the table was read from (the plug-in's bytes lose what Windows-1251
// lacks). Falls back to the table's bytes decoded when the file cannot be
// read there.
std::string name_as_in_file(const gametable& table, const std::string& path,
                            const batch_name& name);
