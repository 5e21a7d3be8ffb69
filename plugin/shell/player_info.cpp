// Start-up, the player submenu, the replacement procedure of the host main
// window, and opening addresses through the shell.
#include "shell/player_info.h"

#include <shellapi.h>

#include <optional>

#include "host/gametable.h"
#include "host/hostapi.h"
#include "public/siteinfo.h"
#include "shell/guard.h"
#include "shell/usermsg.h"
#include "site/playersite.h"
#include "tagging/batch.h"
#include "tagging/plsettings.h"
#include "tagging/tagcommands.h"
#include "windows/plnastr.h"

namespace {

// The host menu item before which the plug-in's items go.
constexpr UINT HOST_ANCHOR_COMMAND = 57;
// Kind of command registered with host service 10007 (the settings command).
constexpr INT SETTINGS_COMMAND_KIND = 7;

// The plug-in's commands, in the order in which they are registered.
enum command : int {
  WHITE_TAGS,
  BLACK_TAGS,
  WHITE_PAGE,
  BLACK_PAGE,
  WHITE_DOWNLOAD,
  BLACK_DOWNLOAD,
  BOTH_PLAYERS,
  ALL_PLAYERS,
  SETTINGS,
  COMMAND_COUNT
};

// The items that name the current game's players; the refill removes them
// and inserts them again.
constexpr command PER_GAME_COMMANDS[] = {WHITE_TAGS,     BLACK_TAGS,     WHITE_PAGE,  BLACK_PAGE,
                                         WHITE_DOWNLOAD, BLACK_DOWNLOAD, BOTH_PLAYERS};

struct shell_state {
  bool started = false;
  HWND owner = nullptr;
  HMENU host_menu = nullptr;
  HWND main_window = nullptr;
  WNDPROC previous_proc = nullptr;
  HMENU submenu = nullptr;
  INT separator_id = 0;
  INT command_ids[COMMAND_COUNT] = {};
  WORD receiver_id = 0;
  // Handed to host services 10004 and 10007; only the second word has a
  // defined value (0).
  WORD registration[4] = {};
};

shell_state state;

// ---- command procedures ------------------------------------------------------
// The host calls these when an item of the player submenu is chosen; each
// runs its work through run_guarded.

void WINAPI on_white_tags() {
  run_guarded([] { add_tags_for_side(SIDE_WHITE); });
}
void WINAPI on_black_tags() {
  run_guarded([] { add_tags_for_side(SIDE_BLACK); });
}
void WINAPI on_white_page() {
  run_guarded([] { open_player_page(SIDE_WHITE); });
}
void WINAPI on_black_page() {
  run_guarded([] { open_player_page(SIDE_BLACK); });
}
void WINAPI on_white_download() {
  run_guarded([] { download_player_games(SIDE_WHITE); });
}
void WINAPI on_black_download() {
  run_guarded([] { download_player_games(SIDE_BLACK); });
}
void WINAPI on_both_players() {
  run_guarded(add_tags_both);
}
void WINAPI on_all_players() {
  run_guarded(tag_all_games);
}
void WINAPI on_settings() {
  run_guarded([] { show_settings_window(host_main_window()); });
}

// Receives the content of a games download (host service 79).
void WINAPI on_download_received(LPCSTR content) {
  run_guarded([&] { save_downloaded_games(content); });
}

constexpr TCommandProc COMMAND_PROCS[COMMAND_COUNT] = {
    on_white_tags,     on_black_tags,   on_white_page,  on_black_page, on_white_download,
    on_black_download, on_both_players, on_all_players, on_settings};

// ---- the player submenu --------------------------------------------------------

const WCHAR ADD_TAGS_FOR[] = U16("Добавить теги для ");
const WCHAR DOWNLOAD_ALL_GAMES[] = U16("Скачать все партии ");

UINT_PTR item_id(command c) {
  return static_cast<UINT>(state.command_ids[c]);
}

void insert_item(UINT position, command c, const wstr& caption) {
  InsertMenuW(state.submenu, position, MF_BYPOSITION | MF_STRING, item_id(c), caption.c_str());
}

// Removes the per-game items and, when there is a current game, inserts them
// again captioned with its players' names.
void refill_player_menu() {
  for (command c : PER_GAME_COMMANDS) RemoveMenu(state.submenu, item_id(c), MF_BYCOMMAND);
  std::optional<int32_t> row = current_game_row();
  if (!row) return;
  wstr white = ansi_to_wide(game_player_name(*row, SIDE_WHITE));
  wstr black = ansi_to_wide(game_player_name(*row, SIDE_BLACK));
  wstr on_site = wstr(U16(" на ")) + SITE_DISPLAY_NAME;
  insert_item(0, WHITE_TAGS, ADD_TAGS_FOR + white);
  insert_item(1, BLACK_TAGS, ADD_TAGS_FOR + black);
  insert_item(2, BOTH_PLAYERS, U16("Добавить теги для обоих игроков"));
  insert_item(5, WHITE_PAGE, white + on_site);
  insert_item(6, BLACK_PAGE, black + on_site);
  insert_item(7, WHITE_DOWNLOAD, DOWNLOAD_ALL_GAMES + white);
  insert_item(8, BLACK_DOWNLOAD, DOWNLOAD_ALL_GAMES + black);
}

// The host main window's procedure while the plug-in is started: every
// message goes on to the previous procedure unchanged; a right-button
// release first brings the submenu up to date for the current game.
LRESULT CALLBACK main_window_proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_RBUTTONUP && state.started) run_guarded(refill_player_menu);
  return CallWindowProcW(state.previous_proc, wnd, msg, wparam, lparam);
}

INT register_command(command c) {
  return host.register_command(state.registration, COMMAND_PROCS[c]);
}

void start(THostResolver resolver) {
  // What a stop left of our procedure in a window's chain (see stop()).
  const HWND chained_window = state.main_window;
  const WNDPROC chained_previous = state.previous_proc;
  if (!bind_start_services(resolver)) return;  // no tag writing: stay inert
  bind_other_services(resolver);
  state.owner = static_cast<HWND>(host.host_handle(1));
  state.host_menu = static_cast<HMENU>(host.host_handle(9));
  state.main_window = host_main_window();
  load_settings();

  wstr receiver_name = wstr(U16("База партий с ")) + SITE_DISPLAY_NAME;
  state.receiver_id =
      static_cast<WORD>(host.register_receiver(receiver_name.c_str(), on_download_received));

  // A stop while another procedure sat over ours left ours in the window's
  // chain, still passing messages to the procedure it replaced. Installing it
  // again would make it its own successor and loop forever: reuse the link.
  if (!(chained_window == state.main_window && chained_previous && IsWindow(chained_window))) {
    state.previous_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        state.main_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(main_window_proc)));
  } else {
    state.previous_proc = chained_previous;
  }
  state.started = true;

  state.submenu = CreatePopupMenu();
  state.registration[1] = 0;

  // Host menu: ..., separator, "Больше об игроках" >, item 57, ...
  state.separator_id = host.register_command(state.registration, nullptr);
  InsertMenuW(state.host_menu, HOST_ANCHOR_COMMAND, MF_BYCOMMAND | MF_SEPARATOR,
              static_cast<UINT>(state.separator_id), U16(""));
  state.command_ids[WHITE_TAGS] = register_command(WHITE_TAGS);
  InsertMenuW(state.host_menu, HOST_ANCHOR_COMMAND, MF_BYCOMMAND | MF_POPUP,
              reinterpret_cast<UINT_PTR>(state.submenu), U16("Больше об игроках"));
  for (command c : {BLACK_TAGS, WHITE_PAGE, BLACK_PAGE, WHITE_DOWNLOAD, BLACK_DOWNLOAD,
                    BOTH_PLAYERS, ALL_PLAYERS}) {
    state.command_ids[c] = register_command(c);
  }
  state.command_ids[SETTINGS] =
      host.register_command_ex(state.registration, SETTINGS_COMMAND_KIND, COMMAND_PROCS[SETTINGS]);

  // The fixed items; the per-game ones are added on a right-button release.
  insert_item(0, ALL_PLAYERS, U16("Добавить теги для всех игроков"));
  InsertMenuW(state.submenu, 1, MF_BYPOSITION | MF_SEPARATOR, 0, U16(""));
  InsertMenuW(state.submenu, 2, MF_BYPOSITION | MF_SEPARATOR, 0, U16(""));
  insert_item(3, SETTINGS, U16("Настройки..."));
}

void stop() {
  if (!state.started) return;
  bool restored = false;
  LONG_PTR ours = reinterpret_cast<LONG_PTR>(main_window_proc);
  if (IsWindow(state.main_window) && GetWindowLongPtrW(state.main_window, GWLP_WNDPROC) == ours) {
    SetWindowLongPtrW(state.main_window, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(state.previous_proc));
    restored = true;
  }
  // When another procedure was installed over ours, ours stays in the chain
  // and must keep passing messages on; it no longer refills anything.
  shell_state left;
  if (!restored) {
    left.main_window = state.main_window;
    left.previous_proc = state.previous_proc;
  }
  state = left;
  // The service table stays bound: a host that keeps the library loaded may
  // still run a registered command, which must not meet null services.
}

}  // namespace

extern "C" {

PLUGIN_EXPORT void WINAPI StartBorvinProc(THostResolver resolver) {
  if (state.started) return;
  run_guarded([&] { start(resolver); });
}

PLUGIN_EXPORT void WINAPI StopBorvinProc() {
  run_guarded(stop);
}

}  // extern "C"

HWND plugin_owner_window() {
  return state.owner;
}

void open_in_browser(const std::string& address) {
  ShellExecuteA(plugin_owner_window(), "open", address.c_str(), "", "", SW_SHOW);
}

WORD download_receiver_id() {
  return state.receiver_id;
}

HMENU plugin_submenu() {
  return state.submenu;
}
