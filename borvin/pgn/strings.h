// Host strings for a game table: carved from a heap of blocks freed
// together, and, while a table loads, shared between equal names and values
// so that a file's many equal tags take one copy. The plug-in only reads
// these strings, and set_tag puts a fresh one into the slot it changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "pgn/pgn.h"

// Memory for the strings and tag arrays of a table: blocks that are freed
// together with the table.
struct host_heap {
  std::vector<std::unique_ptr<char[]>> blocks;
  size_t used = 0;  // bytes taken from the last block
  size_t size = 0;  // size of the last block
};

// `count` elements of `element_size` bytes from the heap, zeroed, with the
// count in the four bytes before them and, before the count, room for
// `capacity` elements (at least `count`). Null when both are 0. Throws
// std::bad_alloc when the count does not fit its 32-bit field.
void* heap_array(host_heap& heap, size_t count, size_t element_size, size_t capacity = 0);

// A host string from the heap: `bytes` with its count before the first
// character and a terminating zero; null for empty text. Throws
// std::bad_alloc when the count does not fit its 32-bit field.
char* heap_string(host_heap& heap, std::string_view bytes);

// The strings of a table being loaded: a game's tag names and values, each
// shared with an equal one made before. Strings come from the heap passed
// to each call (the same heap for one loading).
class string_sharer {
 public:
  // The string for `bytes`, the name of a game's `k`-th tag.
  char* name(host_heap& heap, size_t k, std::string_view bytes);

  // The string for `bytes`, the value of a game's `k`-th tag.
  char* value(host_heap& heap, size_t k, std::string_view bytes);

  // The values of one game in three steps, so the memory waits of the values
  // the small caches miss overlap with each other and with the rest of the
  // game's work: fetch_places(tags) fetches their places in the shared
  // strings ahead, fetch_strings() the strings there, then fetched_value
  // looks value k of those tags up as value() would.
  void fetch_places(std::span<const pgn_tag_view> tags);
  void fetch_strings();
  char* fetched_value(host_heap& heap, size_t k, std::string_view bytes);

  // The bytes its caches hold (the strings themselves are the heap's).
  size_t cache_bytes() const;

  // Ends a loading: the small caches go, cleared, to the next sharer that
  // starts on this thread, so a run of small tables (a script's opens, a
  // fuzzer's inputs) does not allocate and fault them in again each time.
  void recycle();

 private:
  struct entry {
    char* text = nullptr;
    uint64_t hash = 0;
  };
  static std::vector<entry>& spare_place_caches();

  char* shared_string(host_heap& heap, std::string_view bytes, uint64_t hash);
  size_t place_index(size_t k, int which, uint64_t hash);
  char* place_string(host_heap& heap, size_t k, int which, std::string_view bytes);

  std::vector<entry> shared_;  // open addressing, a power of two long
  size_t shared_count_ = 0;
  std::vector<entry> by_place_;    // small caches by the place of the tag in its game
  std::vector<char*> last_names_;  // the names of the last game's tags, in file order
  std::vector<uint64_t> hashes_;   // of the fetched values
  std::vector<size_t> places_;     // their entries in by_place_
  std::vector<size_t> missed_;     // the values not found there
};
