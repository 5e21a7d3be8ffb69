// The White, Black and both-players tagging commands and their report.
#include "tagging/tagcommands.h"

#include <optional>
#include <string_view>

#include "host/hostapi.h"
#include "playerlist/fidecodes.h"
#include "playerlist/playercodes.h"
#include "shell/usermsg.h"
#include "tagging/resolve.h"

namespace {

const WCHAR NOTHING_TO_ADD[] = U16("Ничего не могу добавить");
const WCHAR ADDED[] = U16("Информация добавлена успешно");

bool is_anonymous(const std::string& name) {
  return lower_cp1251(name).starts_with("anonymous");
}

wstr wide(std::string_view text) {
  return ansi_to_wide(text);
}

// "Игрок с ID, как у <name> не найден в базе FIDE"
wstr id_not_found(const tplay_info& info) {
  return U16("Игрок с ID, как у ") + wide(info.name) + U16(" не найден в базе FIDE");
}

// How a side ended.
enum class outcome { written, anonymous, id_not_found, not_resolved };

// The steps both commands share for one side of a game row: find the player
// by the game's identifier or by name, and write it. `written` receives the
// player written.
outcome tag_side(int32_t row, player_side side, const tplay_info& info, fideitem& written) {
  if (is_anonymous(info.name)) return outcome::anonymous;
  ensure_players_loaded();
  if (has_fide_id(info)) {
    // An identifier too large for the list is one no list player has.
    if (info.fide_id == 0 || !find_by_fide_id(info.fide_id, written)) {
      return outcome::id_not_found;
    }
    write_identified_tags(row, side, written, info);
    return outcome::written;
  }
  std::optional<tsearchres> chosen = resolve_player(info);
  if (!chosen) return outcome::not_resolved;
  write_fide_and_tags(info, chosen->index, row, side);
  written = fideitems.at(static_cast<size_t>(chosen->index));
  return outcome::written;
}

// The game row the commands work on; a row outside the table (no current
// game) reads as the empty record and finds no player.
int32_t command_row() {
  return current_game_row().value_or(-1);
}

// One side's part of the both-players report.
wstr both_players_part(int32_t row, player_side side) {
  const bool white = side == SIDE_WHITE;
  const wstr not_added = white ? U16("Информация для белых не добавлена: ")
                               : U16("Информация для чёрных не добавлена: ");
  tplay_info info = read_player_info(row, side);
  fideitem written;
  switch (tag_side(row, side, info, written)) {
    case outcome::written:
      return build_added_report(info, written);
    case outcome::anonymous:
      return not_added + (white ? U16("имя белых не задано") : U16("имя чёрных не задано"));
    case outcome::id_not_found:
      return not_added + id_not_found(info);
    case outcome::not_resolved:
      break;
  }
  return {};
}

}  // namespace

wstr build_added_report(const tplay_info& info, const fideitem& entry) {
  if (!added_fide_id && !added_title && !added_elo && !added_sex && !added_country) {
    return U16("Информация об игроке ") + wide(info.name) +
           U16(" уже присутствует в партии. Ничего не добавлено");
  }
  wstr text = U16("В партию добавлена следующая информация о ") + wide(info.name) + U16(":\r\n");
  if (added_fide_id) text += U16("  - Идентификатор FIDE - ") + wide(int_to_text(entry.fide_id));
  if (added_title) text += U16("\r\n  - Титул - ") + wide(title_text(entry.title));
  if (added_elo) text += U16("\r\n  - Рейтинг ELO - ") + wide(int_to_text(entry.elo));
  if (added_sex) text += U16("\r\n  - Пол - ") + wstr(entry.sex == 0 ? U16("M") : U16("F"));
  if (added_country) {
    text += U16("\r\n  - Код страны - ") + wide(federation_code(entry.federation));
  }
  host.tags_changed(0);
  return text;
}

void add_tags_for_side(player_side side) {
  const int32_t row = command_row();
  tplay_info info = read_player_info(row, side);
  fideitem written;
  switch (tag_side(row, side, info, written)) {
    case outcome::written:
      show_message(ADDED, build_added_report(info, written), 0);
      break;
    case outcome::anonymous:
      show_message(NOTHING_TO_ADD, U16("Имя игрока не задано"), 1);
      break;
    case outcome::id_not_found:
      show_message(NOTHING_TO_ADD, id_not_found(info), 1);
      break;
    case outcome::not_resolved:
      break;  // resolve_player has said what there was to say
  }
}

void add_tags_both() {
  const int32_t row = command_row();
  wstr white = both_players_part(row, SIDE_WHITE);
  wstr black = both_players_part(row, SIDE_BLACK);
  show_message(ADDED, white + U16("\r\n") + black, 0);
}
