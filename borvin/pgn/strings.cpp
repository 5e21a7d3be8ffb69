// Heap blocks hold strings and arrays with an 8-byte header, count in its
// last four bytes and capacity in its first four, so the first element is
// aligned for pointers on every target.
#include "pgn/strings.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "plugcommon.h"

namespace {

constexpr size_t HEAP_HEADER = 8;
constexpr size_t HEAP_BLOCK = size_t{1} << 20;
// A heap's first block; each next one is twice the last, up to HEAP_BLOCK, so
// a small file takes little memory.
constexpr size_t HEAP_FIRST_BLOCK = size_t{16} << 10;
constexpr size_t MAX_SHARED = size_t{1} << 20;  // strings remembered while loading
// Entries of the shared strings' table at first: small, so a small file costs
// little, doubled as it fills.
constexpr size_t SHARED_START = 256;
constexpr size_t PLACE_CACHE_SIZE = 256;  // cached strings per tag place
// Tags past this place in a game share one cache: a game of a million tags
// costs no more cache than one of CACHED_PLACES.
constexpr size_t CACHED_PLACES = 32;

// A host string's bytes; empty for null.
std::string_view text_of(const char* text) {
  return text ? std::string_view(text, static_cast<size_t>(dyn_length(text))) : std::string_view();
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

bool holds(const char* text, uint64_t entry_hash, uint64_t hash, std::string_view bytes) {
  return text && entry_hash == hash && text_of(text) == bytes;
}

}  // namespace

void* heap_array(host_heap& heap, size_t count, size_t element_size, size_t capacity) {
  capacity = std::max(capacity, count);
  if (capacity == 0) return nullptr;
  if (capacity > static_cast<size_t>(INT32_MAX) / element_size) throw std::bad_alloc();
  size_t bytes = (HEAP_HEADER + capacity * element_size + 7) & ~size_t{7};
  if (heap.blocks.empty() || heap.size - heap.used < bytes) {
    const size_t step =
        heap.blocks.empty() ? HEAP_FIRST_BLOCK : std::min(HEAP_BLOCK, 2 * heap.size);
    size_t size = std::max(bytes, step);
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
  // Its count and the terminating zero must fit the 32-bit field, as in
  // heap_array (which would see 0 where size + 1 wraps around).
  if (bytes.size() >= static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
  auto* text = static_cast<char*>(heap_array(heap, bytes.size() + 1, 1));
  std::memcpy(text, bytes.data(), bytes.size());
  reinterpret_cast<int32_t*>(text)[-1] = static_cast<int32_t>(bytes.size());
  return text;
}

// A host string with the bytes `bytes` (hash `hash`), shared with an equal
// one made before. Up to MAX_SHARED strings are remembered; later ones are
// not shared.
char* string_sharer::shared_string(host_heap& heap, std::string_view bytes, uint64_t hash) {
  if (shared_.empty()) shared_.resize(SHARED_START);
  size_t mask = shared_.size() - 1;
  size_t i = static_cast<size_t>(hash) & mask;
  for (; shared_[i].text; i = (i + 1) & mask)
    if (shared_[i].hash == hash && text_of(shared_[i].text) == bytes) return shared_[i].text;
  char* text = heap_string(heap, bytes);
  if (shared_count_ >= MAX_SHARED) return text;
  shared_[i] = {text, hash};
  if (++shared_count_ * 2 > shared_.size()) {
    std::vector<entry> grown(shared_.size() * 2);
    size_t grown_mask = grown.size() - 1;
    for (const entry& e : shared_) {
      if (!e.text) continue;
      size_t k = static_cast<size_t>(e.hash) & grown_mask;
      while (grown[k].text) k = (k + 1) & grown_mask;
      grown[k] = e;
    }
    shared_.swap(grown);
  }
  return text;
}

// The small cache of strings for the name (`which` 0) or value (1) of a
// game's tag k, and the entry for `hash` in it. Each place in a game has a
// cache of its own in front of the shared strings: a file's results,
// rounds, sites and tag names come from a few values, kept at hand there.
size_t string_sharer::place_index(size_t k, int which, uint64_t hash) {
  size_t place = 2 * std::min(k, CACHED_PLACES) + static_cast<size_t>(which);
  if (by_place_.capacity() == 0) by_place_.swap(spare_place_caches());
  if ((place + 1) * PLACE_CACHE_SIZE > by_place_.size())
    by_place_.resize((place + 1) * PLACE_CACHE_SIZE);
  return place * PLACE_CACHE_SIZE + (hash >> 32) % PLACE_CACHE_SIZE;
}

char* string_sharer::place_string(host_heap& heap, size_t k, int which, std::string_view bytes) {
  if (bytes.empty()) return nullptr;
  // Tag names mostly come in the same order game after game.
  if (which == 0 && k < last_names_.size() && text_of(last_names_[k]) == bytes)
    return last_names_[k];
  uint64_t hash = text_hash(bytes);
  entry& e = by_place_[place_index(k, which, hash)];
  if (!holds(e.text, e.hash, hash, bytes)) e = {shared_string(heap, bytes, hash), hash};
  if (which == 0) {
    if (k >= last_names_.size()) last_names_.resize(k + 1);
    last_names_[k] = e.text;
  }
  return e.text;
}

char* string_sharer::name(host_heap& heap, size_t k, std::string_view bytes) {
  return place_string(heap, k, 0, bytes);
}

char* string_sharer::value(host_heap& heap, size_t k, std::string_view bytes) {
  return place_string(heap, k, 1, bytes);
}

void string_sharer::fetch_places(std::span<const pgn_tag_view> tags) {
  if (shared_.empty()) shared_.resize(SHARED_START);
  const size_t n = tags.size(), mask = shared_.size() - 1;
  hashes_.resize(n);
  places_.resize(n);
  missed_.clear();
  for (size_t k = 0; k < n; ++k) {
    uint64_t hash = text_hash(tags[k].value);
    hashes_[k] = hash;
    places_[k] = place_index(k, 1, hash);
    const entry& e = by_place_[places_[k]];
    if (e.hash != hash || !e.text) {
      __builtin_prefetch(&shared_[hash & mask]);
      missed_.push_back(k);
    }
  }
}

void string_sharer::fetch_strings() {
  const size_t mask = shared_.size() - 1;
  for (size_t k : missed_) {
    // The entry with the value's hash, where the lookup will compare the string.
    const uint64_t hash = hashes_[k];
    for (size_t i = hash & mask; shared_[i].text; i = (i + 1) & mask) {
      if (shared_[i].hash == hash) {
        __builtin_prefetch(shared_[i].text - HEAP_HEADER);
        break;
      }
    }
  }
}

char* string_sharer::fetched_value(host_heap& heap, size_t k, std::string_view bytes) {
  if (bytes.empty()) return nullptr;
  entry& e = by_place_[places_[k]];
  if (!holds(e.text, e.hash, hashes_[k], bytes))
    e = {shared_string(heap, bytes, hashes_[k]), hashes_[k]};
  return e.text;
}

std::vector<string_sharer::entry>& string_sharer::spare_place_caches() {
  thread_local std::vector<entry> spare;
  return spare;
}

void string_sharer::recycle() {
  std::vector<entry>& spare = spare_place_caches();
  if (by_place_.capacity() <= spare.capacity()) return;
  by_place_.clear();  // growing it again value-initialises the entries
  spare.swap(by_place_);
}

size_t string_sharer::cache_bytes() const {
  return (by_place_.capacity() + shared_.capacity()) * sizeof(entry) +
         last_names_.capacity() * sizeof(char*) + hashes_.capacity() * sizeof(uint64_t) +
         (places_.capacity() + missed_.capacity()) * sizeof(size_t);
}
