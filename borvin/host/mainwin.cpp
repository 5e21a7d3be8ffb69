// Main window of the host. Its window procedure is the host's own; a plug-in
// may replace it and pass the messages on.
#include "host/mainwin.h"

#include <iostream>

#include "host/fetch.h"

#include "host/services.h"

namespace {

const WCHAR* const MAIN_CLASS = U16("TBorvinMainForm");

// Set by create_main_window and cleared by destroy_main_window.
HWND main_wnd = nullptr;
HMENU menu_bar = nullptr;
HMENU game_menu = nullptr;

// The host's own game commands; 57 is the one plug-ins insert before.
struct host_command {
  UINT id;
  const WCHAR* caption;
};
// The Game menu lists these in this order; plug-ins insert their items before HOST_COMMAND_57.
const host_command game_commands[] = {
    {55, U16("Copy game")},
    {56, U16("Paste game")},
    {HOST_COMMAND_57, U16("Game properties...")},
    {58, U16("Delete game")},
};

LRESULT OnCommand(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // The command id is in the low word of wParam; a command that run_host_command does not take
  // goes to DefWindowProcW.
  if (run_host_command(LOWORD(wparam))) return 0;
  return DefWindowProcW(wnd, msg, wparam, lparam);
}

LRESULT CALLBACK main_window_proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_COMMAND:
      return OnCommand(wnd, msg, wparam, lparam);
    case WM_DOWNLOAD_DONE:
      try {  // nothing thrown leaves a window procedure
        // deliver_download can call the plug-in's receiver. Only exceptions derived from
        // std::exception are caught and logged here.
        deliver_download(wparam);
      } catch (const std::exception& e) {
        std::cerr << "borvin-host: handing over a download failed: " << e.what() << '\n';
      }
      return 0;
    default:
      return DefWindowProcW(wnd, msg, wparam, lparam);
  }
}

}  // namespace

bool create_main_window(std::string& message) {
  // A second call keeps the existing window and reports success.
  if (main_wnd) return true;
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = main_window_proc;
    wc.lpszClassName = MAIN_CLASS;
    // A failed registration leaves `registered` false, so the next call tries again.
    if (!RegisterClassW(&wc)) {
      message =
          "cannot register the main window class (error " + std::to_string(GetLastError()) + ")";
      return false;
    }
    registered = true;
  }
  game_menu = CreatePopupMenu();
  for (const host_command& command : game_commands)
    AppendMenuW(game_menu, MF_STRING, command.id, command.caption);
  menu_bar = CreateMenu();
  AppendMenuW(menu_bar, MF_POPUP, reinterpret_cast<UINT_PTR>(game_menu), U16("Game"));
  main_wnd = CreateWindowExW(0, MAIN_CLASS, U16("Borvin"), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                             CW_USEDEFAULT, 800, 600, nullptr, menu_bar, nullptr, nullptr);
  if (!main_wnd) {
    message = "cannot create the main window (error " + std::to_string(GetLastError()) + ")";
    // Destroying the menu bar also destroys the Game menu attached to it as a popup.
    DestroyMenu(menu_bar);
    menu_bar = game_menu = nullptr;
    return false;
  }
  // Hands the new window and the Game menu to the host services.
  bind_host_windows(main_wnd, game_menu);
  return true;
}

void destroy_main_window() {
  if (main_wnd) DestroyWindow(main_wnd);  // destroys its menu bar with the "Game" menu
  main_wnd = nullptr;
  menu_bar = game_menu = nullptr;
  // Unbinds the host services from the destroyed window.
  bind_host_windows(nullptr, nullptr);
}

HWND main_window() {
  return main_wnd;
}

HMENU host_menu() {
  return game_menu;
}

HMENU player_submenu() {
  if (!game_menu) return nullptr;
  int count = GetMenuItemCount(game_menu);
  // Returns the first submenu in the Game menu, wherever it sits. The host's own items are all
  // plain commands, so any submenu there was added later.
  for (int pos = 0; pos < count; ++pos)
    if (HMENU sub = GetSubMenu(game_menu, pos)) return sub;
  return nullptr;
}

std::vector<menu_item> menu_items(HMENU menu) {
  std::vector<menu_item> items;
  int count = menu ? GetMenuItemCount(menu) : 0;
  for (int pos = 0; pos < count; ++pos) {
    menu_item item;
    UINT state = GetMenuState(menu, static_cast<UINT>(pos), MF_BYPOSITION);
    item.separator = (state & MF_SEPARATOR) != 0;
    item.popup = GetSubMenu(menu, pos) != nullptr;
    // A submenu item gets id 0 instead of a command id.
    item.id = item.popup ? 0 : GetMenuItemID(menu, pos);
    if (!item.separator) {
      // The first call gets the length without the NUL, and the second fills a buffer one larger.
      // "Copy game" gives 9, a buffer of 10, and the text is then cut to the count returned.
      int length = GetMenuStringW(menu, static_cast<UINT>(pos), nullptr, 0, MF_BYPOSITION);
      if (length > 0) {
        wstr text(static_cast<size_t>(length) + 1, WCHAR(0));
        int got =
            GetMenuStringW(menu, static_cast<UINT>(pos), text.data(), length + 1, MF_BYPOSITION);
        text.resize(static_cast<size_t>(got > 0 ? got : 0));
        item.caption = std::move(text);
      }
    }
    items.push_back(std::move(item));
  }
  return items;
}

int find_menu_item(HMENU menu, wstr_view caption) {
  std::vector<menu_item> items = menu_items(menu);
  // Positions count separators and submenus too, so the result is a valid position for
  // choose_menu_item; the first matching item wins.
  for (size_t i = 0; i < items.size(); ++i)
    if (!items[i].separator && !items[i].popup && items[i].caption == caption)
      return static_cast<int>(i);
  return -1;
}

void right_button_release() {
  if (!main_wnd) return;
  // The mouse is where the button goes up: a window the command opens near
  // the cursor opens there.
  RECT rect{};
  GetWindowRect(main_wnd, &rect);
  SetCursorPos(rect.left + 200, rect.top + 150);
  // SendMessageW runs the window's current procedure, which a plug-in may have replaced, before
  // this returns.
  SendMessageW(main_wnd, WM_RBUTTONUP, 0, MAKELPARAM(200, 150));
}

bool choose_menu_item(HMENU menu, int position, std::string& message) {
  std::vector<menu_item> items = menu_items(menu);
  // With 4 items, position 4 fails with "(it has 4)".
  if (position < 0 || position >= static_cast<int>(items.size())) {
    message = "the menu has no item at position " + std::to_string(position) + " (it has " +
              std::to_string(items.size()) + ")";
    return false;
  }
  const menu_item& item = items[static_cast<size_t>(position)];
  if (item.separator || item.popup) {
    message = "item " + std::to_string(position) + " is a " +
              (item.separator ? "separator" : "submenu") + ", not a command";
    return false;
  }
  // Sends the item's command as choosing it from the menu would. It goes through the current
  // window procedure and is handled before this returns.
  SendMessageW(main_wnd, WM_COMMAND, MAKEWPARAM(item.id, 0), 0);
  return true;
}
