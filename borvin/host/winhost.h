// What borvin-host.exe does with real Windows that the Linux build leaves to
// winapi: waiting for messages while a UI script has work to do, taking a
// picture of a window from the screen, and finding the window that mouse
// input reaches. Windows builds only.
#pragma once

#include <string>

#include "plugcommon.h"

// The work a message loop does when no message is waiting (the script
// runner's): true to look for messages again, false when no input will come
// any more. Null: none (the loop waits for the user).
using idle_work = bool (*)();
void set_idle_work(idle_work work);

// The next message for the thread, as GetMessageW takes it; when none is
// waiting, or only a timer's tick, the idle work runs first, and without idle
// work the thread waits.
// False for WM_QUIT, and when the idle work says no input will come.
bool next_message(MSG& msg);

// Waits until input arrives (a message, a timer due, a paint) or `ms`
// milliseconds pass, without taking anything from the queue.
void wait_for_input(DWORD ms);

// Writes what the screen shows inside `wnd`'s window rectangle to `path` as
// a 24-bit BMP file. False with `message` set when the screen cannot be read
// or the file cannot be written.
bool save_window_picture(HWND wnd, const std::string& path, std::string& message);

// The window that a mouse message at client point `pt` of `wnd` reaches, as
// Windows sends mouse input to the visible child under the cursor; `pt`
// becomes that window's client point.
HWND window_under(HWND wnd, POINT& pt);
