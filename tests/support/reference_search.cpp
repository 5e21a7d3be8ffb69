/*
 * Recomputes player-name searches by scanning every entry of fideitems in order, without any
 * index. split_query turns a query into at most two lowercase words of ASCII letters, longest
 * first; the searches start from those words or from words passed in. search_exact matches whole
 * words and picks search_one_word or search_two_words by the number of words. search_extended
 * grades near matches with word_score and keeps the best of them. Each search replaces searchres,
 * bounds its size with search_limit, and keeps lower scores first.
 */
#include "support/reference_search.h"

#include <vector>

#include "playerlist/fidelist.h"

namespace reference {
namespace {

// True only for the byte values listed. words_of splits a name at these bytes, and word_score
// treats them as the edges of a word.
bool is_boundary(unsigned char c) {
  switch (c) {
    case 9:
    case 10:
    case 13:
    case 32:
    case 33:
    case 34:
    case 39:
    case 40:
    case 41:
    case 44:
    case 45:
    case 46:
    case 47:
    case 58:
    case 59:
    case 63:
    case 91:
    case 93:
    case 92:
    case 96:
      return true;
    default:
      return false;
  }
}

std::string lowercase(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return r;
}

// Only ASCII letters count, so split_query skips bytes of 0x80 and above the same way it skips
// punctuation.
bool is_letter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The words of a lowercased name, in order, with their start positions.
std::vector<std::pair<size_t, std::string>> words_of(const std::string& s) {
  std::vector<std::pair<size_t, std::string>> words;
  std::string word;
  // The loop runs up to i == size so that a word ending at the end of s is still flushed. A word's
  // start is i minus its length.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && !is_boundary(s[i])) {
      word += s[i];
    } else if (!word.empty()) {
      words.push_back({i - word.size(), word});
      word.clear();
    }
  }
  return words;
}

}  // namespace

void split_query(std::string_view name) {
  query_words.clear();
  size_t i = 0;
  // Example: "de la Cruz" yields cruz, de, la in that order, and the final trim keeps cruz and de.
  while (i < name.size()) {
    if (!is_letter(name[i])) {
      ++i;
      continue;
    }
    std::string word;
    while (i < name.size() && is_letter(name[i])) word += name[i++];
    // One-letter runs are dropped. A query made only of them, or with no letters at all, leaves
    // query_words empty.
    if (word.size() < 2) continue;
    word = lowercase(word);
    // Each word goes after every word at least as long as itself. The list stays longest-first,
    // and words of equal length keep their query order.
    size_t at = 0;
    while (at < query_words.size() && query_words[at].size() >= word.size()) ++at;
    query_words.insert(query_words.begin() + at, word);
  }
  while (query_words.size() > 2) query_words.pop_back();
}

void search_exact(std::string_view name) {
  split_query(name);
  if (query_words.size() == 2) {
    std::string w1 = query_words[0], w2 = query_words[1];
    search_two_words(w1, w2);
  } else if (query_words.size() == 1) {
    std::string w = query_words[0];
    search_one_word(w);
  } else {
    // With no usable word, the result is empty rather than the previous results.
    searchres.clear();
  }
}

void search_one_word(const std::string& word) {
  searchres.clear();
  // A zero or negative limit gives no results at all.
  if (search_limit <= 0) return;
  for (size_t p = 0; p < fideitems.size(); ++p) {
    std::string s = lowercase(fideitems[p].name);
    // Only a whole word equal to the query word matches, and the break adds a player once even if
    // the word repeats in the name.
    for (const auto& w : words_of(s)) {
      if (w.second == word) {
        searchres.push_back({int32_t(p), 1});
        break;
      }
    }
    // Stops at search_limit hits, so the earliest players in fideitems win.
    if (int32_t(searchres.size()) == search_limit) break;
  }
}

// Erases the first whole-word occurrence, so a later call cannot match the same word again. The
// characters around it stay. Taking ivan from "ivan ivanov" leaves " ivanov".
bool take_word(const std::string& word, std::string& s) {
  for (const auto& w : words_of(s)) {
    if (w.second == word) {
      s.erase(w.first, w.second.size());
      return true;
    }
  }
  return false;
}

void search_two_words(const std::string& w1, const std::string& w2) {
  searchres.clear();
  // The list keeps at most search_limit - 1 entries. With a limit of 1 or less, at >= room always
  // holds and nothing is kept.
  const int32_t room = search_limit - 1;
  for (size_t p = 0; p < fideitems.size(); ++p) {
    std::string s = lowercase(fideitems[p].name);
    uint8_t score;
    if (take_word(w1, s)) {
      // A score of 1 means both words matched, 2 only w1, and 3 only w2. w2 must match a different
      // word from the one w1 took.
      score = take_word(w2, s) ? 1 : 2;
    } else if (take_word(w2, s)) {
      score = 3;
    } else {
      continue;
    }
    size_t at = 0;
    while (at < searchres.size() && searchres[at].score <= score) ++at;
    if (int32_t(at) >= room) continue;
    searchres.insert(searchres.begin() + at, tsearchres{int32_t(p), score});
    if (int32_t(searchres.size()) > room) searchres.pop_back();
  }
}

// Returns 1, 2 or 3 for an exact window, graded by its boundaries; 4 for a one-letter mismatch
// when no exact window exists; and 255 otherwise, including an index out of range.
uint8_t word_score(const std::string& word, int32_t p) {
  if (p < 0 || p >= int32_t(fideitems.size())) return 255;
  // P is 1-based here: P[1] and P[n] are the added spaces.
  const std::string P = " " + lowercase(fideitems[p].name) + " ";
  const int n = int(P.size());
  const int m = int(word.size());
  auto at = [&](int i) { return (unsigned char)P[i - 1]; };
  // Words of up to three letters need an exact match, since b starts at 1 and any mismatch
  // abandons the window. Longer words also accept windows with one wrong letter.
  const int t = m <= 3 ? 1 : 2;
  int b = t;
  uint8_t r = 255;
  // Window i compares P[i+1..i+m], with P[i] before it and P[i+m+1] after it. A word longer than
  // n-2 gets no window and scores 255.
  for (int i = 1; i <= n - m - 1; ++i) {
    int d = 0;
    bool abandoned = false;
    for (int k = 1; k <= m; ++k) {
      if (at(i + k) != (unsigned char)word[k - 1]) {
        ++d;
        if (d >= b) {
          abandoned = true;
          break;
        }
      }
    }
    if (abandoned) continue;
    if (d == 0) {
      bool front = is_boundary(at(i));
      bool behind = is_boundary(at(i + m + 1));
      if (front && behind) return 1;
      if (front != behind) {
        r = 2;
      } else if (r > 3) {
        r = 3;
      }
      // Once an exact window is found, b = 0 makes every window with a mismatch abandon, so only
      // exact windows can still improve r.
      b = 0;
    } else {
      b = d;
    }
  }
  // Example: the word ivanow against a name holding ivanov has one mismatch, so b ends at 1 and
  // the score is 4.
  if (0 < b && b < t) return uint8_t(b + 3);
  return r;
}

void search_extended(std::string_view name) {
  split_query(name);
  searchres.clear();
  if (query_words.empty()) return;
  if (search_limit <= 0) return;
  std::vector<tsearchres> list;
  list.reserve(size_t(search_limit) + 1);
  int lowest_last = 255;
  for (size_t p = 0; p < fideitems.size(); ++p) {
    int s1 = word_score(query_words[0], int32_t(p));
    int c = s1;
    if (query_words.size() == 2) {
      int s2 = word_score(query_words[1], int32_t(p));
      // Each score is 1..4 or 255. Both missing, or one missing and the other 4, gives 255. One
      // missing gives 251..254. Otherwise g1 + g2 gives 2..13, where a 4 counts as 6 for the first
      // word and as 7 for the second.
      if (s1 + s2 > 258) {
        c = 255;
      } else if (s1 == 255) {
        c = 251 + s2;
      } else if (s2 == 255) {
        c = 250 + s1;
      } else {
        int g1 = s1 <= 3 ? s1 : 6;
        int g2 = s2 <= 3 ? s2 : 7;
        c = g1 + g2;
      }
    }
    if (c == 255) continue;
    // A full list takes a new player only if it scores strictly below the last entry.
    if (int32_t(list.size()) == search_limit && c >= list.back().score) continue;
    size_t at = 0;
    while (at < list.size() && list[at].score <= c) ++at;
    bool was_full = int32_t(list.size()) == search_limit;
    list.insert(list.begin() + at, tsearchres{int32_t(p), uint8_t(c)});
    if (was_full) {
      list.pop_back();
      // After an eviction, the scan stops once the last kept score is 3 or lower. Example with
      // limit 2 and [2,5]: a new 3 gives [2,3], and the scan ends.
      if (list.back().score < lowest_last) {
        lowest_last = list.back().score;
        if (lowest_last <= 3) break;
      }
    }
  }
  searchres = list;
}

}  // namespace reference
