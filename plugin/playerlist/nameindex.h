// Name index over `fideitems`, so that a search does not scan the whole list.
//
// Word part (exact and extended search): every distinct lowercased word of
// the names, with the players that have it, in list order.
// Substring part (extended search only): the distinct words by their
// two- and three-letter pieces, and the players by the letters around each
// boundary byte that sits between two word bytes.
//
// The index belongs to one state of `fideitems`. Whoever replaces or refills
// the list (load, import) calls invalidate_name_index(); as a safety net a
// change of the list's size or storage is noticed too. The first search of
// each kind after a change scans the list (a single command pays no build);
// the second one builds the part it needs, once, and every later search uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Forgets the index: `fideitems` was replaced or refilled.
void invalidate_name_index();

// Builds the word part, and the substring part when `substrings`, for the
// current `fideitems` now (nothing is done for a part that is current).
void build_name_index(bool substrings);

// Called by each search: true when the search should use the index (which
// is then current), false when it should scan the list. Builds the part on
// the second search of its kind after a change of the list.
bool name_index_for_search(bool substrings);

// Players whose name has `word` as a word, ascending, a player repeated once
// per occurrence of the word. Empty when the word part is not built.
std::span<const uint32_t> name_index_word_players(std::string_view word);

// Replaces `out` with the players, ascending and without repeats, whose
// names may hold one of `words` (at most two; lowercase ASCII letters, 2 or
// more each) exactly or, for words of 4 or more letters, with one wrong
// letter; `which[i]` has bit k set when out[i] may hold words[k]. Every
// player holding a word is included with its bit; a few others may be.
// Needs the substring part.
void name_index_near_players(const std::vector<std::string>& words, std::vector<int32_t>& out,
                             std::vector<uint8_t>& which);

// What the current index holds and cost to build.
struct name_index_info {
  bool words_built = false;
  bool substrings_built = false;
  size_t distinct_words = 0;
  size_t word_bytes = 0;       // memory of the word part
  size_t substring_bytes = 0;  // memory of the substring part
  double word_build_ms = 0;
  double substring_build_ms = 0;
};
name_index_info name_index_state();
