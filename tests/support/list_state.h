// Keeps the player list's module-wide state out of other tests' way: the
// list `fideitems` with the store of its names, the last result `searchres`
// and `search_limit` are saved when a scope begins, emptied (the limit set to
// its start value 10) and put back when it ends, also when the test fails
// half-way. The name index is dropped both times, since the list it was
// built for changes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "playerlist/fidelist.h"
#include "playerlist/nameindex.h"
#include "playerlist/namesearch.h"

class player_list_scope {
 public:
  player_list_scope()
      : items_(std::move(fideitems)),
        names_(take_player_names()),
        results_(std::move(searchres)),
        limit_(search_limit) {
    fideitems.clear();
    searchres.clear();
    search_limit = 10;
    invalidate_name_index();
  }
  ~player_list_scope() {
    replace_players(std::move(items_), std::move(names_));
    searchres = std::move(results_);
    search_limit = limit_;
    invalidate_name_index();
  }
  player_list_scope(const player_list_scope&) = delete;
  player_list_scope& operator=(const player_list_scope&) = delete;

 private:
  std::vector<fideitem> items_;
  name_store names_;  // the names of items_, when they were loaded or imported
  tsearchress results_;
  int32_t limit_;
};
