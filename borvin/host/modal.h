// The plug-in's modal windows: host service 37 creates one and runs its
// message loop until the plug-in writes host object 14; service 38 is their
// default handling (painting included); service 39 is the host's part of
// every paint (background, frame, caption band). The host reads a window's
// rows back from its drawing record, for scripts and the terminal view.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "plugcommon.h"

// Host object 14 holds this while a window waits for its result: the
// plug-in never writes it (its results are row indices, 0, -1).
constexpr int32_t RESULT_NOT_WRITTEN = INT32_MIN;

// Service 37: creates the window (caption, width x height, owned by
// `parent`), gives it `proc`, shows it and dispatches messages until host
// object 14 is written; destroys the window and returns the value. Windows
// nest: each call has its own wait, and an inner window's result never ends
// an outer one. When no message can come any more (the input ran out) the
// window ends as cancelled with -1, reported on stderr. May throw (bad_alloc):
// the service wraps it.
INT run_modal_window(LPCWSTR caption, INT width, INT height, HWND parent, WNDPROC proc,
                     TPaintProc paint);

// Service 38: WM_PAINT runs the window's paint routine between BeginPaint
// and EndPaint; WM_CLOSE is ignored (only the result cell ends a window);
// the rest goes to DefWindowProcW.
LRESULT plugin_default_handling(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam);

// Service 39: fills the window white, draws its frame and its caption band
// (the band lies in the top inset, host value 20).
void paint_plugin_frame(HWND wnd, HDC dc);

// Draws `text` transparent in `colour` and in the host font of appearance
// value `font_value` (37 text, 39 caption), centred vertically in `box`,
// and horizontally too when `centre` (else from its left edge).
void draw_host_text(HDC dc, INT font_value, wstr_view text, COLORREF colour, const RECT& box,
                    bool centre);

// Fills `r` with a solid brush of `colour` (created and deleted here).
void fill_solid(HDC dc, const RECT& r, COLORREF colour);

// Called when a plug-in window's loop has ended, before the window is
// destroyed (it is still the innermost open window); null: none.
using window_end_hook = void (*)(HWND wnd);
void set_window_end_hook(window_end_hook hook);

// The innermost open plug-in window, or null.
HWND top_plugin_window();

// One row of a window as drawn: the texts drawn in one horizontal band, left
// to right; the first is the row's main text.
struct window_row {
  std::vector<wstr> texts;
  std::vector<LONG> text_left;  // where each text begins (window x)
  bool highlighted = false;     // its band was filled with the highlight colour (host value 18)
  RECT box = {0, 0, 0, 0};      // the union of its texts' boxes
};

// A host check box of the window (host service 40) as drawn, with its label:
// the main text of the row its box lies in, and "left" or "right" after it
// when that row holds two boxes.
struct window_box {
  HWND wnd = nullptr;
  RECT box = {0, 0, 0, 0};
  bool ticked = false;
  int row = -1;       // the row it lies in, -1 for none
  std::string label;  // UTF-8; "#N" (its index) for a box outside every row
};

// A window as the user sees it: its caption and the rows below the top
// inset, top to bottom, read from the window's drawing record.
struct window_view {
  wstr caption;
  std::vector<window_row> rows;
  int highlighted = -1;  // the first highlighted row, -1 for none
  // The first progress bar among its children: where it is, its range and
  // position (PBM_GETRANGE, PBM_GETPOS).
  bool has_progress = false;
  RECT progress_box = {0, 0, 0, 0};
  int progress_low = 0, progress_high = 0, progress_pos = 0;
  std::vector<wstr> buttons;      // the window texts of its "knop" children
  std::vector<window_box> boxes;  // its check boxes, in the order they were created
};
window_view read_window(HWND wnd);
// True when `wnd`'s window class is `cls`.
bool is_class(HWND wnd, wstr_view cls);
// True when `wnd` has a progress bar among its children (what read_window
// reports as has_progress, without reading the drawing).
bool has_progress_bar(HWND wnd);

// Prints the view: "window: CAPTION", then one line per row: its index, "*"
// for the highlighted row, its texts separated by " | "; then
// "progress: POS/HIGH", "button: CAPTION" and "box: [x] LABEL" (or "[ ]")
// lines for its children.
void print_window(std::ostream& out, const window_view& view);

// The check box of `view` that `name` names: its label as read_window gives
// it ("Страна: left"), or its index. -1 when none matches.
int find_window_box(const window_view& view, std::string_view name);
