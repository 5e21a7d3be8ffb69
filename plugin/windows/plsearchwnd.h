// The player search window: a small modal window, created and run by the
// host (service 37), in which the user picks one of the candidates of a name
// search or a command row. It draws its rows itself, sizes itself to them
// and centres itself on the point in host objects 96/97.
//
// Rows, top to bottom, and the index choosing them returns (n candidates):
// the candidates 0..n-1, each with a link to the player's page on the games
// site; "Расширенный поиск..." n (when shown); "Пропустить" n+e (e = 1 when
// the extended row is shown); "Остановить" n+e+1 (when shown). Escape gives
// -1. Enter, or a press and release of the left button on one and the same
// row, chooses the highlighted row.
#pragma once

#include <cstdint>
#include <vector>

#include "host/plugcommon.h"

// One candidate row: its text and the FIDE identifier its link opens.
struct fidenam {
  wstr text;
  int32_t fide_id = 0;
};

// The candidate rows, in display order; the caller fills them before
// show_search_window and they stay until the next fill.
extern std::vector<fidenam> search_list;

// Runs the window modally with `caption` over `parent` and returns the index
// chosen (see above). Nothing thrown leaves its window procedure.
INT show_search_window(HWND parent, const wstr& caption, bool extended_row, bool stop_row);
