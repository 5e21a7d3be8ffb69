// The terminal view of the plug-in's windows: the open window is drawn on
// the terminal from what it drew (caption, rows, the highlighted row, the
// link column), and the arrow keys, Enter and Escape the user presses reach
// it as WM_KEYDOWN. Plain escape sequences and termios; the terminal is put
// back as it was on every way out, signals included.
#pragma once

#include <vector>

#include "plugcommon.h"

// Whether standard input and output are both terminals.
bool terminal_available();

// Idle handler for winapi while a plug-in window is open: draws the
// innermost window below what the terminal shows (redrawing it in place
// while the same window stays open), reads one key and posts it to the
// window. Up/Down (also k/j), Enter, Escape (also q). False, so that the
// window ends as cancelled, when no window is open or input has ended.
bool terminal_answer_window();

// Forgets the drawn window, so that the next one is drawn below what follows.
void terminal_view_done();

// Draws `windows` one below the other (a progress bar and buttons among
// them as they are placed), over what the last call drew, so a window that
// changes is redrawn in place; `keys_help` adds the key line under the last.
void terminal_draw_windows(const std::vector<HWND>& windows, bool keys_help);

// Reads one key and posts it to `wnd` as WM_KEYDOWN. A Ctrl-C that
// interrupts the wait (with a SIGINT handler that returns) posts Escape.
// False when input has ended.
bool terminal_key_to(HWND wnd);
