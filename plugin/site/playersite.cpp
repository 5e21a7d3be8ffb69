// The games site's page and download commands and the download receiver.
#include "site/playersite.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "host/hostapi.h"
#include "playerlist/fidelist.h"
#include "playerlist/filereplace.h"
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

// Writes `length` bytes of `data` as the file at `path`: into a temporary
// file beside it, flushed and renamed over it, so a failure (a full disk)
// leaves the former file whole. False when that could not be done.
bool write_new_file(const wstr& path, const char* data, DWORD length) {
  const wstr target = replacement_target(path);
  wstr temporary;
  HANDLE file = create_beside(target, temporary);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool wrote = WriteFile(file, data, length, &written, nullptr) && written == length;
  return replace_with(file, temporary, target, wrote);
}

bool is_forbidden_in_name(WCHAR c) {
  return c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '/' || c == '\\' ||
         c == '|' || c == '?' || c == '*';
}

bool is_trimmed(WCHAR c) {
  return c == '.' || c == ' ';
}

// CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9 in any letter case: names that
// Windows gives to devices whatever extension follows.
bool is_device_name(const wstr& name) {
  wstr base = name.substr(0, name.find(WCHAR('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  if (base.size() != 3 && base.size() != 4) return false;
  std::string upper;
  for (WCHAR c : base) {
    if (c > 0x7F) return false;
    upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
         upper[3] >= '1' && upper[3] <= '9';
}

}  // namespace

wstr safe_file_name(const wstr& name) {
  wstr safe;
  for (WCHAR c : name) safe += is_forbidden_in_name(c) ? WCHAR('_') : c;
  auto trim = [&safe] {
    size_t begin = 0;
    while (begin < safe.size() && is_trimmed(safe[begin])) ++begin;
    size_t end = safe.size();
    while (end > begin && is_trimmed(safe[end - 1])) --end;
    safe = safe.substr(begin, end - begin);
  };
  trim();
  if (safe.empty()) return U16("games");
  if (is_device_name(safe)) {
    const size_t dot = safe.find(WCHAR('.'));
    safe.insert(dot == wstr::npos ? safe.size() : dot, 1, WCHAR('_'));
  }
  return safe;
}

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
  // The name comes from the game: it must not lead the save out of its folder
  // or name a device.
  suggested_file_name = safe_file_name(ansi_to_wide(info.name)) + U16(".pgn");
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
  if (!write_new_file(wstr(file_name), data ? data : "", length)) {
    show_message(U16("Партии не сохранены"),
                 U16("Не получилось сохранить партии. Возможно, диск защищён от записи."), 1);
  }
}
