// Player resolution: the exact search, its automatic pick, the search window
// and the extended search.
#include "tagging/resolve.h"

#include "host/hostapi.h"
#include "playerlist/fidecodes.h"
#include "shell/usermsg.h"
#include "tagging/romanise.h"
#include "windows/plsearchwnd.h"

namespace {

// search_limit while the extended search runs, and at every other time.
constexpr int32_t EXTENDED_LIMIT = 20;
constexpr int32_t NORMAL_LIMIT = 10;

// Puts search_limit back to its normal value when the extended search ends,
// also when it ends by a throw.
struct extended_limit {
  extended_limit() { search_limit = EXTENDED_LIMIT; }
  ~extended_limit() { search_limit = NORMAL_LIMIT; }
  extended_limit(const extended_limit&) = delete;
  extended_limit& operator=(const extended_limit&) = delete;
};

// Fills the rows, anchors the window at the cursor and runs it.
INT ask_user(HWND parent, const wstr& caption, bool extended_row) {
  fill_search_list();
  POINT cursor = {0, 0};
  GetCursorPos(&cursor);
  *host_int_object(OBJ_SCREEN_X) = cursor.x;
  *host_int_object(OBJ_SCREEN_Y) = cursor.y;
  return show_search_window(parent, caption, extended_row, false);
}

// The candidate chosen by row r, when r is a candidate row.
std::optional<tsearchres> candidate(INT r) {
  if (r < 0 || static_cast<size_t>(r) >= searchres.size()) return std::nullopt;
  return searchres[static_cast<size_t>(r)];
}

}  // namespace

bool clear_winner() {
  return searchres.size() == 1 ||
         (searchres.size() > 1 && searchres[0].score == 1 && searchres[1].score > 1);
}

void fill_search_list() {
  search_list.clear();
  for (const tsearchres& c : searchres) {
    int32_t id = c.index >= 0 && static_cast<size_t>(c.index) < fideitems.size()
                     ? fideitems[static_cast<size_t>(c.index)].fide_id
                     : 0;
    search_list.push_back({ansi_to_wide(candidate_line(c.index)), id});
  }
}

std::string describe_player(const tplay_info& info) {
  std::string text = info.name;
  if (std::string_view code = federation_code(info.federation); !code.empty()) {
    text += " (" + std::string(code) + ")";
  }
  if (std::string_view title = title_text(info.title); !title.empty()) {
    text += ",  " + std::string(title);
  }
  if (info.elo != 0) text += ",  " + int_to_text(info.elo) + " ELO";
  return text;
}

std::optional<tsearchres> resolve_player(const tplay_info& info) {
  // A name in Cyrillic letters is searched by its romanisations, and settled
  // only when they all point at one player.
  const std::vector<std::string> romanised = romanised_names(info.name);
  bool settled;
  if (romanised.empty()) {
    search_exact(info.name);
    settled = clear_winner();
  } else {
    settled = search_exact_romanised(romanised);
  }
  if (searchres.empty()) {
    show_message(
        U16("Ничего не могу добавить"),
        U16("Не могу найти игрока, похожего на ") + ansi_to_wide(info.name) + U16(" в базе FIDE"),
        1);
    return std::nullopt;
  }
  if (settled) return searchres[0];

  HWND parent = host_main_window();
  const wstr caption = U16("Поиск в FIDE для ") + ansi_to_wide(describe_player(info));
  const INT candidates = static_cast<INT>(searchres.size());
  INT r = ask_user(parent, caption, true);
  if (r != candidates) return candidate(r);  // "Расширенный поиск..." is row n

  {
    extended_limit limit;
    if (romanised.empty()) {
      search_extended(info.name);
    } else {
      search_extended_romanised(romanised);
    }
  }
  return candidate(ask_user(parent, caption, false));
}
