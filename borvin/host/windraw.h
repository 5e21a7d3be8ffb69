// borvin-host.exe's record of what the plug-in draws into its windows, so
// that scripts read a window's rows on Windows as on Linux (where winapi
// keeps the record). The plug-in's imports of TextOutW and FillRect are
// pointed at wrappers that draw through the real functions and note, per
// window, the text and its box or the filled rectangle and its colour.
// Windows builds only.
#pragma once

#include <vector>

#include "plugcommon.h"

enum class drawn_kind { text, fill };

// One drawing in window coordinates.
struct drawn_item {
  drawn_kind kind = drawn_kind::text;
  RECT box = {0, 0, 0, 0};  // text: (x, y, x + cx, y + cy); fill: the rectangle
  COLORREF colour = 0;      // text colour or brush colour
  wstr text;                // text only
};

// Points `module`'s imports of TextOutW and FillRect at the recording
// wrappers. False when the module imports neither.
bool record_module_drawing(HMODULE module);

// A paint of `wnd` begins: what it drew before is forgotten.
void start_window_drawing(HWND wnd);

// What was drawn into `wnd` since its last paint began, in drawing order. A
// fill drops the earlier items that lie wholly inside it; an item drawn
// again exactly as before replaces the earlier one.
std::vector<drawn_item> window_drawing(HWND wnd);
