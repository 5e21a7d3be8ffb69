// The host's game table, in the memory layout the plug-in reads in place:
// a dynamic array of TGameRec whose tag arrays are dynamic arrays of
// TTagSlot, strings and arrays with their 32-bit count just before the first
// element and a null pointer for "empty". Slots 0-6 always hold the seven
// roster tags (Event, Site, Date, Round, White, Black, Result); further tags
// follow from slot 7 in file order. A game number (what the user picks) is
// mapped to a game row (the index into the table) through `map`, which a
// sorted view reorders.
//
// The table keeps only the tags. Where each game stands in its file is kept
// beside it, so the file can be written back with the movetext copied from
// the file and only the changed tags rewritten (see gamefile.h).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pgn/pgn.h"
#include "pgn/strings.h"
#include "pgn/textcode.h"
#include "plugcommon.h"

// While a table is loaded: the rows' tag arrays, and the strings already
// made, so that equal names and values share one host string.
struct game_loading {
  std::vector<TTagSlot*> pending;
  std::vector<char**> non_ascii;        // slots whose values hold bytes >= 0x80
  std::vector<int32_t> slots;           // of the game being added
  string_sharer sharer;                 // the names and values made so far
  char* roster[2 * ROSTER_SLOTS] = {};  // roster names and their unknown values
};

struct gametable {
  TGameRec* games = nullptr;  // dynamic array; host object 102 points at this variable
  int32_t* map = nullptr;     // dynamic array game number -> game row; host object 60
  int32_t current = -1;       // current game number; host object 42
  bool changed = false;       // set by set_tag

  // By row: byte offset of the game in its file, length of its tag section
  // (up to the end of its last tag line), and whether set_tag touched it.
  std::vector<uint64_t> offsets;
  std::vector<uint32_t> tag_lengths;
  std::vector<bool> touched;
  text_encoding encoding = text_encoding::cp1251;  // of the tag values in the file
  std::string newline = "\n";                      // the file's first line break

  host_heap heap;
  host_heap strings;  // the strings read from the file, apart from the tag arrays:
                      // those looked at while loading stay close together
  game_loading loading;
  std::vector<char*> added_names;  // names of tags set_tag appended
};

// The roster tags in slot order.
extern const char* const roster_tags[ROSTER_SLOTS];

// The value a roster slot holds when the game lacks the tag: "?",
// "????.??.??" for Date, "*" for Result.
extern const char* const unknown_values[ROSTER_SLOTS];

// The slot each of a game's `count` tags takes, in file order, into
// `slots`: a roster tag's first occurrence its roster slot, every other tag
// the next slot from 7 on, in file order.
void tag_slots(const pgn_tag* tags, size_t count, int32_t* slots);
void tag_slots(std::span<const pgn_tag_view> tags, int32_t* slots);

// Loading in three steps, so games can come straight from the reader:
// begin_loading empties the table; add_game appends a row with the game's
// tags (values in the file's bytes) in slot order, a roster tag the game
// lacks holding its unknown value; finish_loading converts the values to
// Windows-1251 when `encoding` is utf8 or cp1252, makes the game array and the
// identity view (game number = game row). The current game number is kept.
void begin_loading(gametable& table);
void add_game(gametable& table, const pgn_game_view& game);
void finish_loading(gametable& table, text_encoding encoding, const std::string& newline);

// The encoding of a text's tag values as the reader found them: UTF-8 when
// the text has a byte-order mark or its non-ASCII tag values are all UTF-8,
// else Windows-1252 or Windows-1251 as the values' words vote
// (single_byte_encoding).
text_encoding detected_encoding(const pgn_text_info& info);

// The three steps over the games of a text read in memory, in its detected
// encoding.
void load_games(gametable& table, const pgn_file& file);

// Frees every game, string and the map; the table is then empty.
void clear_games(gametable& table);

// Number of games (rows) in the table.
int32_t game_count(const gametable& table);

// A host string's bytes; empty for null.
inline std::string_view host_text(const char* text) {
  return text ? std::string_view(text, static_cast<size_t>(dyn_length(text))) : std::string_view();
}

// Value of the first tag named `name` of row `row`; "" when the row or the
// tag does not exist.
std::string tag_value(const gametable& table, int32_t row, std::string_view name);

// Sets tag `name` of row `row` to `value` (Windows-1251): the first slot with
// that name gets the new value, otherwise a slot is appended. "White" and
// "Black" therefore set the names in slots 4 and 5. Returns false (and
// changes nothing) for a row out of range, an empty or null name, or when
// memory runs out; a null value is empty. Throws nothing.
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
