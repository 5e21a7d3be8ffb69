// Procedures shared by winapi's modules; nothing here is exported.
#pragma once

#include <windows.h>

#include "winapi_ext.h"

#include <string>
#include <vector>

namespace winapi {

// ---- handles (handles.cpp) ---------------------------------------------------
// A fresh handle value, never reused, distinct across windows, menus and
// files, so a handle of one kind never passes for another or for a stale one.
uintptr_t new_handle_value();

// ---- text (codepage.cpp) -----------------------------------------------------
// Windows-1251 byte -> UTF-16 unit (every byte maps to one unit).
WCHAR cp1251_to_unit(unsigned char byte);
// UTF-16 unit -> Windows-1251 byte; false when the unit has no byte.
bool unit_to_cp1251(WCHAR unit, unsigned char* byte);
std::u16string cp1251_to_utf16(const std::string& text);
// UTF-16 <-> UTF-8 for host paths and texts: a byte that is not valid UTF-8
// (a file name in another encoding, "J\xfcrgen") is kept as a lone low
// surrogate U+DC80..U+DCFF and written back as that byte, so every host path
// survives the trip through a Windows path unchanged.
std::string utf16_to_utf8(const std::u16string& text);
std::u16string utf8_to_utf16(const std::string& text);
// Length of a zero-terminated UTF-16 text.
size_t unit_length(const WCHAR* text);

// ---- paths (paths.cpp) -------------------------------------------------------
// Windows path (UTF-8) -> host path; see winapi_to_host_path.
std::string to_host_path(const std::string& windows_path);
// Host path -> absolute "Z:\..." Windows path (UTF-8).
std::string to_windows_path(const std::string& host_path);
// Windows path in code page 1251 -> host path.
std::string ansi_to_host_path(const char* ansi_path);

// ---- errors ------------------------------------------------------------------
// The Windows error code for a failed C library call's errno.
DWORD error_from_errno(int err);

// ---- windows (window.cpp) ----------------------------------------------------
// The procedure of a live window, or null (last error set) for a bad handle.
WNDPROC window_proc(HWND wnd);
// Whether wnd names a live window (or one being destroyed).
bool window_exists(HWND wnd);

// Every live window, in creation order.
std::vector<HWND> all_windows();

// ---- painting (paint.cpp) ----------------------------------------------------
// Adds (part of) a window's client area to what waits for WM_PAINT; null:
// the whole client area. The next drawing starts the record afresh.
void invalidate(HWND wnd, const RECT* rect, bool erase);
// Adds an item to a window's drawing record (see winapi_ext.h for the rules).
void record_drawing(HWND wnd, winapi_drawn item);
// Set by winapi_pause_drawing_record: drawing is not recorded.
extern bool drawing_record_paused;
// A visible window waiting for WM_PAINT (only `filter` when it is not null).
bool pending_paint(HWND filter, HWND* wnd);
// Drops the paint state and the record of a window being destroyed.
void forget_painting(HWND wnd);

// ---- GDI (gdi.cpp) -----------------------------------------------------------
// Whether `region` is a live region no window owns yet.
bool free_region(HRGN region);
// Makes a region the property of a window (true) or deletes a region a window
// owned (false).
void set_region_owned(HRGN region, bool owned);
// The bounding box and corner ellipse of a region; false for a bad handle.
bool region_shape(HRGN region, RECT* box, SIZE* corner);

// A new device context for a window (null: the screen), from GetDC or from
// BeginPaint, with the default font, pen and brush selected.
HDC open_dc(HWND wnd, bool from_paint);
// Ends a device context opened for `wnd` the same way; false when it is not one.
bool close_dc(HWND wnd, HDC dc, bool from_paint);

// ---- menus (menu.cpp) --------------------------------------------------------
// Destroys a menu and its submenus; false for a bad handle.
bool destroy_menu(HMENU menu);

// ---- messages (message.cpp) --------------------------------------------------
// Drops every queued message for a window that is being destroyed.
void discard_messages(HWND wnd);

// ---- timers (timer.cpp) ------------------------------------------------------
// Milliseconds of the stand-in's clock, stamped on messages.
DWORD message_time();
// A WM_TIMER for the first timer whose time has come and that passes the
// filter (as GetMessageW's); `remove` starts its next interval.
bool next_timer_message(MSG* msg, HWND filter, UINT filter_min, UINT filter_max, bool remove);
// Kills the timers of a window being destroyed.
void forget_timers(HWND wnd);

// ---- cursor (window.cpp) -----------------------------------------------------
POINT cursor_position();

}  // namespace winapi
