#include "playerlist/namesearch.h"

#include <algorithm>
#include <array>
#include <span>

#include "playerlist/fidecodes.h"
#include "playerlist/fidelist.h"
#include "playerlist/nameindex.h"
#include "playerlist/playercodes.h"

tsearchress searchres;
std::vector<std::string> query_words;
int32_t search_limit = 10;

namespace {

inline bool is_ascii_letter(uint8_t c) {
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

// Lowercased name of player p in a buffer reused by the scans.
std::string_view lowered_name(int32_t p) {
  static std::string buf;
  return lower_ascii_into(fideitems[size_t(p)].name, buf);
}

// Position of the first word of `s` equal to `word`, or npos.
size_t find_word(std::string_view s, std::string_view word) {
  size_t at = std::string_view::npos;
  for_each_name_word(s, [&](std::string_view w) {
    if (w != word) return true;
    at = size_t(w.data() - s.data());
    return false;
  });
  return at;
}

// Inserts (p, score) behind every candidate scored `score` or better; keeps
// at most `keep` candidates, so one that would land last in a full list is lost.
void insert_ranked(tsearchress& list, int32_t p, uint8_t score, size_t keep) {
  auto at = std::upper_bound(list.begin(), list.end(), score,
                             [](uint8_t s, const tsearchres& r) { return s < r.score; });
  if (size_t(at - list.begin()) >= keep) return;
  list.insert(at, tsearchres{p, score});
  if (list.size() > keep) list.pop_back();
}

// Advances `at` to the first element of `list` not below p (galloping) and
// says whether p is there.
bool seek(std::span<const uint32_t> list, size_t& at, uint32_t p) {
  size_t step = 1, hi = at;
  while (hi < list.size() && list[hi] < p) at = hi + 1, hi += step, step *= 2;
  at = std::lower_bound(list.begin() + at, list.begin() + std::min(hi, list.size()), p) -
       list.begin();
  return at < list.size() && list[at] == p;
}

// Appends to `out`, up to `want` in all, the players of `a` (ascending, with
// repeats) that are in `b` (in_b) or not in `b` (!in_b).
void take_players(std::span<const uint32_t> a, std::span<const uint32_t> b, bool in_b, size_t want,
                  std::vector<uint32_t>& out) {
  size_t cursor = 0;
  for (size_t i = 0; i < a.size() && out.size() < want; ++i) {
    if (i > 0 && a[i] == a[i - 1]) continue;
    if (seek(b, cursor, a[i]) == in_b) out.push_back(a[i]);
  }
}

// The exact two-word search from the word index: the first `keep` of the
// players with both words, then with w1 alone, then with w2 alone.
void two_words_indexed(std::string_view w1, std::string_view w2, size_t keep) {
  std::span<const uint32_t> p1 = name_index_word_players(w1);
  std::span<const uint32_t> p2 = name_index_word_players(w2);
  std::vector<uint32_t> both, first_only, second_only;
  if (w1 == w2) {
    // A repeated word needs two occurrences in the name for score 1.
    for (size_t i = 0; i < p1.size() && both.size() < keep; ++i) {
      if (i > 0 && p1[i] == p1[i - 1]) continue;
      bool twice = i + 1 < p1.size() && p1[i + 1] == p1[i];
      if (twice)
        both.push_back(p1[i]);
      else if (first_only.size() < keep)
        first_only.push_back(p1[i]);
    }
  } else {
    bool first_smaller = p1.size() <= p2.size();
    take_players(first_smaller ? p1 : p2, first_smaller ? p2 : p1, true, keep, both);
    if (both.size() < keep) take_players(p1, p2, false, keep - both.size(), first_only);
    if (both.size() + first_only.size() < keep)
      take_players(p2, p1, false, keep - both.size() - first_only.size(), second_only);
  }
  for (uint32_t p : both) searchres.push_back({int32_t(p), 1});
  for (uint32_t p : first_only) searchres.push_back({int32_t(p), 2});
  for (uint32_t p : second_only) searchres.push_back({int32_t(p), 3});
  if (searchres.size() > keep) searchres.resize(keep);
}

// The extended search over the players `candidates` (ascending; null: the
// whole list). Players left out must be players the query cannot match.
// which[i] (when given) says which query words candidates[i] may hold: a
// player with one word only scores 251 or more, so once the list is full of
// better candidates he is passed over without being scored.
void rank_extended(const int32_t* candidates, const uint8_t* which, size_t count) {
  const size_t limit = size_t(search_limit);
  const bool two = query_words.size() == 2;
  tsearchress list;
  list.reserve(std::min(limit, count) + 1);
  uint8_t lowest_last = 255;
  for (size_t i = 0; i < count; ++i) {
    int32_t p = candidates ? candidates[i] : int32_t(i);
    if (which && two && list.size() >= limit) {
      uint8_t least = which[i] == 1 ? 251 : which[i] == 2 ? 252 : 2;
      if (least >= list.back().score) continue;
    }
    if (candidates) {
      // Candidates are scattered over the list: fetch records and names ahead.
      if (i + 16 < count) __builtin_prefetch(&fideitems[size_t(candidates[i + 16])]);
      if (i + 8 < count) __builtin_prefetch(fideitems[size_t(candidates[i + 8])].name.data());
    }
    std::string_view name = lowered_name(p);
    uint8_t c = word_score_lowered(query_words[0], name);
    if (two) c = combined_score(c, word_score_lowered(query_words[1], name));
    if (c == 255) continue;
    if (list.size() >= limit && c >= list.back().score) continue;
    auto at = std::upper_bound(list.begin(), list.end(), c,
                               [](uint8_t s, const tsearchres& r) { return s < r.score; });
    list.insert(at, tsearchres{p, c});
    if (list.size() > limit) {
      list.pop_back();
      if (list.back().score < lowest_last) {
        lowest_last = list.back().score;
        if (lowest_last <= 3) break;
      }
    }
  }
  searchres = std::move(list);
}

}  // namespace

std::string lower_ascii(std::string_view text) {
  std::string s;
  lower_ascii_into(text, s);
  return s;
}

std::string_view lower_ascii_into(std::string_view text, std::string& buf) {
  buf.resize(text.size());
  // Through a local pointer: writes through buf[i] make the compiler read the
  // string's data pointer again after every byte.
  char* out = buf.data();
  for (size_t i = 0; i < text.size(); ++i) out[i] = char(lower_ascii_byte(uint8_t(text[i])));
  return buf;
}

void split_query(std::string_view name) {
  query_words.clear();
  size_t i = 0;
  while (i < name.size()) {
    while (i < name.size() && !is_ascii_letter(uint8_t(name[i]))) ++i;
    size_t start = i;
    while (i < name.size() && is_ascii_letter(uint8_t(name[i]))) ++i;
    if (i - start < 2) continue;
    std::string word = lower_ascii(name.substr(start, i - start));
    auto at = std::find_if(query_words.begin(), query_words.end(),
                           [&](const std::string& q) { return q.size() < word.size(); });
    query_words.insert(at, std::move(word));
  }
  if (query_words.size() > 2) query_words.resize(2);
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
    searchres.clear();
  }
}

void search_one_word(std::string_view word) {
  searchres.clear();
  if (search_limit <= 0) return;
  const size_t limit = size_t(search_limit);
  if (name_index_for_search(false)) {
    std::span<const uint32_t> players = name_index_word_players(word);
    for (size_t i = 0; i < players.size() && searchres.size() < limit; ++i)
      if (i == 0 || players[i] != players[i - 1]) searchres.push_back({int32_t(players[i]), 1});
    return;
  }
  for (size_t p = 0; p < fideitems.size() && searchres.size() < limit; ++p)
    if (find_word(lowered_name(int32_t(p)), word) != std::string_view::npos)
      searchres.push_back({int32_t(p), 1});
}

void search_two_words(std::string_view w1, std::string_view w2) {
  searchres.clear();
  if (search_limit <= 1) return;
  const size_t keep = size_t(search_limit) - 1;
  if (name_index_for_search(false)) {
    two_words_indexed(w1, w2, keep);
    return;
  }
  std::string s;
  for (size_t p = 0; p < fideitems.size(); ++p) {
    s = lowered_name(int32_t(p));
    uint8_t score;
    if (take_word(w1, s))
      score = take_word(w2, s) ? 1 : 2;
    else if (take_word(w2, s))
      score = 3;
    else
      continue;
    insert_ranked(searchres, int32_t(p), score, keep);
  }
}

bool take_word(std::string_view word, std::string& s) {
  size_t at = find_word(s, word);
  if (at == std::string_view::npos) return false;
  s.erase(at, word.size());
  return true;
}

uint8_t word_score(std::string_view word, int32_t p) {
  if (p < 0 || size_t(p) >= fideitems.size()) return 255;
  return word_score_lowered(word, lowered_name(p));
}

uint8_t word_score_lowered(std::string_view word, std::string_view name) {
  const size_t m = word.size(), len = name.size();
  const int tolerance = m <= 3 ? 1 : 2;
  int bound = tolerance;
  uint8_t result = 255;
  // Alignment j lays the word over name[j .. j+m); outside the name there is
  // a space on either side.
  for (size_t j = 0; j + m <= len; ++j) {
    int differences = 0;
    size_t k = 0;
    for (; k < m; ++k)
      if (name[j + k] != word[k] && ++differences >= bound) break;
    if (k < m) continue;
    if (differences > 0) {
      bound = differences;
      continue;
    }
    bool front = j == 0 || NAME_BOUNDARY[uint8_t(name[j - 1])];
    bool behind = j + m == len || NAME_BOUNDARY[uint8_t(name[j + m])];
    if (front && behind) return 1;
    if (front || behind)
      result = 2;
    else if (result > 3)
      result = 3;
    bound = 0;
  }
  if (bound > 0 && bound < tolerance) return uint8_t(bound + 3);
  return result;
}

uint8_t combined_score(uint8_t s1, uint8_t s2) {
  if (int(s1) + int(s2) > 258) return 255;
  if (s1 == 255) return uint8_t(251 + s2);
  if (s2 == 255) return uint8_t(250 + s1);
  int g1 = s1 <= 3 ? s1 : 6;
  int g2 = s2 <= 3 ? s2 : 7;
  return uint8_t(g1 + g2);
}

void search_extended(std::string_view name) {
  split_query(name);
  searchres.clear();
  if (query_words.empty() || search_limit <= 0) return;
  if (name_index_for_search(true)) {
    static std::vector<int32_t> candidates;
    static std::vector<uint8_t> which;
    name_index_near_players(query_words, candidates, which);
    rank_extended(candidates.data(), which.data(), candidates.size());
    return;
  }
  rank_extended(nullptr, nullptr, fideitems.size());
}

std::string candidate_line(int32_t p) {
  if (p < 0 || size_t(p) >= fideitems.size()) return {};
  const fideitem& item = fideitems[size_t(p)];
  // A federation row without a code (0, or out of the table) shows as ???.
  std::string_view code = federation_code(item.federation);
  std::string line = item.name + " (" + std::string(code.empty() ? "???" : code) + ")";
  if (item.title < NO_TITLE) line += ",  " + std::string(title_text(item.title));
  if (item.elo != 0) line += ",  " + std::to_string(item.elo) + " ELO";
  return line;
}
