// The online games site: a player's page and the download of all of his
// games, for the current game's White or Black player. The player is found by
// the FIDE identifier the game holds or else by name (resolve_player); a name
// that begins with "anonymous" in any letter case is refused with a message.
#pragma once

#include <cstdint>
#include <string>

#include "host/gametable.h"
#include "host/plugcommon.h"
#include "public/siteinfo.h"

// The page command: opens the side's player page through the shell. A side
// not resolved (no candidate, search window skipped) opens nothing; a failure
// to open the page is not reported.
void open_player_page(player_side side);

// The download command: proposes the side's name + ".pgn" as the file name
// of the next save and asks the host (service 79) to fetch the player's games
// for the plug-in's download receiver.
void download_player_games(player_side side);

// The download receiver: lets the user choose a PGN file (the save dialog,
// starting in the host folder with the proposed name) and writes `data` into
// it byte for byte up to its first NUL; null is empty data. A cancelled dialog
// does nothing; a file that cannot be created or written is reported
// ("Партии не сохранены").
void save_downloaded_games(const char* data);
