// The game table in the plug-in's layout. The game array is one block with
// a 16-byte header whose last four bytes hold the count; strings and tag
// arrays are carved from the table's heap with an 8-byte header, count in
// its last four bytes and capacity in its first four, so the first element
// is aligned for pointers on every target. Equal strings read from a file share one copy: the
// plug-in only reads them, and set_tag puts a fresh string into the slot it changes.
#include "pgn/games.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <new>
#include <unordered_map>

namespace {

constexpr size_t HEADER = 16;
constexpr size_t HEAP_HEADER = 8;
constexpr size_t HEAP_BLOCK = size_t{1} << 20;
constexpr size_t MAX_SHARED = size_t{1} << 20;  // strings remembered while loading
constexpr size_t PLACE_CACHE_SIZE = 256;        // cached strings per tag place

void* new_dyn_array(size_t count, size_t element_size) {
  if (count == 0) return nullptr;
  // The count is a 32-bit field.
  if (count > static_cast<size_t>(INT32_MAX) / element_size) throw std::bad_alloc();
  char* block = static_cast<char*>(::operator new(HEADER + count * element_size));
  std::memset(block, 0, HEADER + count * element_size);
  char* first = block + HEADER;
  reinterpret_cast<int32_t*>(first)[-1] = static_cast<int32_t>(count);
  return first;
}

void free_dyn_array(void* first) {
  if (first) ::operator delete(static_cast<char*>(first) - HEADER);
}

// `count` elements of `element_size` bytes from the heap, zeroed, with the
// count before them and, before the count, room for `capacity` elements.
void* heap_array(host_heap& heap, size_t count, size_t element_size, size_t capacity = 0) {
  capacity = std::max(capacity, count);
  if (capacity == 0) return nullptr;
  if (capacity > static_cast<size_t>(INT32_MAX) / element_size) throw std::bad_alloc();
  size_t bytes = (HEAP_HEADER + capacity * element_size + 7) & ~size_t{7};
  if (heap.blocks.empty() || heap.size - heap.used < bytes) {
    size_t size = std::max(bytes, HEAP_BLOCK);
    heap.blocks.emplace_back(new char[size]);
    heap.size = size;
    heap.used = 0;
  }
  char* block = heap.blocks.back().get() + heap.used;
  heap.used += bytes;
  std::memset(block, 0, bytes);
  char* first = block + HEAP_HEADER;
  reinterpret_cast<int32_t*>(first)[-1] = static_cast<int32_t>(count);
  reinterpret_cast<int32_t*>(first)[-2] = static_cast<int32_t>(capacity);
  return first;
}

char* heap_string(host_heap& heap, std::string_view bytes) {
  if (bytes.empty()) return nullptr;
  auto* text = static_cast<char*>(heap_array(heap, bytes.size() + 1, 1));
  std::memcpy(text, bytes.data(), bytes.size());
  reinterpret_cast<int32_t*>(text)[-1] = static_cast<int32_t>(bytes.size());
  return text;
}

// A hash of short texts (tag names and values), eight bytes at a step.
uint64_t text_hash(std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  uint64_t h = n * 0x9E3779B97F4A7C15ULL;
  auto mix = [&h](uint64_t word) {
    h = (h ^ word) * 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 31;
  };
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    mix(word);
  }
  if (n > 0) {
    // The last eight bytes of a longer text, or the few bytes of a short one.
    uint64_t word = 0;
    if (bytes.size() >= 8)
      std::memcpy(&word, bytes.data() + bytes.size() - 8, 8);
    else
      for (size_t i = 0; i < n; ++i) word |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    mix(word);
  }
  h ^= h >> 29;
  h *= 0x94D049BB133111EBULL;
  return h ^ (h >> 32);
}

// A host string with the bytes `bytes` (hash `hash`), shared with an equal
// one made before. Up to MAX_SHARED strings are remembered; later ones are
// not shared.
char* shared_string(gametable& table, std::string_view bytes, uint64_t hash) {
  game_loading& l = table.loading;
  if (l.shared.empty()) l.shared.resize(size_t{1} << 16);
  size_t mask = l.shared.size() - 1;
  size_t i = static_cast<size_t>(hash) & mask;
  for (; l.shared[i].text; i = (i + 1) & mask)
    if (l.shared[i].hash == hash && host_text(l.shared[i].text) == bytes) return l.shared[i].text;
  char* text = heap_string(table.strings, bytes);
  if (l.shared_count >= MAX_SHARED) return text;
  l.shared[i] = {text, hash};
  if (++l.shared_count * 2 > l.shared.size()) {
    std::vector<game_loading::entry> grown(l.shared.size() * 2);
    size_t grown_mask = grown.size() - 1;
    for (const game_loading::entry& e : l.shared) {
      if (!e.text) continue;
      size_t k = static_cast<size_t>(e.hash) & grown_mask;
      while (grown[k].text) k = (k + 1) & grown_mask;
      grown[k] = e;
    }
    l.shared.swap(grown);
  }
  return text;
}

// The small cache of strings for the name (`which` 0) or value (1) of a
// game's tag k, and the entry for `hash` in it. Each place in a game has a
// cache of its own in front of the shared strings: a file's results,
// rounds, sites and tag names come from a few values, kept at hand there.
size_t place_index(game_loading& l, size_t k, int which, uint64_t hash) {
  size_t place = 2 * k + static_cast<size_t>(which);
  if ((place + 1) * PLACE_CACHE_SIZE > l.by_place.size())
    l.by_place.resize((place + 1) * PLACE_CACHE_SIZE);
  return place * PLACE_CACHE_SIZE + (hash >> 32) % PLACE_CACHE_SIZE;
}

bool holds(const game_loading::entry& e, uint64_t hash, std::string_view bytes) {
  return e.text && e.hash == hash && host_text(e.text) == bytes;
}

char* tag_string(gametable& table, size_t k, int which, std::string_view bytes) {
  if (bytes.empty()) return nullptr;
  // Tag names mostly come in the same order game after game.
  std::vector<char*>& last = table.loading.last_names;
  if (which == 0 && k < last.size() && host_text(last[k]) == bytes) return last[k];
  uint64_t hash = text_hash(bytes);
  game_loading::entry& e = table.loading.by_place[place_index(table.loading, k, which, hash)];
  if (!holds(e, hash, bytes)) e = {shared_string(table, bytes, hash), hash};
  if (which == 0) {
    if (k >= last.size()) last.resize(k + 1);
    last[k] = e.text;
  }
  return e.text;
}

// The strings for the values of a game's tags come in three steps, so the
// memory waits of the values the small caches miss overlap with each other
// and with the rest of the game's work: their places in the shared table
// are fetched ahead, then the strings there, then the values are looked up.
void fetch_value_places(gametable& table, std::span<const pgn_tag_view> tags) {
  game_loading& l = table.loading;
  if (l.shared.empty()) l.shared.resize(size_t{1} << 16);
  const size_t n = tags.size(), mask = l.shared.size() - 1;
  l.hashes.resize(n);
  l.places.resize(n);
  l.missed.clear();
  for (size_t k = 0; k < n; ++k) {
    uint64_t hash = text_hash(tags[k].value);
    l.hashes[k] = hash;
    l.places[k] = place_index(l, k, 1, hash);
    const game_loading::entry& e = l.by_place[l.places[k]];
    if (e.hash != hash || !e.text) {
      __builtin_prefetch(&l.shared[hash & mask]);
      l.missed.push_back(k);
    }
  }
}

void fetch_value_strings(gametable& table) {
  game_loading& l = table.loading;
  const size_t mask = l.shared.size() - 1;
  for (size_t k : l.missed) {
    // The entry with the value's hash, where the lookup will compare the string.
    const uint64_t hash = l.hashes[k];
    for (size_t i = hash & mask; l.shared[i].text; i = (i + 1) & mask) {
      if (l.shared[i].hash == hash) {
        __builtin_prefetch(l.shared[i].text - HEAP_HEADER);
        break;
      }
    }
  }
}

char* value_string(gametable& table, size_t k, std::string_view bytes) {
  if (bytes.empty()) return nullptr;
  game_loading& l = table.loading;
  game_loading::entry& e = l.by_place[l.places[k]];
  if (!holds(e, l.hashes[k], bytes)) e = {shared_string(table, bytes, l.hashes[k]), l.hashes[k]};
  return e.text;
}

// The name string for a tag set_tag appends, shared with earlier ones of
// that name (a few dozen are remembered).
char* added_name(gametable& table, std::string_view name) {
  for (char* known : table.added_names)
    if (host_text(known) == name) return known;
  char* text = heap_string(table.heap, name);
  if (table.added_names.size() < 64) table.added_names.push_back(text);
  return text;
}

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

void set_identity_view(gametable& table) {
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
  if (bytes.size() >= static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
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
  table.loading = game_loading{};
  table.added_names = {};
}

void begin_loading(gametable& table) {
  clear_games(table);
  for (int slot = 0; slot < ROSTER_SLOTS; ++slot) {
    table.loading.roster[2 * slot] = tag_string(table, 0, 0, roster_tags[slot]);
    table.loading.roster[2 * slot + 1] = tag_string(table, 0, 1, unknown_values[slot]);
  }
}

void add_game(gametable& table, const pgn_game_view& game) {
  game_loading& l = table.loading;
  fetch_value_places(table, game.tags);
  l.slots.resize(game.tags.size());
  tag_slots(game.tags, l.slots.data());
  size_t count = std::max(static_cast<size_t>(ROSTER_SLOTS), game.tags.size());
  for (int32_t slot : l.slots) count = std::max(count, static_cast<size_t>(slot) + 1);
  auto* tags = static_cast<TTagSlot*>(heap_array(table.heap, count, sizeof(TTagSlot)));
  for (int slot = 0; slot < ROSTER_SLOTS; ++slot) {
    tags[slot].name = l.roster[2 * slot];
    tags[slot].value = l.roster[2 * slot + 1];
  }
  for (size_t k = 0; k < game.tags.size(); ++k)
    tags[l.slots[k]].name = tag_string(table, k, 0, game.tags[k].name);
  fetch_value_strings(table);
  l.pending.push_back(tags);
  table.offsets.push_back(game.offset);
  table.tag_lengths.push_back(static_cast<uint32_t>(game.tags_end - game.offset));
  for (size_t k = 0; k < game.tags.size(); ++k) {
    char*& value = tags[l.slots[k]].value;
    value = value_string(table, k, game.tags[k].value);
    if (!game.tags[k].ascii) l.non_ascii.push_back(&value);
  }
}

void finish_loading(gametable& table, text_encoding encoding, const std::string& newline) {
  std::vector<TTagSlot*> pending = std::move(table.loading.pending);
  std::vector<char**> non_ascii = std::move(table.loading.non_ascii);
  table.loading = game_loading{};
  table.encoding = encoding == text_encoding::utf8 ? text_encoding::utf8 : text_encoding::cp1251;
  table.newline = newline;
  if (table.encoding == text_encoding::utf8) {
    // Shared strings are converted once each.
    std::unordered_map<const char*, char*> converted;
    for (char** value : non_ascii) {
      auto [it, fresh] = converted.emplace(*value, nullptr);
      if (fresh) it->second = heap_string(table.heap, utf8_to_cp1251(host_text(*value)));
      *value = it->second;
    }
  }
  size_t count = pending.size();
  table.games = static_cast<TGameRec*>(new_dyn_array(count, sizeof(TGameRec)));
  for (size_t row = 0; row < count; ++row) table.games[row].tags = pending[row];
  pending = {};
  table.touched.assign(count, false);
  set_identity_view(table);
}

text_encoding detected_encoding(const pgn_text_info& info) {
  return info.bom || (info.non_ascii && info.utf8) ? text_encoding::utf8 : text_encoding::cp1251;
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
    reinterpret_cast<int32_t*>(tags)[-1] = count + 1;
  }
  tags[slot].value = new_value;
  if (static_cast<size_t>(row) < table.touched.size())
    table.touched[static_cast<size_t>(row)] = true;
  table.changed = true;
  return true;
} catch (...) {
  return false;
}

void sort_view(gametable& table, std::string_view name) {
  set_identity_view(table);
  if (name.empty()) return;
  int32_t count = game_count(table);
  std::vector<std::string_view> keys(static_cast<size_t>(count));
  for (int32_t row = 0; row < count; ++row) {
    const TTagSlot* tags = table.games[row].tags;
    for (int32_t i = 0; i < dyn_length(tags); ++i) {
      if (same_name_ignoring_case(host_text(tags[i].name), name)) {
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
  if (number < 0 || number >= dyn_length(table.map)) return -1;
  return table.map[number];
}
