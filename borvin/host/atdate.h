// Ratings at the game's date (tag-all|tag --at-date): the Elo and title of
// each side that ends the run with a FIDE identifier come from the rating
// history (plugins/history.dat, see history/README.md) as it stood in the
// game's month, not from players.dat.
//
// It is one pass of the host, in this module only; the plug-in knows nothing
// of it. While the plug-in runs, its writes of a side's Elo and Title tags
// are held back (host service 10014 ignores them) when the game's date falls
// where the history decides; afterwards the pass writes what the history
// gives, under the same tagging settings (player_info.dat) the plug-in
// obeys. Sides whose date the history cannot decide keep the plug-in's
// writes.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "plugcommon.h"

// A game's year and month; 0 when unknown.
struct game_date {
  int year = 0;
  int month = 0;
};

// The game's date: `date` (a PGN date, "YYYY.MM.DD" with "?" for what is not
// known) when it gives a year and a month, else `event_date` when that does;
// else the year of whichever gives one (Date first); else nothing.
game_date date_of_game(std::string_view date, std::string_view event_date);

// What the history makes of a date.
enum class date_case {
  from_history,  // in force: the latest month held not after the game's month
  before_first,  // before the first month held (or a year before its year): nothing
  after_last,    // after the last month held: as the plug-in tagged it
  year_only,     // a year, no month, not before the first: as the plug-in tagged it
  no_date,       // as the plug-in tagged it
};

// The case of `date` against the ascending months held (month numbers of
// historyfile.h); for from_history, `position` is the month's position.
date_case classify_date(const std::vector<int32_t>& months, game_date date, int& position);

// The tagging settings that decide whether the Elo and the title are written
// and replaced, as the plug-in reads them from HOME/player_info.dat: a
// missing file gives the plug-in's defaults, a short one false for the
// bytes missing.
struct rating_settings {
  bool save_title = false;
  bool save_elo = true;
  bool overwrite_title = false;
  bool overwrite_elo = false;
};
rating_settings read_rating_settings(const std::string& home);

// Loads HOME/plugins/history.dat and the settings, and from now on holds
// back the plug-in's Elo and Title writes for the sides the history will
// decide. False with `message` when the history cannot be read or holds no
// month (then nothing is held back).
bool begin_at_date(const std::string& home, std::string& message);

// Called for each tag the pass writes (game row, tag name).
using at_date_note = void (*)(INT row, const char* tag);

// The pass over the sides of rows [first, end) named by `sides` (1 White, 2
// Black, 3 both): each side with a FIDE identifier (its FIDE tag, else its
// FideId tag) gets the Elo and title of its date as the settings allow;
// an existing tag is never removed nor emptied. Ends the holding back.
void finish_at_date(int32_t first, int32_t end, unsigned sides, at_date_note note);

// The summary of the pass: the months held and used, and the sides counted
// by case.
void print_at_date_summary(std::ostream& out);

// Ends the holding back (also when finish_at_date never ran) and frees the
// history.
void end_at_date();
