// The `tag`, `page` and `download` commands: run one of the plug-in's items
// for a side of a game of a PGN file (its tags, its page on the games site,
// the download of its games) and answer the plug-in's windows; `tag` then
// writes the games.
#pragma once

#include <string>

#include "host/session.h"

enum class tag_side { white, black, both };

// Which of the plug-in's items for the side is chosen.
enum class player_item {
  tags,      // "Добавить теги для " + name (or "... обоих игроков")
  page,      // name + " на " + the site's name
  download,  // "Скачать все партии " + name
};

// How the plug-in's windows (the player search) are answered.
enum class window_policy {
  terminal,  // the user answers on the terminal; without one, as skip
  choose,    // Down `choose_row` times, then Enter
  skip,      // Escape
};

struct tag_request {
  std::string pgn;  // the games
  int game = 0;     // the current game's number
  tag_side side = tag_side::white;
  std::string output;  // where the games go; empty: back into `pgn`
  window_policy policy = window_policy::terminal;
  int choose_row = 0;
  bool open_pages = false;  // pages the plug-in opens also go to the browser
  player_item item = player_item::tags;
  std::string save_as;   // download: the file the save dialog is answered with
  bool at_date = false;  // tags: the Elo and title at the game's date (atdate.h)
  std::string answers;   // tags: the answers file; empty: none
  bool force = false;    // replace a write-protected output file
};

// Reads the games, starts the plug-in, releases the right button over game
// `game`, chooses the request's item for its side and answers every window
// it opens (see window_policy). Message windows go where `options.messages`
// says.
// * tags: the submenu item "Добавить теги для " + White's or Black's name,
//   or "Добавить теги для обоих игроков"; then writes all games to the
//   output (a complete new file renamed over the old one).
// * page: succeeds when the plug-in opened a page (printed as "open:
//   ADDRESS" with the message windows).
// * download: waits for the fetch, answers the plug-in's save dialog with
//   request.save_as (empty: the name the dialog suggests), and succeeds when
//   the plug-in asked for the file and showed no failure.
// With `answers` (tags only), a search window for a name the file answers
// gets that answer, which wins over the policy (stop acts as skip: the
// window has no "Остановить"); on a terminal, the rows and "Пропустить" the
// user chooses are appended to the file at once.
// Returns the exit status: 0, or 1 with the reason on stderr (no such game,
// no such item, a file that cannot be read or written, a bad answers file, a
// failed fetch).
int run_tag_command(const session_options& options, const tag_request& request);
