// What one side of a game says about its player, read in place from the
// host's game table, and the two writers that put a list player's data into a
// game side, one host service 10014 call per tag, as the tagging settings
// allow. Every tagging command reads and writes games through here.
//
// Tags of a side: <Side>FIDE, <Side>Title, <Side>Elo, <Side>Sex,
// <Side>Country, and <Side> itself for the name, where <Side> is "White" or
// "Black" (exact and case-sensitive).
#pragma once

#include <cstdint>
#include <string>

#include "host/gametable.h"
#include "playerlist/fidelist.h"
#include "playerlist/playercodes.h"

// One side of one game, with the codes of `fideitem`.
struct tplay_info {
  std::string name;     // the side's name as the game gives it (a copy)
  int32_t fide_id = 0;  // FIDE identifier; 0 = none
  uint16_t elo = 0;     // 0 = none
  uint8_t sex = SEX_NOT_GIVEN;
  uint8_t title = NO_TITLE;
  uint8_t federation = 0;  // row of fidecodes; 0 = none
  // The FIDE tag holds only digits but a number above 2147483647: an
  // identifier that no list player can have. fide_id is then 0.
  bool fide_id_too_large = false;
  // The identifier comes from the FideId tag that other programs write
  // (<Side>FideId), the side having no FIDE tag with a non-zero identifier:
  // a writer that completes the side also writes the FIDE tag.
  bool fide_tag_missing = false;
};

// True when the game names its player by a FIDE identifier (one it holds, or
// one too large for the list); the commands then look the player up by it and
// never search the name.
bool has_fide_id(const tplay_info& info);

// Reads a side of a game row. A row outside the game table gives the empty
// record (empty name, every field none). Later recognised tags override
// earlier ones; values that are not recognised leave the field as it was.
// The side's identifier is its FIDE tag's; when no FIDE tag gives a
// non-zero identifier, its FideId tag's (read the same way), with
// fide_tag_missing set. Reads host memory only (host object 102).
tplay_info read_player_info(int32_t row, player_side side);

// As read_player_info, but leaves `name` empty: for callers that keep the
// name once for many sides and must not copy it for each.
tplay_info read_player_tags(int32_t row, player_side side);

// Set by the writers below for the tags each one wrote; they describe only
// the most recent write. Renaming sets none of them.
extern bool added_fide_id;
extern bool added_title;
extern bool added_elo;
extern bool added_sex;
extern bool added_country;

// Writes the entry's title, Elo, sex and federation into the side of `row`,
// each when its save setting is on, the entry has a value and the game's
// (`info`, read from that row before) is missing or, with the overwrite
// setting on, different; then renames the side to the entry's name when
// rename_to_fide is on and the names differ. Clears and sets added_title,
// added_elo, added_sex and added_country. The row must be in the game table.
void write_player_tags(int32_t row, player_side side, const fideitem& entry,
                       const tplay_info& info);

// For a side that names its player by identifier, found in the list as
// `entry`: writes the FIDE tag with that identifier when the identifier came
// from the FideId tag (fide_tag_missing; always, save_fide_id being on) and
// sets added_fide_id accordingly, then write_player_tags.
void write_identified_tags(int32_t row, player_side side, const fideitem& entry,
                           const tplay_info& info);

// Writes the FIDE tag of fideitems[index] (always, save_fide_id being on),
// sets added_fide_id accordingly, then write_player_tags with that player.
// For a side without a FIDE identifier; `index` must be a list position.
void write_fide_and_tags(const tplay_info& info, int32_t index, int32_t row, player_side side);
