// The host services and host objects that a plug-in reaches through the
// resolver handed to StartBorvinProc, and the state behind them: the open
// game table, the registered commands and receivers, the message window.
// Everything here runs on the host's one user-interface thread.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "pgn/games.h"
#include "plugcommon.h"

// One message window the plug-in opened (host service 94).
struct host_message {
  wstr title;
  std::vector<wstr> lines;  // host object 98 at the time
  BYTE failure = 0;         // 1 for a failure
};

// The game table the host objects 42, 60 and 102 expose.
extern gametable host_games;

// Binds the services to the host's main window and to the menu that holds
// command 57 (host service 10001 with 1 and 9, host object 45). Call before
// the plug-in starts.
void bind_host_windows(HWND main_window, HMENU host_menu);

// Where the message window prints its title and lines (UTF-8); null
// keeps them quiet. Default: none.
void set_message_output(std::ostream* out);

// The resolver: the host function for a service number, null for a number
// the host does not serve.
void* WINAPI host_resolver(INT service);

// The address of host object n, null for an unknown number.
void* host_object_address(INT n);

// The address of host appearance value n (host service 10002), null for an
// unknown number. Defaults: highlight background (18) RGB(0x31, 0x6A, 0xC5)
// and text (19) white; insets top 28 (the caption band of 22 pixels and a
// gap of 6), bottom 6, left 8, right 8 (20-23); check box 16 x 16 (32, 33);
// text font (37) Tahoma of height -13, caption font (39) the same in bold,
// both LOGFONTA with the Russian character set; separator colour (49)
// RGB(0xA0, 0xA0, 0xA0).
void* appearance_value(INT n);

// The addresses the plug-in asked the shell to open (ShellExecuteA) since the
// last call, oldest first; the list is emptied. Each is also printed, as
// "open: ADDRESS", where the message windows are printed.
std::vector<std::string> take_shell_requests();

// While quiet, shell requests are only kept for take_shell_requests: not
// printed, no browser opened (the host reading a link for itself). Default:
// not quiet.
void set_shell_requests_quiet(bool quiet);

// Whether a shell request also opens the address in the user's browser
// (xdg-open). Default: no, the address is only printed.
void set_open_in_browser(bool open);

// Runs the procedure registered under command id `id` (host services 10004
// and 10007). Returns false when the id is not a registered command; an id
// registered without a procedure does nothing and returns true.
bool run_host_command(UINT id);

// The message windows shown since the last call, oldest first; the list is
// emptied.
std::vector<host_message> take_messages();

// Called after every tag the plug-in set (host service 10014) with the game
// row and the tag's name; null: nobody watches. Default: none.
using tag_observer = void (*)(INT row, const char* tag);
void set_tag_observer(tag_observer observer);
// Asked before every tag the plug-in sets (host service 10014) with the game
// row, the tag's name and its value: true keeps the tag from being written
// (the caller takes it over). Null: every tag is written. Default: none.
using tag_filter = bool (*)(INT row, const char* tag, const char* value);
void set_tag_filter(tag_filter filter);
// Seconds spent in host service 10014 while an observer watched, counted
// from when an observer was set after none; kept when it is taken away.
double watched_tag_seconds();

// Number of times the plug-in reported changed tags (host service 52).
int tags_changed_count();

// Forgets commands, receivers, buttons, messages and the game table, for a
// fresh start (tests).
void reset_host_services();
