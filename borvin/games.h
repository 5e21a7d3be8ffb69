// The host's game table, in the memory layout the plug-in reads in place:
// a dynamic array of TGameRec whose tag arrays are dynamic arrays of
// TTagSlot, strings and arrays with their 32-bit count just before the first
// element and a null pointer for "empty". Slots 0-6 always hold the seven
// roster tags (Event, Site, Date, Round, White, Black, Result); further tags
// follow from slot 7 in file order. A game number (what the user picks) is
// mapped to a game row (the index into the table) through `map`, which a
// sorted view reorders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/plugcommon.h"
#include "pgn.h"

struct gametable {
  TGameRec* games = nullptr;          // dynamic array; host object 102 points at this variable
  int32_t* map = nullptr;             // dynamic array game number -> game row; host object 60
  int32_t current = -1;               // current game number; host object 42
  std::vector<std::string> movetext;  // by game row, kept as read
  std::string newline = "\n";         // line break used when writing back
  bool changed = false;               // set by set_tag
};

// The roster tags in slot order.
extern const char* const roster_tags[ROSTER_SLOTS];

// Replaces the table's games by those of `file`, rows in file order and the
// identity view (game number = game row); the current game number is kept.
// A roster tag the game lacks is created with PGN's "unknown" value ("?",
// "????.??.??" for Date, "*" for Result).
void load_games(gametable& table, const pgn_file& file);

// Frees every game, string and the map; the table is then empty.
void clear_games(gametable& table);

// Number of games (rows) in the table.
int32_t game_count(const gametable& table);

// The games in row order, tags in slot order, for writing back.
pgn_file table_to_pgn(const gametable& table);

// Value of the first tag named `name` of row `row`; "" when the row or the
// tag does not exist.
std::string tag_value(const gametable& table, int32_t row, std::string_view name);

// Sets tag `name` of row `row` to `value`: the first slot with that name gets
// the new value, otherwise a slot is appended. "White" and "Black" therefore
// set the names in slots 4 and 5. Returns false (and changes nothing) for a
// row out of range or an empty or null name; a null value is empty.
bool set_tag(gametable& table, int32_t row, const char* name, const char* value);

// Reorders the view: game numbers run over the rows sorted by the value of
// tag `name` (tag names compared without regard to ASCII case, values byte
// by byte), rows with equal values in row order. An empty name restores the
// identity view.
void sort_view(gametable& table, std::string_view name);

// The game row of game number `number`, or -1 when it is out of range.
int32_t row_of_game(const gametable& table, int32_t number);

// Host strings: a copy of `bytes` with its count before the first character
// and a terminating zero; null for empty text. Free with free_host_string.
char* new_host_string(std::string_view bytes);
void free_host_string(char* text);
