// The batch over every game: collecting the names and settling one name.
#include "tagging/batch.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "host/hostapi.h"
#include "playerlist/namesearch.h"
#include "shell/usermsg.h"
#include "tagging/resolve.h"
#include "tagging/romanise.h"
#include "windows/plsearchwnd.h"
#include "windows/plstatwnd.h"

std::vector<tplname> plnames;
int32_t plnames_pos = 0;

namespace {

// Places of a name are counted in blocks of this many.
constexpr int32_t PLACES_BLOCK = 10;

// search_limit at every time but the extended search, and the most
// candidates the extended search offers together with the players found
// through identifiers.
constexpr int32_t NORMAL_LIMIT = 10;
constexpr int32_t EXTENDED_TOTAL = 20;

// Sets search_limit for one search and puts it back to normal when the
// scope ends, also by a throw.
class limit_scope {
 public:
  explicit limit_scope(int32_t limit) { search_limit = limit; }
  ~limit_scope() { search_limit = NORMAL_LIMIT; }
  limit_scope(const limit_scope&) = delete;
  limit_scope& operator=(const limit_scope&) = delete;
};

// The side's name in host memory, valid while the host keeps the game table
// as it is (a collection changes nothing).
std::string_view player_name_view(int32_t row, player_side side) {
  const TTagSlot* tags = game_tags(row);
  const int slot = side == SIDE_BLACK ? SLOT_BLACK : SLOT_WHITE;
  if (slot >= dyn_length(tags)) return {};
  return host_string_view(tags[slot].value);
}

// Names every command refuses: "anonymous" in any letter case at the start.
bool is_anonymous(std::string_view name) {
  constexpr std::string_view ANONYMOUS = "anonymous";
  return lower_cp1251(name.substr(0, ANONYMOUS.size())) == ANONYMOUS;
}

// Makes `info` the place's side as collected, named by the entry's name,
// which `info` already holds; so the name is copied once per step, not once
// per place.
void load_place(const tplnitem& place, tplay_info& info) {
  std::string name = std::move(info.name);
  info = place.info;
  info.name = std::move(name);
}

// The list's players by identifier, for the many lookups of one batch run
// (a scan of the list per identifier would cost a run hours on a large
// database). Built on first use after each collection; as a safety net a
// change of the list's size or storage is noticed too.
struct identifier_index {
  const fideitem* list = nullptr;
  size_t size = 0;
  bool built = false;
  std::vector<std::pair<int32_t, int32_t>> players;  // (identifier, position), ascending
};

identifier_index id_index;

// Position of the first player of the list (in list order) with identifier
// `id`, or -1.
int32_t position_by_id(int32_t id) {
  if (!id_index.built || id_index.list != fideitems.data() || id_index.size != fideitems.size()) {
    id_index.players.clear();
    id_index.players.reserve(fideitems.size());
    for (size_t i = 0; i < fideitems.size(); ++i) {
      id_index.players.emplace_back(fideitems[i].fide_id, static_cast<int32_t>(i));
    }
    std::sort(id_index.players.begin(), id_index.players.end());
    id_index.list = fideitems.data();
    id_index.size = fideitems.size();
    id_index.built = true;
  }
  auto at = std::lower_bound(id_index.players.begin(), id_index.players.end(),
                             std::pair<int32_t, int32_t>(id, INT32_MIN));
  return at != id_index.players.end() && at->first == id ? at->second : -1;
}

// The players that the places of one name name by identifier, in the order
// found.
struct identified_players {
  std::vector<int32_t> ids;
  std::vector<int32_t> positions;  // in fideitems, parallel to ids

  // Position in fideitems of the place's player, or -1 when the list has no
  // player with its identifier.
  int32_t position_of(const tplay_info& info) {
    const int32_t id = info.fide_id;
    if (id == 0) return -1;  // an identifier too large for any list player
    if (auto it = std::find(ids.begin(), ids.end(), id); it != ids.end()) {
      return positions[static_cast<size_t>(it - ids.begin())];
    }
    const int32_t position = position_by_id(id);
    if (position < 0) return -1;
    ids.push_back(id);
    positions.push_back(position);
    return position;
  }
};

// How the user answered the search window(s).
struct user_answer {
  bool chosen = false;
  tsearchres candidate;           // when chosen
  step_code code = step_skipped;  // when not chosen: step_skipped or step_stop
};

user_answer chose(INT row) {
  user_answer a;
  a.chosen = true;
  a.candidate = searchres[static_cast<size_t>(row)];
  return a;
}

user_answer refused(step_code code) {
  user_answer a;
  a.code = code;
  return a;
}

// Offers the candidates of searchres for the entry's name in the search
// window, with the extended search and the stop row; `described` is the
// side that the caption names, `identified` the players found through
// identifiers. The window centres on the point stored last.
user_answer ask_user(const tplname& entry, const tplay_info& described,
                     const identified_players& identified,
                     const std::vector<std::string>& romanised) {
  const HWND parent = host_main_window();
  const wstr caption = U16("Поиск в FIDE для ") + ansi_to_wide(describe_player(described));

  // Rows: candidates 0..n-1, "Расширенный поиск..." n, "Пропустить" n+1,
  // "Остановить" n+2.
  fill_search_list();
  INT n = static_cast<INT>(searchres.size());
  INT r = show_search_window(parent, caption, true, true);
  if (r < 0 || r == n + 1) return refused(step_skipped);
  if (r >= n + 2) return refused(step_stop);
  if (r < n) return chose(r);

  // The identified players are merged in again after the extended search;
  // together they make at most 20, and the search keeps at least one.
  const int32_t identified_count = static_cast<int32_t>(identified.positions.size());
  {
    limit_scope limit(std::max(1, EXTENDED_TOTAL - identified_count));
    if (romanised.empty()) {
      search_extended(entry.name);
    } else {
      search_extended_romanised(romanised);
    }
    merge_found_positions(identified.positions);
  }
  // Rows now: candidates 0..n-1, "Пропустить" n, "Остановить" n+1.
  fill_search_list();
  n = static_cast<INT>(searchres.size());
  r = show_search_window(parent, caption, false, true);
  if (r < 0 || r == n) return refused(step_skipped);
  if (r > n) return refused(step_stop);
  return chose(r);
}

}  // namespace

void merge_found_positions(const std::vector<int32_t>& positions) {
  for (int32_t v : positions) {
    auto known = std::find_if(searchres.begin(), searchres.end(),
                              [v](const tsearchres& c) { return c.index == v; });
    if (known != searchres.end()) {
      if (known->score <= 2) continue;
      known->score = 2;
      for (auto at = known; at != searchres.begin() && at->score < (at - 1)->score; --at) {
        std::iter_swap(at, at - 1);
      }
      continue;
    }
    // Behind the last candidate that scores 2 or less.
    auto good = std::find_if(searchres.rbegin(), searchres.rend(),
                             [](const tsearchres& c) { return c.score <= 2; });
    searchres.insert(good.base(), tsearchres{v, 2});
  }
}

void tag_all_games() {
  // A batch started from within a running one (from a window that its
  // search window lets through) would rebuild plnames under the step that
  // is waiting: there is one batch at a time.
  static bool running = false;
  if (running) return;
  running = true;
  struct end_of_run {
    ~end_of_run() { running = false; }
  } end;
  ensure_players_loaded();
  collect_plnames();
  show_batch_window(host_main_window(),
                    batch_job{static_cast<int32_t>(plnames.size()), &plnames_pos, process_plname});
}

void collect_plnames() {
  plnames.clear();
  id_index = identifier_index{};
  // Entry of each name seen, keyed by views into host memory: the table does
  // not change while collecting. Sorting once at the end keeps the cost of a
  // new name constant however many names there are.
  std::unordered_map<std::string_view, size_t> entry_of;
  const int32_t games = game_count();
  for (int32_t row = 0; row < games; ++row) {
    for (player_side side : {SIDE_WHITE, SIDE_BLACK}) {
      const std::string_view name = player_name_view(row, side);
      if (name.starts_with("Anonymous")) continue;
      auto [it, is_new] = entry_of.try_emplace(name, plnames.size());
      if (is_new) plnames.push_back(tplname{std::string(name), {}, 0});
      tplname& entry = plnames[it->second];
      if (entry.count() == entry.capacity) entry.capacity += PLACES_BLOCK;
      entry.places.push_back(tplnitem{row, side, read_player_tags(row, side)});
    }
  }
  // std::string compares its bytes as unsigned values, a prefix first.
  std::sort(plnames.begin(), plnames.end(),
            [](const tplname& a, const tplname& b) { return a.name < b.name; });
}

step_code process_plname() {
  const tplname& entry = plnames.at(static_cast<size_t>(plnames_pos));
  if (is_anonymous(entry.name)) return step_skipped;

  // Places that name their player by identifier are completed from the list.
  step_code result = step_complete;
  identified_players identified;
  tplay_info info;
  info.name = entry.name;
  const tplnitem* first_missing = nullptr;
  for (const tplnitem& place : entry.places) {
    if (!has_fide_id(place.info)) {
      if (!first_missing) first_missing = &place;
      continue;
    }
    const int32_t position = identified.position_of(place.info);
    if (position < 0) continue;  // not in the list: passed over silently
    load_place(place, info);
    write_identified_tags(place.row, place.side, fideitems[static_cast<size_t>(position)], info);
    if (added_fide_id || added_title || added_elo || added_sex || added_country) {
      result = step_added;
    }
  }
  if (!first_missing) return result;

  // The others all receive the one player the name resolves to; players
  // already known through identifiers stand among the good candidates.
  // A name in Cyrillic letters is searched by its romanisations and settled
  // only when they all point at one player (or, finding nobody, the
  // identifiers name one).
  const std::vector<std::string> romanised = romanised_names(entry.name);
  bool settled;
  if (romanised.empty()) {
    search_exact(entry.name);
    merge_found_positions(identified.positions);
    settled = clear_winner();
  } else {
    settled = search_exact_romanised(romanised);
    const bool found_none = searchres.empty();
    merge_found_positions(identified.positions);
    settled = settled || (found_none && searchres.size() == 1);
  }
  if (searchres.empty()) return step_skipped;  // nothing to offer or choose
  tsearchres chosen = searchres[0];
  if (!settled) {
    load_place(*first_missing, info);
    user_answer answer = ask_user(entry, info, identified, romanised);
    if (!answer.chosen) return answer.code;
    chosen = answer.candidate;
  }
  for (const tplnitem& place : entry.places) {
    if (has_fide_id(place.info)) continue;
    load_place(place, info);
    write_fide_and_tags(info, chosen.index, place.row, place.side);
  }
  return step_added;
}
