// Player records for tests, written in one line each.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "playerlist/fidelist.h"
#include "playerlist/nameindex.h"

// A player with the given fields; the others keep fideitem's defaults (no
// rating, sex not given, no title, no federation).
inline fideitem make_player(std::string name, int32_t fide_id, uint16_t elo = 0, uint8_t sex = 2,
                            uint8_t title = 6, uint8_t federation = 0) {
  fideitem p;
  p.name = std::move(name);
  p.fide_id = fide_id;
  p.elo = elo;
  p.sex = sex;
  p.title = title;
  p.federation = federation;
  return p;
}

// Makes `list` the player list, dropping the name index of the former one.
inline void use_players(std::vector<fideitem> list) {
  fideitems = std::move(list);
  invalidate_name_index();
}
