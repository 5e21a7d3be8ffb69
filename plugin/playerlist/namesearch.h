// Name search over the player list: the exact search (the query's words as
// whole words of a name) and the extended search (a word also inside a
// longer word or with one wrong letter), both ranking candidates into
// `searchres`, and the one-line description of a candidate.
//
// Lowercasing here folds A-Z only. Words of a name are maximal runs of bytes
// other than the twenty boundary bytes (tab, LF, CR, space ! " ' ( ) , - . /
// : ; ? [ \ ] `). Query words are runs of ASCII letters of 2 or more.
//
// Results depend on list order only (ties go to the earlier, stronger
// player). The searches use the name index (nameindex.h) when it is built
// and scan the list otherwise; both give identical results.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One candidate: position in `fideitems` and score, lower is better.
struct tsearchres {
  int32_t index = 0;
  uint8_t score = 0;
};
using tsearchress = std::vector<tsearchres>;

// The last search's candidates, best first; each search replaces it.
extern tsearchress searchres;
// The last query's words: at most two, lowercased, longer word first.
extern std::vector<std::string> query_words;
// The most candidates a search keeps (10 at start; callers raise it to 20
// around an extended search). 0 or less gives no candidate; the two-word
// exact search keeps at most search_limit - 1.
extern int32_t search_limit;

// The twenty bytes that separate the words of a name.
inline constexpr std::array<bool, 256> NAME_BOUNDARY = [] {
  std::array<bool, 256> b{};
  for (int c : {9, 10, 13, 32, 33, 34, 39, 40, 41, 44, 45, 46, 47, 58, 59, 63, 91, 93, 92, 96})
    b[c] = true;
  return b;
}();

// True for the twenty bytes that separate the words of a name.
inline bool is_name_boundary(uint8_t c) {
  return NAME_BOUNDARY[c];
}

// A-Z lowered; every other byte unchanged. The searches lower no other letter.
inline uint8_t lower_ascii_byte(uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? uint8_t(c + 32) : c;
}

// Copy of `text` with A-Z lowered; every other byte unchanged.
std::string lower_ascii(std::string_view text);

// `text` with A-Z lowered, written into `buf` (reused between calls to spare
// allocations); the view is valid until `buf` changes.
std::string_view lower_ascii_into(std::string_view text, std::string& buf);

// Calls f(word) for every word of `text` in order (a word is a maximal run of
// bytes that are not name boundaries); stops at the first call that returns
// false. True when every word was visited.
template <class F>
bool for_each_name_word(std::string_view text, F&& f) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_name_boundary(uint8_t(text[i]))) ++i;
    size_t start = i;
    while (i < text.size() && !is_name_boundary(uint8_t(text[i]))) ++i;
    if (i > start && !f(text.substr(start, i - start))) return false;
  }
  return true;
}

// Fills `query_words` with the two longest runs of 2+ ASCII letters of
// `name`, lowercased; among equally long words the earlier comes first.
void split_query(std::string_view name);

// Exact search for the game's player name `name`: split_query, then the
// one- or two-word search; no query word gives an empty `searchres`.
void search_exact(std::string_view name);

// Exact search for one word: the first `search_limit` players, in list
// order, who have `word` as a word of their name, all scored 1.
void search_one_word(std::string_view word);

// Exact search for two words (longer w1, shorter w2): score 1 for both as
// two different name words, 2 for w1 alone, 3 for w2 alone; at most
// search_limit - 1 candidates, ranked by score, then list order.
void search_two_words(std::string_view w1, std::string_view w2);

// If `s` (lowercased) has `word` as a word, deletes the first such word's
// bytes (keeping the boundaries around it) and returns true; otherwise
// returns false and leaves `s` unchanged.
bool take_word(std::string_view word, std::string& s);

// Best occurrence of `word` in the name of player `p`: 1 a whole word, 2 the
// start or end of a word, 3 inside a word, 4 with one wrong letter (words of
// 4+ letters, no exact occurrence), 255 none or `p` outside the list.
uint8_t word_score(std::string_view word, int32_t p);

// word_score over a name that is already lowercased.
uint8_t word_score_lowered(std::string_view word, std::string_view lowered_name);

// Combined extended-search score of a two-word query from the scores of the
// longer (s1) and the shorter (s2) word: 2..13 both found, 251..254 one
// found, 255 not a candidate.
uint8_t combined_score(uint8_t s1, uint8_t s2);

// Extended search for `name`: every player scored by word_score (combined
// for two words), the best `search_limit` kept in list order among equal
// scores; the scan stops once a full list pushes out a candidate and its
// last score is 3 or less. No query word gives an empty `searchres`.
void search_extended(std::string_view name);

// The search window's line for player `p`: name, " (" federation code or
// "???" ")", then ",  " + title and ",  " + rating + " ELO" when present.
// Empty for a position outside the list.
std::string candidate_line(int32_t p);
