// Procedures shared by winapi's modules; nothing here is exported.
#pragma once

#include <windows.h>

#include <string>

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
// Lenient conversions: bad sequences become U+FFFD.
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

// ---- menus (menu.cpp) --------------------------------------------------------
// Destroys a menu and its submenus; false for a bad handle.
bool destroy_menu(HMENU menu);

// ---- messages (message.cpp) --------------------------------------------------
// Drops every queued message for a window that is being destroyed.
void discard_messages(HWND wnd);
// Milliseconds of the stand-in's clock, stamped on queued messages.
DWORD message_time();

// ---- cursor (window.cpp) -----------------------------------------------------
POINT cursor_position();

}  // namespace winapi
