// A small plug-in window for the host's tests, run through host services
// 37, 38 and 39 like a real plug-in window: rows of text, one highlighted,
// chosen with Up/Down/Enter/Escape or by pressing and releasing the left
// button on a row; every row but the last carries a link "page" that opens
// "https://example.org/page?row=K". It lays itself out on WM_SHOWWINDOW and
// repaints itself through GetDC after each change.
#pragma once

#include <vector>

#include "host/plugcommon.h"

// Takes the services the window needs from the host's resolver.
void pick_bind(THostResolver resolver);

// Opens the window modally; returns what host service 37 returns: the
// chosen row, or -1 for Escape.
INT pick_show(HWND parent, const wstr& caption, const std::vector<wstr>& rows);

// Choosing this row first opens a nested window ("Inner", rows "x", "y") and
// keeps its result in pick_inner_result; -1: no row does.
extern int pick_nested_row;
extern INT pick_inner_result;
