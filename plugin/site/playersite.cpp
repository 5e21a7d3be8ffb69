// The games site's page and download commands and the download receiver.
#include "site/playersite.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "host/hostapi.h"
#include "playerlist/fidelist.h"
#include "public/siteinfo.h"
#include "shell/player_info.h"
#include "shell/usermsg.h"
#include "tagging/player_struct.h"
#include "tagging/resolve.h"

namespace {

// The file-name buffer of the save dialog, in UTF-16 units with the NUL.
constexpr size_t FILE_BUFFER = 256;

// Proposed by the next save dialog: the name of the side whose games were
// last requested, + ".pgn".
wstr suggested_file_name;

// The FIDE identifier of the side's player in the current game, or none. A
// game's own identifier is used as it is: the list is neither searched nor
// loaded for it. `title` names the refused operation for an anonymous side.
std::optional<int32_t> side_fide_id(player_side side, const WCHAR* title, tplay_info& info) {
  info = read_player_info(current_game_row().value_or(-1), side);
  if (lower_cp1251(info.name).starts_with("anonymous")) {
    show_message(title, U16("Имя игрока не задано"), 1);
    return std::nullopt;
  }
  if (info.fide_id != 0) return info.fide_id;
  // Digits too many for an identifier: no player has it, and no page either.
  if (info.fide_id_too_large) return std::nullopt;
  ensure_players_loaded();
  std::optional<tsearchres> chosen = resolve_player(info);
  if (!chosen) return std::nullopt;
  return fideitems.at(static_cast<size_t>(chosen->index)).fide_id;
}

// Writes `length` bytes of `data` into a new file at `path`, replacing any
// file there. False when the file cannot be created, written or closed.
bool write_new_file(const WCHAR* path, const char* data, DWORD length) {
  HANDLE file =
      CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool wrote = WriteFile(file, data, length, &written, nullptr) && written == length;
  // A write the system defers can still fail when the file is closed.
  const bool closed = CloseHandle(file);
  return wrote && closed;
}

}  // namespace

void open_player_page(player_side side) {
  tplay_info info;
  std::optional<int32_t> id = side_fide_id(side, U16("Не могу открыть страницу"), info);
  if (!id) return;
  open_in_browser(player_page_address(*id));
}

void download_player_games(player_side side) {
  tplay_info info;
  std::optional<int32_t> id = side_fide_id(side, U16("Не могу скачать партии"), info);
  if (!id) return;
  const std::string address = games_download_address(*id);
  suggested_file_name = ansi_to_wide(info.name) + U16(".pgn");
  host.fetch_url(address.c_str(), download_receiver_id());
}

void save_downloaded_games(const char* data) {
  WCHAR file_name[FILE_BUFFER] = {};
  const size_t kept = std::min(suggested_file_name.size(), FILE_BUFFER - 1);
  std::copy_n(suggested_file_name.begin(), kept, file_name);
  const wstr folder = host_folder();

  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = plugin_owner_window();
  // One filter entry; the list ends with an empty entry.
  dialog.lpstrFilter = U16("Базы партий pgn\0*.pgn\0");
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file_name;
  dialog.nMaxFile = static_cast<DWORD>(FILE_BUFFER);
  dialog.lpstrInitialDir = folder.c_str();
  dialog.lpstrDefExt = U16("pgn");
  if (!GetSaveFileNameW(&dialog)) return;
  file_name[FILE_BUFFER - 1] = 0;

  const DWORD length = data ? static_cast<DWORD>(std::strlen(data)) : 0;
  if (!write_new_file(file_name, data ? data : "", length)) {
    show_message(U16("Партии не сохранены"),
                 U16("Не получилось сохранить партии. Возможно, диск защищён от записи."), 1);
  }
}
