// The rating history: per FIDE identifier and month, the standard rating and
// the title a player had in that month's list. Kept in plugins/history.dat
// beside players.dat, in the format described in history/README.md.
//
// Two forms: `rating_history`, every month's players in full, which `fidelist
// history add` edits and encodes; and `history_view`, the file's bytes with
// an index by identifier, which lookups read without expanding it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Months are numbered year * 12 + (month - 1), so they compare and subtract.
int32_t month_number(int year, int month);
// "YYYY-MM".
std::string month_text(int32_t month);
// The month of "YYYY-MM" (month 01..12, year 1900..2999), or -1.
int32_t parse_month_text(std::string_view text);

// One player in one month's list. `title` is a code of playercodes.h
// (NO_TITLE for none); `elo` 0 is no rating.
struct history_entry {
  int32_t fide_id = 0;
  uint16_t elo = 0;
  uint8_t title = 0;
};

// One month's list: its players in ascending identifier order, each once.
struct month_list {
  int32_t month = 0;
  std::vector<history_entry> players;
};

// Every month held, ascending, each once.
struct rating_history {
  std::vector<month_list> months;
};

// Puts `list` into `history` in month order; a month already held is
// replaced. Returns true when it replaced one.
bool put_month(rating_history& history, month_list list);

// The file's bytes for `history`.
std::string encode_history(const rating_history& history);

// What the history says of one player in one month.
struct history_state {
  bool listed = false;  // the player is in that month's list
  uint16_t elo = 0;     // 0: no rating
  uint8_t title = 0;    // NO_TITLE: none
};

// The file read for lookups: the bytes, the months held with their player
// counts, and each player's identifier and record offset.
struct history_view {
  std::string bytes;
  std::vector<int32_t> months;          // ascending
  std::vector<uint32_t> month_players;  // players listed, by month position
  std::vector<int32_t> ids;             // ascending
  std::vector<uint32_t> offsets;        // of each player's changes in `bytes`
};

// Takes `bytes` (a whole history.dat) into `view` after checking all of it:
// header, version, every record and the counts. False with `error` saying
// what is wrong (and `view` empty) for anything else; empty bytes are an
// empty history.
bool open_history(std::string bytes, history_view& view, std::string& error);

// Position in view.months of the latest month not after `month`; -1 when
// every month held is after it.
int month_position_at(const history_view& view, int32_t month);

// The player's state in the month at `position` (a valid month position).
history_state player_at(const history_view& view, int32_t fide_id, int position);

// The player's state in every month held, in month order; empty when no
// month lists the player.
std::vector<history_state> player_series(const history_view& view, int32_t fide_id);

// The editable form of a view (every month's players in full).
rating_history expand_history(const history_view& view);
