// Reading the host's game table.
#include "host/gametable.h"

#include "host/hostapi.h"
#include "shell/usermsg.h"

namespace {

const TGameRec* game_table() {
  return *static_cast<TGameRec**>(host_object(OBJ_GAME_TABLE));
}

}  // namespace

int32_t game_count() {
  return dyn_length(game_table());
}

std::optional<int32_t> current_game_row() {
  int32_t number = *host_int_object(OBJ_CURRENT_GAME);
  const TGameRec* games = game_table();
  const int32_t* map = *static_cast<int32_t**>(host_object(OBJ_GAME_MAP));
  int32_t count = dyn_length(games);
  if (number < 0 || number >= count) return std::nullopt;
  // A map shorter than the table, or a row outside it, would make every later
  // read go to memory that is not a game: treat it as no current game.
  if (number >= dyn_length(map)) return std::nullopt;
  int32_t row = map[number];
  if (row < 0 || row >= count) return std::nullopt;
  return row;
}

const TTagSlot* game_tags(int32_t row) {
  return game_table()[row].tags;
}

std::string game_player_name(int32_t row, player_side side) {
  const TTagSlot* tags = game_tags(row);
  int slot = side == SIDE_BLACK ? SLOT_BLACK : SLOT_WHITE;
  if (slot >= dyn_length(tags)) return {};
  return copy_host_text(tags[slot].value);
}
