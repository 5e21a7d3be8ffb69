// The game table in the plug-in's memory layout. Every block that the
// plug-in sees is allocated here with a 16-byte header whose last four bytes
// hold the element count, so the first element is suitably aligned for
// pointers on every target.
#include "games.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

// The element count sits in bytes 12-15 of this header, read as `first[-1]` through an int32_t
// pointer.
constexpr size_t HEADER = 16;

void* new_dyn_array(size_t count, size_t element_size) {
  // An empty array has no block at all: null stands for zero elements.
  if (count == 0) return nullptr;
  // The count is a 32-bit field.
  if (count > static_cast<size_t>(INT32_MAX) / element_size) throw std::bad_alloc();
  char* block = static_cast<char*>(::operator new(HEADER + count * element_size));
  // Zeroing the block leaves every pointer in a new TTagSlot or TGameRec null until it is filled.
  std::memset(block, 0, HEADER + count * element_size);
  char* first = block + HEADER;
  reinterpret_cast<int32_t*>(first)[-1] = static_cast<int32_t>(count);
  return first;
}

void free_dyn_array(void* first) {
  // Steps back over the header to reach the address operator new returned; null is ignored.
  if (first) ::operator delete(static_cast<char*>(first) - HEADER);
}

const char* const unknown_values[ROSTER_SLOTS] = {"?", "?", "????.??.??", "?", "?", "?", "*"};

std::string_view host_text(const char* text) {
  // The stored count is used rather than scanning for the zero, and a null string gives an empty
  // view.
  return text ? std::string_view(text, static_cast<size_t>(dyn_length(text))) : std::string_view();
}

// Only ASCII letters are folded; any other byte must match exactly.
bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

void free_tag_array(TTagSlot* tags) {
  for (int32_t i = 0; i < dyn_length(tags); ++i) {
    free_host_string(tags[i].name);
    free_host_string(tags[i].value);
  }
  free_dyn_array(tags);
}

// With no games the map is null, which stands for an empty map.
void set_identity_view(gametable& table) {
  free_dyn_array(table.map);
  int32_t count = game_count(table);
  table.map = static_cast<int32_t*>(new_dyn_array(static_cast<size_t>(count), sizeof(int32_t)));
  for (int32_t i = 0; i < count; ++i) table.map[i] = i;
}

}  // namespace

const char* const roster_tags[ROSTER_SLOTS] = {"Event", "Site",  "Date",  "Round",
                                               "White", "Black", "Result"};

char* new_host_string(std::string_view bytes) {
  if (bytes.empty()) return nullptr;
  if (bytes.size() >= static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
  // Allocating one byte more and zeroing it leaves a terminating zero after the copy.
  char* text = static_cast<char*>(new_dyn_array(bytes.size() + 1, 1));
  std::memcpy(text, bytes.data(), bytes.size());
  // The header count is then lowered to the text's length without that zero: for "abc" the block
  // holds a, b, c, 0 and the count reads 3.
  reinterpret_cast<int32_t*>(text)[-1] = static_cast<int32_t>(bytes.size());
  return text;
}

void free_host_string(char* text) {
  free_dyn_array(text);
}

int32_t game_count(const gametable& table) {
  return dyn_length(table.games);
}

void clear_games(gametable& table) {
  // Each row's tag array is freed before the games array that holds the pointers to them.
  for (int32_t row = 0; row < game_count(table); ++row) free_tag_array(table.games[row].tags);
  free_dyn_array(table.games);
  free_dyn_array(table.map);
  table.games = nullptr;
  table.map = nullptr;
  table.movetext.clear();
  // `current` is left untouched, so the current game number survives a reload.
  table.changed = false;
}

void load_games(gametable& table, const pgn_file& file) {
  clear_games(table);
  table.newline = file.newline;
  size_t count = file.games.size();
  table.games = static_cast<TGameRec*>(new_dyn_array(count, sizeof(TGameRec)));
  for (size_t row = 0; row < count; ++row) {
    const pgn_game& game = file.games[row];
    std::vector<const pgn_tag*> roster(ROSTER_SLOTS, nullptr);
    std::vector<const pgn_tag*> extra;
    for (const pgn_tag& tag : game.tags) {
      auto it = std::find_if(roster_tags, roster_tags + ROSTER_SLOTS,
                             [&](const char* name) { return tag.name == name; });
      // Only the first occurrence of a roster tag takes its slot; a second one goes to the extras.
      // Tags White, Foo, White give slot 4 the first White, then Foo and the second White from
      // slot 7.
      if (it != roster_tags + ROSTER_SLOTS && !roster[it - roster_tags])
        roster[it - roster_tags] = &tag;
      else
        extra.push_back(&tag);
    }
    auto* tags =
        static_cast<TTagSlot*>(new_dyn_array(ROSTER_SLOTS + extra.size(), sizeof(TTagSlot)));
    for (int slot = 0; slot < ROSTER_SLOTS; ++slot) {
      // Roster names are always written, so slots 0-6 exist even when the game has none of these
      // tags.
      tags[slot].name = new_host_string(roster_tags[slot]);
      tags[slot].value = new_host_string(roster[slot] ? std::string_view(roster[slot]->value)
                                                      : std::string_view(unknown_values[slot]));
    }
    for (size_t k = 0; k < extra.size(); ++k) {
      tags[ROSTER_SLOTS + k].name = new_host_string(extra[k]->name);
      tags[ROSTER_SLOTS + k].value = new_host_string(extra[k]->value);
    }
    table.games[row].tags = tags;
    // `movetext` is indexed by game row, parallel to `games`.
    table.movetext.push_back(game.movetext);
  }
  set_identity_view(table);
}

pgn_file table_to_pgn(const gametable& table) {
  pgn_file file;
  file.newline = table.newline;
  for (int32_t row = 0; row < game_count(table); ++row) {
    pgn_game game;
    const TTagSlot* tags = table.games[row].tags;
    for (int32_t i = 0; i < dyn_length(tags); ++i)
      game.tags.push_back(
          {std::string(host_text(tags[i].name)), std::string(host_text(tags[i].value))});
    game.movetext = table.movetext[static_cast<size_t>(row)];
    file.games.push_back(std::move(game));
  }
  return file;
}

std::string tag_value(const gametable& table, int32_t row, std::string_view name) {
  if (row < 0 || row >= game_count(table)) return {};
  const TTagSlot* tags = table.games[row].tags;
  for (int32_t i = 0; i < dyn_length(tags); ++i)
    if (host_text(tags[i].name) == name) return std::string(host_text(tags[i].value));
  return {};
}

bool set_tag(gametable& table, int32_t row, const char* name, const char* value) {
  if (row < 0 || row >= game_count(table) || !name || !*name) return false;
  std::string_view wanted(name);
  std::string_view text = value ? std::string_view(value) : std::string_view();
  TTagSlot*& tags = table.games[row].tags;
  int32_t count = dyn_length(tags);
  // The flag is set on every accepted call, even when the new value equals the old one.
  table.changed = true;
  for (int32_t i = 0; i < count; ++i) {
    if (host_text(tags[i].name) == wanted) {
      char* old = tags[i].value;
      // The new string is made before the old one is freed; empty text stores a null value.
      tags[i].value = new_host_string(text);
      free_host_string(old);
      return true;
    }
  }
  auto* grown =
      static_cast<TTagSlot*>(new_dyn_array(static_cast<size_t>(count) + 1, sizeof(TTagSlot)));
  // The slots are copied as pointers, so their strings pass to the new array and only the old
  // array is freed, never its strings.
  std::copy(tags, tags + count, grown);
  grown[count].name = new_host_string(wanted);
  grown[count].value = new_host_string(text);
  free_dyn_array(tags);
  // `tags` refers into the row, so the row now holds the grown array.
  tags = grown;
  return true;
}

void sort_view(gametable& table, std::string_view name) {
  set_identity_view(table);
  if (name.empty()) return;
  int32_t count = game_count(table);
  std::vector<std::string> keys(static_cast<size_t>(count));
  for (int32_t row = 0; row < count; ++row) {
    const TTagSlot* tags = table.games[row].tags;
    for (int32_t i = 0; i < dyn_length(tags); ++i) {
      if (same_name_ignoring_case(host_text(tags[i].name), name)) {
        // Only the first matching tag is used; a row without the tag keeps an empty key and sorts
        // before every row that has a value.
        keys[static_cast<size_t>(row)] = host_text(tags[i].value);
        break;
      }
    }
  }
  // std::string compares bytes as unsigned char, so Cyrillic sorts after Latin.
  std::stable_sort(table.map, table.map + count, [&](int32_t a, int32_t b) {
    return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
  });
}

int32_t row_of_game(const gametable& table, int32_t number) {
  // The number is checked against the map's length, not the game count.
  if (number < 0 || number >= dyn_length(table.map)) return -1;
  return table.map[number];
}
