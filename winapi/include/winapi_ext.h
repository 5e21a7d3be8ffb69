// winapi's own inspection and control interface. Only the host and the tests
// include it; the plug-in never does (it sees nothing but the Windows API).
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <functional>
#include <string>
#include <vector>

// The folder the host runs from (a host file-system path). GetModuleFileNameW
// with a null module then reports "<folder as Windows path>\borvin-host.exe".
WINAPI_EXPORT void winapi_set_host_folder(const std::string& folder);

// Path mapping used by every file function: "Z:\a\b" and "\a\b" name /a/b;
// a path without a drive or leading backslash is relative to the working
// directory. Forward slashes are accepted too.
WINAPI_EXPORT std::string winapi_to_host_path(const std::string& windows_path);
WINAPI_EXPORT std::string winapi_to_windows_path(const std::string& host_path);

// Answers the open and save file dialogs: the handler gets the dialog's
// parameter block and fills lpstrFile as the user would; it returns FALSE
// for a cancelled dialog. Without a handler every dialog is cancelled.
using winapi_file_dialog_handler = std::function<BOOL(bool save, OPENFILENAMEW* ofn)>;
WINAPI_EXPORT void winapi_set_file_dialog_handler(winapi_file_dialog_handler handler);

// For a file-dialog handler: writes windows_path (UTF-16, with its
// terminator) into ofn->lpstrFile and returns TRUE. When it does not fit in
// nMaxFile units it stores the required size in lpstrFile[0], makes the
// dialog fail with FNERR_BUFFERTOOSMALL, and returns FALSE.
WINAPI_EXPORT BOOL winapi_fill_file_name(OPENFILENAMEW* ofn, const std::u16string& windows_path);

// Answers MessageBoxW as the user would: the handler gets the owner, the
// text, the caption and the type (MB_* flags) and returns the button pressed
// (IDYES, IDNO, ...). Without a handler a box is answered with its default
// button (the first unless MB_DEFBUTTON2 or 3 says otherwise), as Enter does.
using winapi_message_box_handler = std::function<int(HWND owner, const std::u16string& text,
                                                     const std::u16string& caption, UINT type)>;
WINAPI_EXPORT void winapi_set_message_box_handler(winapi_message_box_handler handler);

// ---- the clock and timers ---------------------------------------------------
// Timers run on a virtual clock (GetTickCount, message times) that starts at
// 0 and never moves by itself: a program's work costs no time on it. The
// host moves it, e.g. from the idle handler when nobody acts (to the next
// timer) or for a script's `tick N`. GetMessageW and PeekMessageW give a
// WM_TIMER, after posted messages and WM_PAINT, for each timer whose time has
// come: one however many intervals passed, the next an interval after it was
// taken.

// The clock now, in milliseconds.
WINAPI_EXPORT DWORD winapi_clock();
// Moves the clock on by `ms` milliseconds.
WINAPI_EXPORT void winapi_advance_clock(DWORD ms);
// Whether any timer is set; `ms` (may be null) gets the milliseconds until
// the first one comes due, 0 when one is due now.
WINAPI_EXPORT bool winapi_time_to_next_timer(DWORD* ms);
// The interval SetTimer was asked for (before raising it to the minimum) for
// window `wnd`'s timer `id`; false when there is no such timer.
WINAPI_EXPORT bool winapi_timer_requested_interval(HWND wnd, UINT_PTR id, UINT* ms);

// The performance counter runs on real time unless a step is set: then it
// stands still and each QueryPerformanceCounter moves it on by `step_us`
// microseconds, so that a program's time measurements are reproducible
// (e.g. a step of a second makes every measured stretch "long"). 0 goes
// back to real time. The environment variable WINAPI_COUNTER_STEP_US sets
// the step a program starts with, for tests that run whole programs.
WINAPI_EXPORT void winapi_set_counter_step(LONGLONG step_us);

// Called by GetMessageW when no message is waiting and none can be generated.
// The handler may post messages (e.g. input read from a terminal) and returns
// true to have GetMessageW look again, false when nothing will ever arrive.
// Without a handler, or when it returns false, GetMessageW does not block: it
// returns FALSE with a WM_QUIT message whose wParam is 0 (see README.md).
using winapi_idle_handler = std::function<bool()>;
WINAPI_EXPORT void winapi_set_idle_handler(winapi_idle_handler handler);

// The last file operation that failed to write, create, flush, close or
// rename a file, as "HOST_PATH: the system's reason" ("No space left on
// device"); "" when none failed since the last call, which empties it. A
// host adds it to a failure the plug-in reports in its own words.
WINAPI_EXPORT std::string winapi_take_write_failure();

// The dynamic loader's message for the last LoadLibraryW that failed ("" when
// none failed yet), for error reports that name the cause.
WINAPI_EXPORT std::string winapi_last_load_error();

// UTF-16 <-> UTF-8, for printing and reading texts on the host's terminal
// and for host paths: bytes that are not valid UTF-8 survive the round trip
// (as lone surrogates U+DC80..U+DCFF in UTF-16).
WINAPI_EXPORT std::string winapi_utf16_to_utf8(const std::u16string& text);
WINAPI_EXPORT std::u16string winapi_utf8_to_utf16(const std::string& text);

// ---- screen, cursor, shell ----------------------------------------------------

// The screen and its work area (the screen less the task bar), both in screen
// coordinates. Default: 1024x768 with a work area of 1024x728. The cursor is
// moved onto the new screen when it lies outside.
WINAPI_EXPORT void winapi_set_screen(const RECT& screen, const RECT& work_area);

// The cursor last set with SetCursor (null before the first call).
WINAPI_EXPORT HCURSOR winapi_current_cursor();

// Answers ShellExecuteA: gets the owner window, the operation ("open" when the
// caller passed null) and the file in code page 1251 converted to UTF-8; its
// result is ShellExecuteA's (above 32 for success). Without a handler every
// request fails with SE_ERR_NOASSOC.
using winapi_shell_handler =
    std::function<INT_PTR(HWND owner, const std::string& operation, const std::string& file)>;
WINAPI_EXPORT void winapi_set_shell_handler(winapi_shell_handler handler);
// The show command (SW_...) of the last ShellExecuteA, -1 before the first.
WINAPI_EXPORT INT winapi_last_shell_show_command();

// ---- drawing record -------------------------------------------------------------
// Every window keeps what was drawn into it, in drawing order, in window
// coordinates. BeginPaint starts the record afresh; so does the first drawing
// through any device context after the window was invalidated. A FillRect
// paints over, and so drops, every earlier item that lies wholly inside its
// rectangle; an item drawn again exactly as before replaces the earlier one.

enum class winapi_drawn_kind { text, fill, line };

struct winapi_drawn {
  winapi_drawn_kind kind = winapi_drawn_kind::text;
  // text: the text's box (x, y, x + cx, y + cy) as GetTextExtentPoint32W
  // measures it; fill: the rectangle, its right and bottom edges not filled;
  // line: from (left, top) to (right, bottom), the end point not drawn.
  RECT box = {0, 0, 0, 0};
  COLORREF colour = 0;      // text colour, brush colour or pen colour
  std::u16string text;      // text only
  LOGFONTA font = {};       // text only: the font selected when it was drawn
  COLORREF background = 0;  // text only: the background colour when `opaque`
  bool opaque = false;      // text only: drawn in background mode OPAQUE
  int pen_width = 0;        // line only
};

// While paused, drawing adds nothing to any window's record and takes
// nothing from it: each record stays as it was. For a host that has a window
// repaint for its own ends (pointing at a link to read where it leads) and
// reads nothing from that drawing. Default: not paused.
WINAPI_EXPORT void winapi_pause_drawing_record(bool paused);

// Whether drawing is paused (winapi_pause_drawing_record): a painter that
// only draws may leave its drawing out then, since none of it is kept.
WINAPI_EXPORT bool winapi_drawing_record_paused();

// The drawing record of `wnd` (empty for an unknown window).
WINAPI_EXPORT std::vector<winapi_drawn> winapi_window_drawing(HWND wnd);

// The same record, without a copy: valid until the next drawing, paint or
// window change.
WINAPI_EXPORT const std::vector<winapi_drawn>& winapi_window_drawing_view(HWND wnd);

// Whether `wnd` is waiting for a WM_PAINT (it was invalidated and has not been
// painted since).
WINAPI_EXPORT bool winapi_needs_paint(HWND wnd);

// GDI objects and device contexts alive now; stock objects are not counted.
struct winapi_gdi_count {
  int fonts = 0;
  int pens = 0;
  int brushes = 0;
  int dcs = 0;      // from GetDC or BeginPaint and not yet released or ended
  int regions = 0;  // a window's region counts until the window is destroyed
  bool operator==(const winapi_gdi_count&) const = default;
};
WINAPI_EXPORT winapi_gdi_count winapi_gdi_live();

// The region a window owns (SetWindowRgn): its bounding box and the ellipse
// that rounds its corners; false when the window has none.
WINAPI_EXPORT bool winapi_window_region(HWND wnd, RECT* box, SIZE* corner);

// The logical font behind `font` (a font from CreateFontIndirectA or a stock
// font); false for anything else.
WINAPI_EXPORT bool winapi_font_of(HFONT font, LOGFONTA* out);
