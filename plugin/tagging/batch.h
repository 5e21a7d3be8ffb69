// The batch over every game: "Добавить теги для всех игроков".
//
// The White and Black names of all games are gathered into `plnames`, one
// entry per distinct name with every place (game row and side) where it
// occurs. The progress window (plstatwnd) then settles one name per timer
// tick with process_plname: places that carry a FIDE identifier are
// completed from the player list, and all places without one receive the
// one player that the name resolves to, picked automatically when the name
// search is clear-cut and by the user in the search window otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/gametable.h"
#include "tagging/player_struct.h"
#include "windows/plstatwnd.h"

// One place where a name occurs, with what that side said about its player
// when the list was built. `info.name` stays empty: the name is the entry's.
struct tplnitem {
  int32_t row = 0;  // game row
  player_side side = SIDE_WHITE;
  tplay_info info;
};

// One distinct name and its places, in collection order (ascending game row,
// White before Black within a game).
struct tplname {
  std::string name;  // exactly as in the game
  std::vector<tplnitem> places;
  // Places allocated as the batch counts them: 10 at first, 10 more
  // whenever all are in use (the vector itself grows geometrically).
  int32_t capacity = 0;
  // Places in use.
  int32_t count() const { return static_cast<int32_t>(places.size()); }
};

// The names of the last collection, sorted ascending by their bytes taken as
// unsigned values (a prefix first); names that differ in letter case only
// are different entries.
extern std::vector<tplname> plnames;
// Index of the next entry of plnames to process; the progress window resets
// and advances it.
extern int32_t plnames_pos;

// The command: loads the player list when it is empty (whatever the outcome),
// collects the names and runs the progress window over the host main window;
// returns when the batch has ended. Shows nothing afterwards. Does nothing
// while a batch is running.
void tag_all_games();

// Rebuilds plnames from every game of the game table. Names that begin with
// "Anonymous" exactly (case-sensitive) are not collected; the empty name is.
// Each place's info is read from its side now (a snapshot for the whole run).
void collect_plnames();

// Settles the entry at plnames_pos, which must be a valid index: completes
// the places that carry an identifier found in the list, then gives the
// places without one the player the name resolves to. May open one or two
// modal search windows (with the "Остановить" row). Leaves search_limit at 10.
step_code process_plname();

// Puts the players at `positions` (of fideitems; found through identifiers,
// in the order found) among the good candidates of searchres: a candidate
// already there that scores above 2 gets score 2 and moves forward past
// worse ones; a new one is inserted with score 2 behind the last candidate
// that scores 2 or less.
void merge_found_positions(const std::vector<int32_t>& positions);
