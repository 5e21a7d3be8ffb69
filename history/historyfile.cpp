// The rating history's file format (history/README.md): encoding, checking
// and lookups.
#include "historyfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "playerlist/playercodes.h"

namespace {

// The file's first eight bytes. open_history refuses any file that does not start with them.
constexpr char MAGIC[8] = {'P', 'I', 'H', 'I', 'S', 'T', '\r', '\n'};
// Written after the magic. open_history refuses every other value and names both numbers in its
// message.
constexpr uint32_t VERSION = 1;
// Magic, version, months, players, body length.
constexpr size_t HEADER_SIZE = 8 + 4 * 4;
// A change's kind, in the low two bits of its head.
enum change_kind : uint32_t { NOT_LISTED = 0, ELO_ONLY = 1, FULL = 2 };
// Months and players a file may claim before its size is looked at.
constexpr uint32_t MAX_MONTHS = 12 * 1100;

// Appends v as four bytes, most significant first, which is the order reader::u32 reads back:
// 0x01020304 becomes 01 02 03 04.
void put_u32(std::string& out, uint32_t v) {
  const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 8), static_cast<char>(v)};
  out.append(b, 4);
}

// Appends v seven bits at a time, lowest first, with the top bit set on every byte but the last.
// 300 becomes 0xAC 0x02, and values below 128 take one byte.
void put_varint(std::string& out, uint32_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

// Maps signed to unsigned so that small changes of either sign stay short varints: 0, -1, 1, -2, 2
// become 0, 1, 2, 3, 4, and -3 becomes 5.
uint32_t zigzag(int32_t v) {
  return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31);
}

// Inverse of zigzag, where the low bit gives the sign: 5 becomes 2 ^ -1 = -3.
int32_t unzigzag(uint32_t v) {
  return static_cast<int32_t>(v >> 1) ^ -static_cast<int32_t>(v & 1);
}

// Reads the file from `at`; every read checks the end, so a damaged file
// fails instead of reading past it.
struct reader {
  // Next byte to read. fail moves it to `end`, so every later read fails too.
  const unsigned char* at;
  const unsigned char* end;
  // Cleared by the first failed read and never set again, so a caller can read several values and
  // check once.
  bool ok = true;

  uint32_t u32() {
    // With fewer than four bytes left the read fails and returns 0.
    if (end - at < 4) return fail();
    uint32_t v = (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
    at += 4;
    return v;
  }
  uint32_t varint() {
    uint32_t v = 0;
    // Takes at most five bytes. An end in mid-number fails, and so does a fifth byte that still
    // has its top bit set.
    for (int shift = 0; shift < 35; shift += 7) {
      if (at == end) return fail();
      const unsigned char b = *at++;
      v |= uint32_t{b & 0x7Fu} << shift;
      if (!(b & 0x80)) return v;
    }
    return fail();
  }
  uint8_t byte() {
    // A byte read past the end comes back as 0.
    if (at == end) return static_cast<uint8_t>(fail());
    return *at++;
  }
  // Returns 0 so that the readers can return its result directly.
  uint32_t fail() {
    ok = false;
    at = end;
    return 0;
  }
};

// One change of a player's state: from month position `position` on.
struct change {
  // Month position from which `state` holds, until the next change.
  uint32_t position = 0;
  history_state state;
};

// Reads one change after the state `now`; false for a malformed one.
bool read_change(reader& in, uint32_t& position, history_state& now) {
  // The head packs the kind into its low two bits and, above them, the distance in month positions
  // from the previous change. That distance is added to the caller's `position`.
  const uint32_t head = in.varint();
  const uint32_t kind = head & 3;
  position += head >> 2;
  // A player who is no longer listed loses rating and title, which matches the state that
  // put_changes and walk_player start from.
  if (kind == NOT_LISTED) {
    now = history_state{};
    now.title = NO_TITLE;
  } else if (kind == ELO_ONLY) {
    // A rating difference needs a listed player to apply to, so it can never be a record's first
    // change.
    if (!now.listed) return false;
    // Example: elo 2400 and a stored 5 (unzigzag gives -3) make 2397. The sum must stay within 16
    // bits.
    const int32_t elo = now.elo + unzigzag(in.varint());
    if (elo < 0 || elo > 0xFFFF) return false;
    now.elo = static_cast<uint16_t>(elo);
  } else if (kind == FULL) {
    const uint32_t elo = in.varint();
    if (elo > 0xFFFF) return false;
    now.listed = true;
    now.elo = static_cast<uint16_t>(elo);
    // The title byte follows the rating, and codes above NO_TITLE are refused.
    now.title = in.byte();
    if (now.title > NO_TITLE) return false;
  } else {
    return false;
  }
  // Reports a read past the end even when the zeros it returned looked valid.
  return in.ok;
}

// Calls `visit(position, state)` for each change of the record at `offset`;
// `visit` returns false to stop early.
template <typename Visit>
void walk_player(const history_view& view, uint32_t offset, Visit visit) {
  // `offset` is relative to view.bytes, as open_history recorded it.
  const auto* base = reinterpret_cast<const unsigned char*>(view.bytes.data());
  reader in{base + offset, base + view.bytes.size()};
  const uint32_t count = in.varint();
  uint32_t position = 0;
  history_state now;
  now.title = NO_TITLE;
  // Stops at the count or at the first malformed change. open_history has already checked every
  // record of a view it opened.
  for (uint32_t i = 0; i < count && read_change(in, position, now); ++i) {
    if (!visit(position, now)) return;
  }
}

// The state changes of one player across the months, from `states` (one per
// month position), written as the file keeps them.
void put_changes(std::string& out, const std::vector<history_state>& states) {
  // The changes are collected in `body` first because their count goes before them in the file.
  std::string body;
  uint32_t count = 0, last_position = 0;
  // Starts as not listed, like the readers, so a player's first listed month is always written in
  // full.
  history_state before;
  before.title = NO_TITLE;
  for (uint32_t p = 0; p < states.size(); ++p) {
    const history_state& s = states[p];
    // A month equal to the one before writes nothing. For players who are not listed, rating and
    // title are not compared.
    if (s.listed == before.listed &&
        (!s.listed || (s.elo == before.elo && s.title == before.title)))
      continue;
    // Distance from the previous change. For the first change this is its own position.
    const uint32_t delta = p - last_position;
    if (!s.listed) {
      put_varint(body, delta << 2 | NOT_LISTED);
    } else if (before.listed && s.title == before.title) {
      put_varint(body, delta << 2 | ELO_ONLY);
      put_varint(body, zigzag(int32_t{s.elo} - int32_t{before.elo}));
    } else {
      put_varint(body, delta << 2 | FULL);
      put_varint(body, s.elo);
      body.push_back(static_cast<char>(s.title));
    }
    last_position = p;
    before = s;
    ++count;
  }
  put_varint(out, count);
  out += body;
}

}  // namespace

// Example: March 2024 is 2024 * 12 + 2 = 24290.
int32_t month_number(int year, int month) {
  return year * 12 + (month - 1);
}

std::string month_text(int32_t month) {
  char text[16];
  // Inverse of month_number for non-negative months: 24290 / 12 = 2024 and 24290 % 12 + 1 = 3,
  // giving "2024-03".
  std::snprintf(text, sizeof text, "%04d-%02d", month / 12, month % 12 + 1);
  return text;
}

int32_t parse_month_text(std::string_view text) {
  // Exactly seven characters with the dash fifth, so signs and spaces are refused.
  if (text.size() != 7 || text[4] != '-') return -1;
  int year = 0, month = 0;
  for (size_t i = 0; i < 7; ++i) {
    if (i == 4) continue;
    if (text[i] < '0' || text[i] > '9') return -1;
    (i < 4 ? year : month) = (i < 4 ? year : month) * 10 + (text[i] - '0');
  }
  if (year < 1900 || year > 2999 || month < 1 || month > 12) return -1;
  return month_number(year, month);
}

bool put_month(rating_history& history, month_list list) {
  // A binary search for the first month not before the new one keeps `months` ascending without
  // sorting.
  auto at = std::lower_bound(history.months.begin(), history.months.end(), list.month,
                             [](const month_list& m, int32_t month) { return m.month < month; });
  if (at != history.months.end() && at->month == list.month) {
    *at = std::move(list);
    return true;
  }
  history.months.insert(at, std::move(list));
  return false;
}

std::string encode_history(const rating_history& history) {
  const size_t n = history.months.size();
  // The players of all months, merged by identifier: one cursor per month.
  std::vector<size_t> cursor(n, 0);
  // The current player's state in each month, rebuilt every round and passed to put_changes.
  std::vector<history_state> states(n);
  std::string body;
  uint32_t players = 0;
  int32_t previous_id = 0;
  for (;;) {
    // Each round takes the smallest identifier under any cursor. This writes every player exactly
    // once only if each month's list is ascending with each player once.
    int32_t id = INT32_MAX;
    bool any = false;
    for (size_t m = 0; m < n; ++m) {
      const auto& list = history.months[m].players;
      if (cursor[m] < list.size()) {
        id = std::min(id, list[cursor[m]].fide_id);
        any = true;
      }
    }
    if (!any) break;
    // A month whose cursor shows this player lists him, and the others mark him as not listed.
    // Example: ids 5 in month 0 only and 7 in both months give a round for 5, then one for 7.
    for (size_t m = 0; m < n; ++m) {
      const auto& list = history.months[m].players;
      history_state& s = states[m];
      if (cursor[m] < list.size() && list[cursor[m]].fide_id == id) {
        s = {true, list[cursor[m]].elo, list[cursor[m]].title};
        ++cursor[m];
      } else {
        s = {false, 0, NO_TITLE};
      }
    }
    // Each identifier is stored as its difference from the one before, starting from 0.
    put_varint(body, static_cast<uint32_t>(id - previous_id));
    previous_id = id;
    put_changes(body, states);
    ++players;
  }
  // Header layout: magic, version, month count, player count and body length. Then come a month
  // number and a player count for each month, then the body.
  std::string out(MAGIC, sizeof MAGIC);
  put_u32(out, VERSION);
  put_u32(out, static_cast<uint32_t>(n));
  put_u32(out, players);
  put_u32(out, static_cast<uint32_t>(body.size()));
  for (const month_list& m : history.months) {
    put_u32(out, static_cast<uint32_t>(m.month));
    put_u32(out, static_cast<uint32_t>(m.players.size()));
  }
  out += body;
  return out;
}

bool open_history(std::string bytes, history_view& view, std::string& error) {
  // Reset first, so a refused file leaves the view empty.
  view = history_view{};
  // An empty file is an empty history, not a damaged one.
  if (bytes.empty()) return true;
  auto refuse = [&](const std::string& why) {
    view = history_view{};
    error = why;
    return false;
  };
  // Files shorter than the fixed 24-byte header stop here, so the four u32 reads below cannot
  // fail.
  if (bytes.size() < HEADER_SIZE || std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) != 0)
    return refuse("not a rating history file");
  const auto* base = reinterpret_cast<const unsigned char*>(bytes.data());
  reader in{base + sizeof MAGIC, base + bytes.size()};
  const uint32_t version = in.u32();
  if (version != VERSION)
    return refuse("rating history version " + std::to_string(version) + ", this program reads " +
                  std::to_string(VERSION));
  const uint32_t months = in.u32(), players = in.u32(), body = in.u32();
  // After the header, exactly 8 bytes per month plus the body must remain: 2 months and a 30-byte
  // body need a 70-byte file. The limits bound the allocations below. A player takes at least two
  // bytes, so a count above the file size cannot be genuine.
  if (months > MAX_MONTHS || players > bytes.size() ||
      static_cast<uint64_t>(months) * 8 + body != static_cast<uint64_t>(in.end - in.at))
    return refuse("the rating history is damaged (its size does not match its header)");
  std::vector<uint32_t> claimed(months);
  for (uint32_t m = 0; m < months; ++m) {
    const int32_t month = static_cast<int32_t>(in.u32());
    claimed[m] = in.u32();
    // Months must be strictly ascending, because month_position_at searches them.
    if (month < 0 || (m > 0 && month <= view.months.back()))
      return refuse("the rating history is damaged (its months are out of order)");
    view.months.push_back(month);
  }
  view.month_players.assign(months, 0);
  view.ids.reserve(players);
  view.offsets.reserve(players);
  // Summed in 64 bits so that identifiers beyond INT32_MAX are caught instead of wrapping.
  int64_t id = 0;
  for (uint32_t p = 0; p < players; ++p) {
    id += in.varint();
    // Identifiers must be positive and strictly ascending so that the lookups can search ids with
    // lower_bound.
    if (!in.ok || id > INT32_MAX || (p > 0 && id <= view.ids.back()) || id <= 0)
      return refuse("the rating history is damaged (player " + std::to_string(p) + ")");
    view.ids.push_back(static_cast<int32_t>(id));
    // Offset of the record's change count, where walk_player starts.
    view.offsets.push_back(static_cast<uint32_t>(in.at - base));
    // Checks the record and counts its months listed.
    const uint32_t count = in.varint();
    uint32_t position = 0, listed_from = 0;
    history_state now;
    now.title = NO_TITLE;
    bool was_listed = false;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t before = position;
      // Each change must fall within the months held and, after the first, move forward by at
      // least one position.
      if (!read_change(in, position, now) || position >= months || (i > 0 && position == before))
        return refuse("the rating history is damaged (player " + std::to_string(id) + ")");
      // The months from the previous change up to this one had the previous state, and those
      // listed are counted. Example: changes at 0 (listed) and 3 (not listed) count positions 0 to
      // 2.
      if (was_listed)
        for (uint32_t m = listed_from; m < position; ++m) ++view.month_players[m];
      listed_from = position;
      was_listed = now.listed;
    }
    // The last state lasts to the final month.
    if (was_listed)
      for (uint32_t m = listed_from; m < months; ++m) ++view.month_players[m];
  }
  // The file is refused if bytes are left over or if the computed counts differ from the header's.
  if (in.at != in.end || view.month_players != claimed)
    return refuse("the rating history is damaged (its counts do not match its players)");
  // The bytes are kept only after every check has passed, and the offsets point into them.
  view.bytes = std::move(bytes);
  return true;
}

int month_position_at(const history_view& view, int32_t month) {
  // Example: with months {24288, 24291}, month 24290 gives position 0, and any month before 24288
  // gives -1.
  auto after = std::upper_bound(view.months.begin(), view.months.end(), month);
  return static_cast<int>(after - view.months.begin()) - 1;
}

history_state player_at(const history_view& view, int32_t fide_id, int position) {
  history_state found;
  found.title = NO_TITLE;
  auto at = std::lower_bound(view.ids.begin(), view.ids.end(), fide_id);
  if (at == view.ids.end() || *at != fide_id) return found;
  // Changes come in ascending position, so the walk stops after the last one at or before
  // `position`. A player who is not held reads as not listed.
  walk_player(view, view.offsets[static_cast<size_t>(at - view.ids.begin())],
              [&](uint32_t p, const history_state& s) {
                if (p > static_cast<uint32_t>(position)) return false;
                found = s;
                return true;
              });
  return found;
}

std::vector<history_state> player_series(const history_view& view, int32_t fide_id) {
  auto at = std::lower_bound(view.ids.begin(), view.ids.end(), fide_id);
  if (at == view.ids.end() || *at != fide_id) return {};
  std::vector<history_state> series(view.months.size(), history_state{false, 0, NO_TITLE});
  walk_player(view, view.offsets[static_cast<size_t>(at - view.ids.begin())],
              [&](uint32_t p, const history_state& s) {
                // Each change holds from its position to the end, until a later change overwrites
                // the tail.
                std::fill(series.begin() + p, series.end(), s);
                return true;
              });
  return series;
}

rating_history expand_history(const history_view& view) {
  rating_history history;
  history.months.resize(view.months.size());
  for (size_t m = 0; m < view.months.size(); ++m) {
    history.months[m].month = view.months[m];
    // Reserves the per-month counts that open_history computed.
    history.months[m].players.reserve(view.month_players[m]);
  }
  // Players are visited in ascending identifier order, so each month's list comes out ascending.
  for (size_t p = 0; p < view.ids.size(); ++p) {
    uint32_t from = 0;
    history_state now{false, 0, NO_TITLE};
    // Appends the current state to months [from, to) when the player is listed.
    auto fill_to = [&](uint32_t to) {
      if (now.listed)
        for (uint32_t m = from; m < to; ++m)
          history.months[m].players.push_back({view.ids[p], now.elo, now.title});
    };
    walk_player(view, view.offsets[p], [&](uint32_t position, const history_state& s) {
      fill_to(position);
      from = position;
      now = s;
      return true;
    });
    // The last state runs to the final month.
    fill_to(static_cast<uint32_t>(view.months.size()));
  }
  return history;
}
