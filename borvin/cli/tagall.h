// The `tag-all` command: runs the plug-in's item "Добавить теги для всех
// игроков" over the games of a PGN file, answers the search windows the
// batch opens by a policy or through the user on a terminal, shows the
// progress window while it runs, and writes the games.
#pragma once

#include <string>

#include "host/session.h"

// How the batch's search windows (ambiguous names) are answered.
enum class ambiguous_policy {
  ask,    // the user answers on the terminal; without one, as skip
  skip,   // Escape: "Пропустить"
  first,  // Enter on the first row: the best candidate
  stop,   // the row "Остановить": the batch ends at the first such window
};

struct tag_all_request {
  std::string pgn;     // the games
  std::string output;  // where they go; empty: back into `pgn`
  ambiguous_policy policy = ambiguous_policy::ask;
  bool timing = false;   // where the time went, on stderr
  bool at_date = false;  // the Elo and title at each game's date (atdate.h)
  std::string review;    // where the names left undecided are listed; empty: nowhere
  std::string answers;   // the answers file; empty: none
  bool force = false;    // replace a write-protected output file
};

// Reads the games, starts the plug-in, chooses the item and runs the batch
// to its end. On a terminal the progress window is drawn in place as it
// changes; otherwise a progress line goes to stderr at most once a second.
// Ctrl-C clicks the window's button "Прекратить" (a search window open at
// that moment is left with Escape first): the batch ends after the name in
// hand and the games tagged so far are written. Prints a summary on stdout
// and writes every game to the output as a complete new file renamed over
// the old one. Returns the exit status: 0, or 1 with the reason on stderr
// (an unreadable file, no such item, no progress window, a failed write).
// With `timing`, stderr gets where the time went, split at what the host
// sees: reading the games, starting the plug-in, the command up to its
// window (the player list loaded and the names collected), the steps in the
// window (searches and lookups, search windows, tag writes through host
// service 10014) and writing the games.
//
// With `answers`, a search window whose name the answers file answers gets
// that answer (the candidate with the identifier, found through the rows'
// links and, when needed, after "Расширенный поиск..."; "Пропустить";
// "Остановить"); other windows go by the policy. With `ask` on a terminal,
// each row or "Пропустить" the user chooses is appended to the file at once.
// With `review`, the names the batch skipped, stopped at or settled by
// `first` are written there after the batch, one row each with the
// candidates the window offered. A bad answers file, or both naming one
// file, is an error before the plug-in starts.
int run_tag_all_command(const session_options& options, const tag_all_request& request);
