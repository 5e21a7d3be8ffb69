// The player database: the in-memory list `fideitems`, sorted by rating,
// and its file players.dat (count, then one record per player; big-endian
// integers, strings as length byte + bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One player of the FIDE rating list.
struct fideitem {
  std::string name;         // as in the rating list: "Surname, Forenames"
  int32_t fide_id = 0;      // 0 never identifies a player
  uint16_t elo = 0;         // 0 = no rating
  uint8_t sex = 2;          // 0 male, 1 female, 2 not given
  uint8_t title = 6;        // 0 GM, 1 IM, 2 FM, 3 WGM, 4 WIM, 5 WFM, 6 none
  uint8_t federation = 0;   // row of fidecodes, 0 = none
  uint16_t birth_year = 0;  // stored and loaded, not used otherwise
};

// The player list, highest rating first; empty until loaded or imported.
extern std::vector<fideitem> fideitems;
