// The host's game table, read in place: the current game's row and the tags
// of a row. Every call fetches the host objects anew and keeps no reference
// into host memory; strings are returned as copies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/plugcommon.h"

// A side of a game, with the values the tag code and the host use: 0 White,
// 1 Black.
enum player_side : int32_t { SIDE_WHITE = 0, SIDE_BLACK = 1 };

// Row of the current game in the game table (the current game number mapped
// through host object 60), or none when the current game number is negative
// or not below the number of games (or when the host's map does not name a
// row of the table).
std::optional<int32_t> current_game_row();

// Number of games in the game table.
int32_t game_count();

// The tag array of a game row (a host dynamic array, see dyn_length); the row
// must be valid. Slots 0-6 are the roster tags.
const TTagSlot* game_tags(int32_t row);

// Copy of the side's name in a game row: the value of tag slot 4 (White) or
// 5 (Black); empty when the row has no such slot.
std::string game_player_name(int32_t row, player_side side);
