// The player database: the in-memory list `fideitems`, sorted by rating,
// and its file players.dat (count, then one record per player; big-endian
// integers, strings as length byte + bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/plugcommon.h"
#include "playerlist/playername.h"

// One player of the FIDE rating list. The name reads like a const
// std::string (playername.h); the record is 20 bytes (16 in a 32-bit build).
struct fideitem {
  player_name name;         // as in the rating list: "Surname, Forenames"
  int32_t fide_id = 0;      // 0 never identifies a player
  uint16_t elo = 0;         // 0 = no rating
  uint8_t sex = 2;          // 0 male, 1 female, 2 not given
  uint8_t title = 6;        // 0 GM, 1 IM, 2 FM, 3 WGM, 4 WIM, 5 WFM, 6 none
  uint8_t federation = 0;   // row of fidecodes, 0 = none
  uint16_t birth_year = 0;  // stored and loaded, not used otherwise
};
static_assert(sizeof(fideitem) == 12 + sizeof(void*));

// load_players and save_players read and write players.dat in blocks of
// this size.
constexpr size_t PLAYERS_FILE_BLOCK = size_t{1} << 18;

// The player list, highest rating first; empty until loaded or imported. The
// names of a loaded or imported list lie in one store beside it; a record
// copied out of the list owns its name, one moved out still points there.
extern std::vector<fideitem> fideitems;

// Makes `list` the new fideitems and `names` the store its names were taken
// from; the former list's records are destroyed and its store released. The
// memory of the former records stays with `list`, which is left empty, for a
// caller that reuses it (see read_rating_list). The name index is dropped.
void replace_players(std::vector<fideitem>&& list, name_store&& names);
// Hands over the store that the names of a loaded or imported fideitems lie
// in, for whoever moves the records out of fideitems to keep them aside: the
// names stay valid as long as the store. The two go back together through
// replace_players.
name_store take_player_names();

// Memory that fideitems takes: its records, the store of its names and
// names that own their bytes.
size_t players_memory();

// Replaces the whole of fideitems with the records of the file at `path` (a
// Windows path). The file is opened for reading only, so a write-protected
// file loads like any other; a missing or unreadable one gives an empty list.
// A damaged file never yields more records than it can hold: a negative count
// gives an empty list, and the list keeps only the records that lie wholly
// inside the file, in order (a file cut short loses its incomplete tail).
void load_players(const wstr& path);
// The same for an 8-bit path in the ANSI code page.
void load_players(const std::string& path);

// The number of players the file at `path` holds by its count, bounded by
// the records it has room for; 0 for a missing, unreadable or damaged file.
// Reads the count alone, not the records.
size_t stored_player_count(const wstr& path);

// Writes all of fideitems to `path`. The file is replaced only by a complete
// new one: the records go to a temporary file beside it that no other run
// uses (see filereplace.h), flushed to the disk and renamed over it, so of
// two runs saving at once the last rename wins with a whole list. False when
// that could not be done; the former file is then left as it was.
bool save_players(const wstr& path);
// The same for an 8-bit path in the ANSI code page.
bool save_players(const std::string& path);

// True when a record with this identifier exists; `item` then receives a copy
// of the first one in list order, and is left untouched otherwise.
bool find_by_fide_id(int32_t fide_id, fideitem& item);
// As find_by_fide_id; `index` also receives the record's 0-based position.
bool find_by_fide_id_at(int32_t fide_id, fideitem& item, int32_t& index);

// The host folder followed by "plugins\players.dat". UTF-16, so that a host
// folder with letters outside the ANSI code page names the file as it is.
wstr players_path();

// Loads players.dat when fideitems is empty; a list that holds records (also
// one just imported) is used as it is.
void ensure_players_loaded();
