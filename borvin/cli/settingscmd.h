// The `settings` and `import` commands: they open the plug-in's settings
// window through its submenu item "Настройки..." and work it as a user does:
// read or click its check boxes, press its buttons, answer its open dialog.
#pragma once

#include <string>
#include <vector>

#include "host/session.h"

// The settings the window shows, by the names of the plug-in's settings, in
// the order of the window's boxes.
extern const std::vector<std::string> setting_names;

// No `changes`: prints the settings as the window shows them, one
// "NAME=0|1" line each, and leaves the window with Escape. With changes
// ("NAME=0|1"): clicks the boxes whose state differs and presses
// "Сохранить". An unknown name or value is an error before anything starts.
// Returns the exit status: 0, or 1 with the reason on stderr.
int run_settings_command(const session_options& options, const std::vector<std::string>& changes);

// Presses "Новый список FIDE" in the settings window, answers the open
// dialog with `list` and closes the window with "Закрыть". A zip archive
// (see ziplist.h) is unpacked to a temporary file in the host folder first
// and the dialog answered with that (removed afterwards). Unless `force`,
// a list whose first line is not the rating list's column header is refused
// before the plug-in sees it. Message windows
// are printed as usual; then "players.dat: N bytes" when the import wrote
// plugins/players.dat. An error (exit status 1) when the list cannot be
// read, the window has no such button or players.dat stayed as it was.
int run_import_command(const session_options& options, const std::string& list, bool force);
