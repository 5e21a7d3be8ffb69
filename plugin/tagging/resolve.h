// Player resolution: which player of `fideitems` a game side's name means.
// The exact name search decides by itself when its result is clear-cut;
// otherwise the user picks in the search window, which also offers one
// extended (error-tolerant) search. The caller loads the player list first.
#pragma once

#include <optional>
#include <string>

#include "playerlist/namesearch.h"
#include "tagging/player_struct.h"

// The chosen candidate for the side's name, or none: no candidate (the user
// is told so), Escape, "Пропустить" or a row that is no candidate (silently).
// May open one or two modal search windows; leaves search_limit at 10.
std::optional<tsearchres> resolve_player(const tplay_info& info);

// The side as the search window's caption names it: the name, then
// " (" federation code ")", ",  " title and ",  " Elo " ELO", each only when
// the game gives it. Single-byte text.
std::string describe_player(const tplay_info& info);

// True when the first candidate of searchres needs no choice: it is the only
// one, or it scores 1 and the next one more than 1. False for no candidate.
bool clear_winner();

// Fills search_list with one row per entry of searchres, in order: the
// candidate's line (candidate_line) in UTF-16 and its FIDE identifier.
void fill_search_list();
