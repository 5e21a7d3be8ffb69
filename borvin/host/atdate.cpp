// Ratings at the game's date: the host's pass over what the plug-in wrote.
#include "host/atdate.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>

#include "historyfile.h"
#include "historystore.h"
#include "playerlist/playercodes.h"
#include "host/services.h"

namespace {

// One side's tags as the pass needs them, read as the plug-in reads them:
// a later recognised tag overrides an earlier one.
struct side_tags {
  int64_t fide_id = 0;   // from the FIDE tag; -1: digits too large for any player
  int64_t other_id = 0;  // from the FideId tag, the same way
  uint16_t elo = 0;      // 0: none recognised
  uint8_t title = NO_TITLE;
  std::string_view name;
};

struct row_tags {
  std::string_view date, event_date;
  side_tags side[2];
};

// The pass's counts, by case.
struct at_date_counts {
  long long from_history = 0, not_listed = 0, before_first = 0, after_last = 0, year_only = 0,
            no_date = 0;
};

// A single module-wide state is shared by begin_at_date, the hold_back filter, finish_at_date and
// the summary; it is reset only through end_at_date.
struct at_date_state {
  bool active = false;
  history_view history;
  rating_settings settings;
  at_date_counts counts;
  std::set<int> positions_used;
};
at_date_state state;

int digit(char c) {
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

// A FIDE identifier tag's value: a positive number, -1 for digits too many
// for one, 0 for anything else.
int64_t identifier_of(std::string_view value) {
  // Both an empty value and a value with any non-digit give 0, meaning no identifier.
  if (value.empty()) return 0;
  int64_t v = 0;
  for (char c : value) {
    if (digit(c) < 0) return 0;
    // Capping at 2^40 keeps a long run of digits from overflowing; any value above INT32_MAX then
    // becomes -1. "1503014" gives 1503014, twenty digits give -1, and "0" gives 0.
    v = std::min<int64_t>(v * 10 + digit(c), int64_t{1} << 40);
  }
  return v > INT32_MAX ? -1 : v;
}

uint16_t elo_of(std::string_view value) {
  const int64_t v = identifier_of(value);
  // Only 1-65535 count: "2850" gives 2850, while "70000" or "2850a" give 0.
  return v > 0 && v <= 0xFFFF ? static_cast<uint16_t>(v) : 0;
}

// A year and month from a PGN date; each 0 when unknown.
game_date parse_date(std::string_view text) {
  game_date d;
  if (text.size() < 4) return d;
  int year = 0;
  for (int i = 0; i < 4; ++i) {
    if (digit(text[i]) < 0) return d;
    year = year * 10 + digit(text[i]);
  }
  if (year == 0) return d;
  d.year = year;
  if (text.size() >= 7 && (text[4] == '.' || text[4] == '-' || text[4] == '/') &&
      digit(text[5]) >= 0 && digit(text[6]) >= 0) {
    const int month = digit(text[5]) * 10 + digit(text[6]);
    if (month >= 1 && month <= 12) d.month = month;
  }
  return d;
}

row_tags read_row(int32_t row) {
  row_tags r;
  const TTagSlot* tags = host_games.games[row].tags;
  const int32_t count = dyn_length(tags);
  // Date and the names come from their fixed roster slots; every other recognised tag is searched
  // from slot 7 on.
  if (count > SLOT_DATE) r.date = host_text(tags[SLOT_DATE].value);
  for (int s = 0; s < 2; ++s)
    if (count > SLOT_WHITE + s) r.side[s].name = host_text(tags[SLOT_WHITE + s].value);
  for (int32_t i = ROSTER_SLOTS; i < count; ++i) {
    const std::string_view name = host_text(tags[i].name), value = host_text(tags[i].value);
    if (name == "EventDate") {
      r.event_date = value;
      continue;
    }
    const int s = name.starts_with("White") ? 0 : name.starts_with("Black") ? 1 : -1;
    if (s < 0) continue;
    side_tags& side = r.side[s];
    // "White" and "Black" are both five letters, so the rest is the field.
    const std::string_view field = name.substr(5);
    if (field == "FIDE") {
      // A value that is not recognised leaves the earlier one in place: WhiteElo "2500" followed
      // by WhiteElo "x" keeps 2500.
      if (int64_t id = identifier_of(value)) side.fide_id = id;
    } else if (field == "FideId") {
      if (int64_t id = identifier_of(value)) side.other_id = id;
    } else if (field == "Elo") {
      if (uint16_t elo = elo_of(value)) side.elo = elo;
    } else if (field == "Title") {
      if (uint8_t t = title_code(value); t != NO_TITLE) side.title = t;
    }
  }
  return r;
}

// The side's identifier: its FIDE tag's, else its FideId tag's; 0 none.
int64_t identifier(const side_tags& side) {
  // A FIDE tag of -1 (too many digits) is non-zero and so wins over a valid FideId.
  return side.fide_id != 0 ? side.fide_id : side.other_id;
}

bool anonymous(std::string_view name) {
  constexpr std::string_view word = "anonymous";
  if (name.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if ((name[i] >= 'A' && name[i] <= 'Z' ? name[i] - 'A' + 'a' : name[i]) != word[i]) return false;
  return true;
}

// Whether the history decides the side's Elo and title.
bool decided_by_history(const row_tags& r, int side, date_case& which, int& position) {
  const side_tags& s = r.side[side];
  // Sides without an identifier or with an anonymous name are never held back, so they keep the
  // plug-in's writes.
  if (identifier(s) == 0 || anonymous(s.name)) return false;
  which = classify_date(state.history.months, date_of_game(r.date, r.event_date), position);
  return which == date_case::from_history || which == date_case::before_first;
}

// Holds back the plug-in's Elo and Title writes of the sides the pass decides.
bool hold_back(INT row, const char* tag, const char* /*value*/) {
  // Returning true holds the write back. Only WhiteElo, WhiteTitle, BlackElo and BlackTitle are
  // affected, and the row is read as it stands at the moment of the write.
  if (!tag || row < 0 || row >= game_count(host_games)) return false;
  const std::string_view name(tag);
  const int side = name.starts_with("White") ? 0 : name.starts_with("Black") ? 1 : -1;
  if (side < 0 || (name.substr(5) != "Elo" && name.substr(5) != "Title")) return false;
  date_case which;
  int position;
  return decided_by_history(read_row(row), side, which, position);
}

void write(int32_t row, int side, const char* field, const std::string& value, at_date_note note) {
  const std::string tag = std::string(side == 0 ? "White" : "Black") + field;
  // The note is given only when set_tag accepted the write.
  if (set_tag(host_games, row, tag.c_str(), value.c_str()) && note) note(row, tag.c_str());
}

// The plug-in's rule for a field: the history has a value, and the game has
// none or, replacing allowed, another.
bool should_write(bool save, bool has, bool game_has, bool overwrite, bool differ) {
  // With the history at 2700, the game at 2650 and overwrite off, nothing is written; with
  // overwrite on, the differing value is written.
  return save && has && (!game_has || (overwrite && differ));
}

}  // namespace

game_date date_of_game(std::string_view date, std::string_view event_date) {
  const game_date d = parse_date(date), e = parse_date(event_date);
  if (d.month) return d;
  if (e.month) return e;
  return d.year ? d : e;
}

date_case classify_date(const std::vector<int32_t>& months, game_date date, int& position) {
  position = -1;
  if (months.empty() || date.year == 0) return date_case::no_date;
  // The first year is the first month number divided by 12.
  const int first_year = months.front() / 12;
  if (date.month == 0)
    return date.year < first_year ? date_case::before_first : date_case::year_only;
  const int32_t month = month_number(date.year, date.month);
  if (month < months.front()) return date_case::before_first;
  if (month > months.back()) return date_case::after_last;
  // upper_bound minus one is the latest month not after the game's. For months {A, B, C} and a
  // game month between B and C, this gives 1; it is at least 0 because the month is at least the
  // first.
  position =
      static_cast<int>(std::upper_bound(months.begin(), months.end(), month) - months.begin()) - 1;
  return date_case::from_history;
}

rating_settings read_rating_settings(const std::string& home) {
  rating_settings s;
  std::ifstream in(std::filesystem::path(home) / "player_info.dat", std::ios::binary);
  if (!in) return s;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The stored order: save title, sex, Elo, country; overwrite title, sex,
  // Elo, country; rename.
  auto flag = [&](size_t i) { return i < bytes.size() && bytes[i] != 0; };
  s.save_title = flag(0);
  s.save_elo = flag(2);
  s.overwrite_title = flag(4);
  s.overwrite_elo = flag(6);
  return s;
}

bool begin_at_date(const std::string& home, std::string& message) {
  // Resetting first means a failure below leaves no filter installed and no earlier state behind.
  end_at_date();
  const std::string path = history_file(home);
  if (!load_history(path, state.history, message)) return false;
  if (state.history.months.empty()) {
    message = path + ": no rating history; build one with fidelist history add";
    return false;
  }
  state.settings = read_rating_settings(home);
  state.active = true;
  // The filter is installed last, once the history and settings it relies on are in place.
  set_tag_filter(hold_back);
  return true;
}

void finish_at_date(int32_t first, int32_t end, unsigned sides, at_date_note note) {
  // The filter is cleared before anything else, even when no pass is active.
  set_tag_filter(nullptr);
  if (!state.active) return;
  const rating_settings& settings = state.settings;
  // The range is clamped to the rows that exist, with `first` raised to 0.
  end = std::min(end, game_count(host_games));
  for (int32_t row = std::max(first, 0); row < end; ++row) {
    const row_tags r = read_row(row);
    for (int side = 0; side < 2; ++side) {
      if (!(sides & (1u << side))) continue;
      const side_tags& s = r.side[side];
      date_case which;
      int position = -1;
      // This is the same test decided_by_history makes first; such sides are skipped before
      // anything is counted.
      if (identifier(s) == 0 || anonymous(s.name)) continue;
      // Only `which` and `position` are used; for a from_history date the position is at least 0.
      decided_by_history(r, side, which, position);
      switch (which) {
        case date_case::after_last:
          ++state.counts.after_last;
          continue;
        case date_case::year_only:
          ++state.counts.year_only;
          continue;
        case date_case::no_date:
          ++state.counts.no_date;
          continue;
        case date_case::before_first:
          ++state.counts.before_first;
          continue;  // nothing from the run: the plug-in's writes were held back
        case date_case::from_history:
          break;
      }
      ++state.counts.from_history;
      state.positions_used.insert(position);
      const int64_t id = identifier(s);
      history_state h{false, 0, NO_TITLE};
      // An identifier of -1 keeps the unlisted default with no Elo and no title, so the side
      // counts as not listed and nothing is written for it.
      if (id > 0) h = player_at(state.history, static_cast<int32_t>(id), position);
      if (!h.listed) ++state.counts.not_listed;
      // A history title below NO_TITLE counts as present. A side with no title in its tags always
      // gets one when saving titles is on.
      if (should_write(settings.save_title, h.title < NO_TITLE, s.title != NO_TITLE,
                       settings.overwrite_title, s.title != h.title))
        write(row, side, "Title", std::string(title_text(h.title)), note);
      if (should_write(settings.save_elo, h.elo != 0, s.elo != 0, settings.overwrite_elo,
                       s.elo != h.elo))
        write(row, side, "Elo", std::to_string(h.elo), note);
    }
  }
  // Clearing the flag makes a second call do nothing, while the counts remain for the summary.
  state.active = false;
}

void print_at_date_summary(std::ostream& out) {
  const history_view& h = state.history;
  const at_date_counts& c = state.counts;
  // front() and back() rely on begin_at_date having loaded a non-empty history.
  out << "  at date:  history " << month_text(h.months.front()) << " to "
      << month_text(h.months.back()) << " (" << h.months.size() << " months); used:";
  if (state.positions_used.empty()) out << " none";
  size_t shown = 0;
  for (int p : state.positions_used) {
    // The set iterates positions in ascending order, so months are shown in order: with 15 used,
    // twelve are listed, then "and 3 more".
    if (++shown > 12) {
      out << " and " << state.positions_used.size() - 12 << " more";
      break;
    }
    out << ' ' << month_text(h.months[static_cast<size_t>(p)]);
  }
  out << "\n            sides from the month in force: " << c.from_history
      << " (not in its list: " << c.not_listed << ")\n"
      << "            before the first month: " << c.before_first
      << " (no Elo or title from the run)\n"
      << "            as tagged from players.dat: " << c.after_last << " after the last month, "
      << c.year_only << " with a year only, " << c.no_date << " without a date\n";
}

void end_at_date() {
  set_tag_filter(nullptr);
  // Counts, used months and settings all go back to their defaults along with the history.
  state = at_date_state{};
}
