// The game table in the plug-in's layout. The game array is one block with
// a 16-byte header whose last four bytes hold the count; strings and tag
// arrays are carved from the table's heaps (strings.h). Equal strings read
// from a file share one copy (string_sharer).
#include "pgn/games.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <new>
#include <unordered_map>

namespace {

// Room before the first element of each dynamic array: the count sits in the last four bytes, at
// index -1 of the element pointer, and the bytes before it stay zero.
constexpr size_t HEADER = 16;

void* new_dyn_array(size_t count, size_t element_size) {
  // A zero count gives null, the table's form for an empty array. The check keeps count times
  // element_size within INT32_MAX, so the size below cannot overflow: with 4-byte elements, at
  // most INT32_MAX / 4 elements.
  if (count == 0) return nullptr;
  // The count is a 32-bit field.
  if (count > static_cast<size_t>(INT32_MAX) / element_size) throw std::bad_alloc();
  char* block = static_cast<char*>(::operator new(HEADER + count * element_size));
  // The whole block is zeroed, so new strings end in a zero byte and new arrays start with null
  // pointers.
  std::memset(block, 0, HEADER + count * element_size);
  char* first = block + HEADER;
  reinterpret_cast<int32_t*>(first)[-1] = static_cast<int32_t>(count);
  return first;
}

void free_dyn_array(void* first) {
  // Steps back over the header to the pointer operator new returned; null, the empty array, is
  // passed over.
  if (first) ::operator delete(static_cast<char*>(first) - HEADER);
}

// The name string for a tag set_tag appends, shared with earlier ones of
// that name (a few dozen are remembered).
char* added_name(gametable& table, std::string_view name) {
  for (char* known : table.added_names)
    if (host_text(known) == name) return known;
  char* text = heap_string(table.heap, name);
  // Only the first 64 distinct added names are remembered; later new names still get their own
  // string, one per call.
  if (table.added_names.size() < 64) table.added_names.push_back(text);
  return text;
}

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Only ASCII letters are folded, so "white" matches "White", while bytes 0x80 and up must
    // match exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

void set_identity_view(gametable& table) {
  // The old map is freed first; with zero games new_dyn_array returns null and the map stays
  // empty.
  free_dyn_array(table.map);
  table.map = nullptr;
  int32_t count = game_count(table);
  table.map = static_cast<int32_t*>(new_dyn_array(static_cast<size_t>(count), sizeof(int32_t)));
  for (int32_t i = 0; i < count; ++i) table.map[i] = i;
}

// The roster slot of tag `name`, or ROSTER_SLOTS for a tag not in the roster.
int32_t roster_slot(std::string_view name) {
  // The roster names differ in their first letter but for Round and Result.
  int32_t slot;
  // The first letter only picks a candidate; the full, case-sensitive comparison at the end
  // rejects look-alikes: "Elo" picks SLOT_EVENT, fails against "Event" and gives ROSTER_SLOTS.
  switch (name.empty() ? 0 : name[0]) {
    case 'E':
      slot = SLOT_EVENT;
      break;
    case 'S':
      slot = SLOT_SITE;
      break;
    case 'D':
      slot = SLOT_DATE;
      break;
    case 'W':
      slot = SLOT_WHITE;
      break;
    case 'B':
      slot = SLOT_BLACK;
      break;
    case 'R':
      // "Round" and "Result" share the R, so the second letter separates them; "Rating" picks
      // SLOT_RESULT and is then rejected.
      slot = name.size() > 1 && name[1] == 'o' ? SLOT_ROUND : SLOT_RESULT;
      break;
    default:
      return ROSTER_SLOTS;
  }
  static constexpr std::string_view NAMES[ROSTER_SLOTS] = {"Event", "Site",  "Date",  "Round",
                                                           "White", "Black", "Result"};
  return name == NAMES[slot] ? slot : ROSTER_SLOTS;
}

}  // namespace

const char* const roster_tags[ROSTER_SLOTS] = {"Event", "Site",  "Date",  "Round",
                                               "White", "Black", "Result"};
const char* const unknown_values[ROSTER_SLOTS] = {"?", "?", "????.??.??", "?", "?", "?", "*"};

char* new_host_string(std::string_view bytes) {
  if (bytes.empty()) return nullptr;
  // The count field must hold the size plus its terminating zero.
  if (bytes.size() >= static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
  // One byte more than the text, so the zeroed block ends it with a terminating zero; the count is
  // then set to the text's length without it, so "abc" is stored with count 3 and a zero at index
  // 3.
  char* text = static_cast<char*>(new_dyn_array(bytes.size() + 1, 1));
  std::memcpy(text, bytes.data(), bytes.size());
  reinterpret_cast<int32_t*>(text)[-1] = static_cast<int32_t>(bytes.size());
  return text;
}

void free_host_string(char* text) {
  free_dyn_array(text);
}

int32_t game_count(const gametable& table) {
  return dyn_length(table.games);
}

namespace {

template <class Tag>
void slots_of(const Tag* tags, size_t count, int32_t* slots) {
  // Only a roster tag's first occurrence takes its roster slot; repeats and other tags number on
  // from 7, so [White, Foo, White] gives slots 4, 7, 8.
  bool taken[ROSTER_SLOTS] = {};
  int32_t next = ROSTER_SLOTS;
  for (size_t k = 0; k < count; ++k) {
    int32_t roster = roster_slot(tags[k].name);
    if (roster < ROSTER_SLOTS && !taken[roster]) {
      taken[roster] = true;
      slots[k] = roster;
    } else {
      slots[k] = next++;
    }
  }
}

}  // namespace

void tag_slots(const pgn_tag* tags, size_t count, int32_t* slots) {
  slots_of(tags, count, slots);
}

void tag_slots(std::span<const pgn_tag_view> tags, int32_t* slots) {
  slots_of(tags.data(), tags.size(), slots);
}

void clear_games(gametable& table) {
  free_dyn_array(table.games);
  free_dyn_array(table.map);
  table.games = nullptr;
  table.map = nullptr;
  table.changed = false;
  table.offsets = {};
  table.tag_lengths = {};
  table.touched = {};
  table.heap = host_heap{};
  table.strings = host_heap{};
  // The sharer is recycled before the loading state it lives in is replaced by an empty one.
  table.loading.sharer.recycle();
  table.loading = game_loading{};
  table.added_names = {};
}

void begin_loading(gametable& table) {
  clear_games(table);
  for (int slot = 0; slot < ROSTER_SLOTS; ++slot) {
    // The roster names and unknown values are made once here; every row's slots 0-6 start out
    // pointing at these shared strings.
    table.loading.roster[2 * slot] = table.loading.sharer.name(table.strings, 0, roster_tags[slot]);
    table.loading.roster[2 * slot + 1] =
        table.loading.sharer.value(table.strings, 0, unknown_values[slot]);
  }
}

void add_game(gametable& table, const pgn_game_view& game) {
  game_loading& l = table.loading;
  l.sharer.fetch_places(game.tags);
  l.slots.resize(game.tags.size());
  tag_slots(game.tags, l.slots.data());
  // The array has at least the seven roster slots and reaches the highest slot used: a game with
  // only tag Foo gets slots [7] and 8 entries, 0-6 holding the roster defaults.
  size_t count = std::max(static_cast<size_t>(ROSTER_SLOTS), game.tags.size());
  for (int32_t slot : l.slots) count = std::max(count, static_cast<size_t>(slot) + 1);
  auto* tags = static_cast<TTagSlot*>(heap_array(table.heap, count, sizeof(TTagSlot)));
  for (int slot = 0; slot < ROSTER_SLOTS; ++slot) {
    tags[slot].name = l.roster[2 * slot];
    tags[slot].value = l.roster[2 * slot + 1];
  }
  // Names are made before fetch_strings and values are taken after it through fetched_value, the
  // order this function keeps.
  for (size_t k = 0; k < game.tags.size(); ++k)
    tags[l.slots[k]].name = l.sharer.name(table.strings, k, game.tags[k].name);
  l.sharer.fetch_strings();
  l.pending.push_back(tags);
  table.offsets.push_back(game.offset);
  // Kept as 32 bits: the length of the tag section from the game's offset to the end of its last
  // tag line.
  table.tag_lengths.push_back(static_cast<uint32_t>(game.tags_end - game.offset));
  for (size_t k = 0; k < game.tags.size(); ++k) {
    char*& value = tags[l.slots[k]].value;
    value = l.sharer.fetched_value(table.strings, k, game.tags[k].value);
    // The slot's address is noted so finish_loading can swap in the converted value in place once
    // the encoding is known.
    if (!game.tags[k].ascii) l.non_ascii.push_back(&value);
  }
}

void finish_loading(gametable& table, text_encoding encoding, const std::string& newline) {
  std::vector<TTagSlot*> pending = std::move(table.loading.pending);
  std::vector<char**> non_ascii = std::move(table.loading.non_ascii);
  table.loading.sharer.recycle();
  table.loading = game_loading{};
  // An automatic encoding counts as Windows-1251, which is also the one that needs no conversion.
  table.encoding = encoding == text_encoding::automatic ? text_encoding::cp1251 : encoding;
  table.newline = newline;
  if (table.encoding != text_encoding::cp1251) {
    // Shared strings are converted once each.
    std::unordered_map<const char*, char*> converted;
    for (char** value : non_ascii) {
      // Keyed by the shared string, so every slot holding one value gets the same converted copy.
      auto [it, fresh] = converted.emplace(*value, nullptr);
      if (fresh)
        it->second =
            heap_string(table.heap, file_text_to_cp1251(host_text(*value), table.encoding));
      *value = it->second;
    }
  }
  size_t count = pending.size();
  // The game array is built only now, after conversion; with no games it stays null.
  table.games = static_cast<TGameRec*>(new_dyn_array(count, sizeof(TGameRec)));
  for (size_t row = 0; row < count; ++row) table.games[row].tags = pending[row];
  pending = {};
  table.touched.assign(count, false);
  set_identity_view(table);
}

text_encoding detected_encoding(const pgn_text_info& info) {
  // A byte-order mark decides alone; a text with no non-ASCII values and no mark goes to the vote.
  if (info.bom || (info.non_ascii && info.utf8)) return text_encoding::utf8;
  return single_byte_encoding(info.latin_votes, info.cyrillic_votes);
}

void load_games(gametable& table, const pgn_file& file) {
  int32_t current = table.current;
  begin_loading(table);
  std::vector<pgn_tag_view> views;
  for (const pgn_game& game : file.games) {
    views.clear();
    for (const pgn_tag& tag : game.tags)
      views.push_back({tag.name, tag.value, is_ascii(tag.value)});
    add_game(table, {views, game.offset, game.tags_end, game.line});
  }
  finish_loading(table, detected_encoding(file.info), file.info.newline);
  table.current = current;
}

std::string tag_value(const gametable& table, int32_t row, std::string_view name) {
  if (row < 0 || row >= game_count(table)) return {};
  const TTagSlot* tags = table.games[row].tags;
  for (int32_t i = 0; i < dyn_length(tags); ++i)
    if (host_text(tags[i].name) == name) return std::string(host_text(tags[i].value));
  return {};
}

bool set_tag(gametable& table, int32_t row, const char* name, const char* value) try {
  // Every allocation below happens before the row's tags are written, so a throw caught at the end
  // leaves the row as it was.
  if (row < 0 || row >= game_count(table) || !name || !*name) return false;
  std::string_view wanted(name);
  std::string_view text = value ? std::string_view(value) : std::string_view();
  TTagSlot*& tags = table.games[row].tags;
  int32_t count = dyn_length(tags);
  int32_t slot = 0;
  while (slot < count && host_text(tags[slot].name) != wanted) ++slot;
  char* new_value = heap_string(table.heap, text);
  if (slot == count) {
    char* new_name = added_name(table, wanted);
    // Tag arrays keep their capacity before the count; a full one is
    // replaced by one with room for a few more tags, the old one staying in
    // the heap until the table is cleared.
    if (count == 0 || reinterpret_cast<int32_t*>(tags)[-2] == count) {
      auto* grown =
          static_cast<TTagSlot*>(heap_array(table.heap, static_cast<size_t>(count),
                                            sizeof(TTagSlot), static_cast<size_t>(count) + 4));
      std::copy(tags, tags + count, grown);
      tags = grown;
    }
    tags[count].name = new_name;
    // The count grows only after the new slot's name is in place.
    reinterpret_cast<int32_t*>(tags)[-1] = count + 1;
  }
  tags[slot].value = new_value;
  // Rows beyond touched's size are not marked; the table is still flagged as changed.
  if (static_cast<size_t>(row) < table.touched.size())
    table.touched[static_cast<size_t>(row)] = true;
  table.changed = true;
  return true;
} catch (...) {
  return false;
}

void sort_view(gametable& table, std::string_view name) {
  // The map is reset first, so the stable sort starts from row order and equal keys stay in row
  // order.
  set_identity_view(table);
  if (name.empty()) return;
  int32_t count = game_count(table);
  std::vector<std::string_view> keys(static_cast<size_t>(count));
  for (int32_t row = 0; row < count; ++row) {
    const TTagSlot* tags = table.games[row].tags;
    for (int32_t i = 0; i < dyn_length(tags); ++i) {
      if (same_name_ignoring_case(host_text(tags[i].name), name)) {
        // Each row's first matching tag is the key; a row without the tag keeps an empty key and
        // sorts first.
        keys[static_cast<size_t>(row)] = host_text(tags[i].value);
        break;
      }
    }
  }
  // Views compare bytes as unsigned char, so Cyrillic sorts after Latin.
  std::stable_sort(table.map, table.map + count, [&](int32_t a, int32_t b) {
    return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
  });
}

int32_t row_of_game(const gametable& table, int32_t number) {
  // Game numbers outside the map give -1 rather than reading past it.
  if (number < 0 || number >= dyn_length(table.map)) return -1;
  return table.map[number];
}
