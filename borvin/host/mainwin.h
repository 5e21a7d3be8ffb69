// The host's main window and its menus. The menu bar holds the "Game" menu,
// which holds the host's own game commands, among them command 57; plug-ins
// insert their items into it. WM_COMMAND runs the procedure registered for
// the command id (host services 10004 and 10007).
#pragma once

#include <string>
#include <vector>

#include "plugcommon.h"

// Command id of the "Game" menu item before which plug-ins insert theirs.
constexpr UINT HOST_COMMAND_57 = 57;

// One menu item as the host reads it back.
struct menu_item {
  bool separator = false;
  bool popup = false;
  UINT id = 0;
  wstr caption;
};

// Creates the main window (hidden) with its menu bar and binds it to the
// host services. Returns false with `message` set when Windows refuses.
bool create_main_window(std::string& message);

// Destroys the main window and its menus; harmless when none exists.
void destroy_main_window();

HWND main_window();

// The "Game" menu: the menu that holds command 57.
HMENU host_menu();

// The first submenu in the "Game" menu: the one a plug-in inserted. Null when
// there is none.
HMENU player_submenu();

// The items of `menu` by position.
std::vector<menu_item> menu_items(HMENU menu);

// The position of the first command item of `menu` captioned `caption`;
// -1 when there is none.
int find_menu_item(HMENU menu, wstr_view caption);

// A right-button release over the main window, as the user makes it.
void right_button_release();

// Chooses the item at `position` of `menu`: sends WM_COMMAND with its id to
// the main window. False with `message` set for a position out of range, a
// separator or a submenu.
bool choose_menu_item(HMENU menu, int position, std::string& message);
