#include "playerlist/nameindex.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <new>

#include "playerlist/fidelist.h"
#include "playerlist/namesearch.h"

namespace {

constexpr uint32_t LETTERS = 26;
constexpr uint32_t BIGRAMS = LETTERS * LETTERS;
constexpr uint32_t TRIGRAMS = LETTERS * LETTERS * LETTERS;

inline bool is_letter(uint8_t c) {
  return c >= 'a' && c <= 'z';
}
inline uint32_t bigram(uint8_t a, uint8_t b) {
  return (a - 'a') * LETTERS + (b - 'a');
}
inline uint32_t trigram(uint8_t a, uint8_t b, uint8_t c) {
  return ((a - 'a') * LETTERS + (b - 'a')) * LETTERS + (c - 'a');
}

uint64_t hash_bytes(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h ^ (h >> 29);
}

// Distinct words and, for each, its players (CSR layout).
struct word_part {
  std::vector<char> text;            // the words back to back
  std::vector<uint32_t> text_start;  // word id -> offset in text; one extra at the end
  std::vector<uint32_t> table;       // open addressing: word id + 1, 0 = empty
  std::vector<uint32_t> post_start;  // word id -> offset in posts; one extra at the end
  std::vector<uint32_t> posts;       // players, ascending, repeated per occurrence

  std::string_view word(uint32_t id) const {
    return {text.data() + text_start[id], text_start[id + 1] - text_start[id]};
  }
  size_t count() const { return text_start.empty() ? 0 : text_start.size() - 1; }
};

// Distinct words by their letter bigrams and trigrams, and players by the
// letters around a boundary byte between two word bytes (CSR layouts).
struct substring_part {
  std::vector<uint32_t> gram_start;  // BIGRAMS bigram lists, then TRIGRAMS trigram lists
  std::vector<uint32_t> gram_words;  // word ids, ascending, no repeats per list
  // Keys: "left" a b|c (two letters before the boundary, one after) and
  // "right" a|b c (one before, two after), each TRIGRAMS lists.
  std::vector<uint32_t> junction_start;
  std::vector<uint32_t> junction_players;  // ascending, no repeats per list
};

struct index_state {
  uint64_t generation = 1;  // bumped by invalidate_name_index
  uint64_t built_generation = 0;
  const fideitem* built_data = nullptr;
  size_t built_size = 0;
  bool words_built = false;
  bool substrings_built = false;
  int exact_scans = 0;
  int extended_scans = 0;
  bool build_failed = false;  // for this state of the list
  word_part words;
  substring_part subs;
  double word_ms = 0;
  double substring_ms = 0;
  // Per-query scratch.
  std::vector<uint64_t> marks[2];  // one bit per player, per query word
  std::vector<uint32_t> visited;   // word id -> last query stamp
  uint32_t stamp = 0;
  // Memory of a substring part's offsets and of the builds' scratch: one
  // entry per key whatever the list, so it is kept from one build to the
  // next (a list replaced again and again costs no fresh pages).
  std::vector<uint32_t> spare_gram_start, spare_junction_start, build_last;
};

index_state state;

template <class T>
size_t bytes_of(const std::vector<T>& v) {
  return v.capacity() * sizeof(T);
}

void drop_index() {
  state.words = word_part{};
  if (state.subs.gram_start.capacity() > 0)
    state.spare_gram_start = std::move(state.subs.gram_start);
  if (state.subs.junction_start.capacity() > 0)
    state.spare_junction_start = std::move(state.subs.junction_start);
  state.subs = substring_part{};
  state.marks[0] = {};
  state.marks[1] = {};
  state.visited = {};
  state.words_built = false;
  state.substrings_built = false;
  state.exact_scans = 0;
  state.extended_scans = 0;
  state.word_ms = 0;
  state.substring_ms = 0;
}

// Drops an index that belongs to another state of the list.
void check_current() {
  if (state.built_generation == state.generation && state.built_data == fideitems.data() &&
      state.built_size == fideitems.size())
    return;
  drop_index();
  state.build_failed = false;
  state.built_generation = state.generation;
  state.built_data = fideitems.data();
  state.built_size = fideitems.size();
}

int32_t find_word(const word_part& w, std::string_view s) {
  if (w.table.empty()) return -1;
  size_t mask = w.table.size() - 1;
  for (size_t slot = hash_bytes(s) & mask;; slot = (slot + 1) & mask) {
    uint32_t e = w.table[slot];
    if (e == 0) return -1;
    if (w.word(e - 1) == s) return int32_t(e - 1);
  }
}

void grow_table(word_part& w) {
  std::vector<uint32_t> bigger(w.table.empty() ? 1024 : w.table.size() * 2, 0);
  size_t mask = bigger.size() - 1;
  for (uint32_t id = 0; id < w.count(); ++id) {
    size_t slot = hash_bytes(w.word(id)) & mask;
    while (bigger[slot] != 0) slot = (slot + 1) & mask;
    bigger[slot] = id + 1;
  }
  w.table.swap(bigger);
}

uint32_t intern_word(word_part& w, std::string_view s) {
  if ((w.count() + 1) * 2 > w.table.size()) grow_table(w);
  size_t mask = w.table.size() - 1;
  size_t slot = hash_bytes(s) & mask;
  for (;; slot = (slot + 1) & mask) {
    uint32_t e = w.table[slot];
    if (e == 0) break;
    if (w.word(e - 1) == s) return e - 1;
  }
  uint32_t id = uint32_t(w.count());
  w.text.insert(w.text.end(), s.begin(), s.end());
  w.text_start.push_back(uint32_t(w.text.size()));
  w.table[slot] = id + 1;
  return id;
}

void build_words() {
  auto t0 = std::chrono::steady_clock::now();
  word_part w;
  w.text_start.push_back(0);
  // Word ids per player in list order, then counted into the posting lists.
  std::vector<uint32_t> occurrences;
  occurrences.reserve(fideitems.size() * 3);
  std::vector<uint32_t> player_start;
  player_start.reserve(fideitems.size() + 1);
  std::string buf;
  for (const fideitem& item : fideitems) {
    player_start.push_back(uint32_t(occurrences.size()));
    for_each_name_word(lower_ascii_into(item.name, buf), [&](std::string_view s) {
      occurrences.push_back(intern_word(w, s));
      return true;
    });
  }
  player_start.push_back(uint32_t(occurrences.size()));
  w.post_start.assign(w.count() + 1, 0);
  for (uint32_t id : occurrences) ++w.post_start[id + 1];
  for (size_t i = 1; i < w.post_start.size(); ++i) w.post_start[i] += w.post_start[i - 1];
  w.posts.assign(occurrences.size(), 0);
  std::vector<uint32_t> fill(w.post_start.begin(), w.post_start.end() - 1);
  for (uint32_t p = 0; p + 1 < player_start.size(); ++p)
    for (uint32_t k = player_start[p]; k < player_start[p + 1]; ++k)
      w.posts[fill[occurrences[k]]++] = p;
  w.text.shrink_to_fit();
  w.text_start.shrink_to_fit();
  state.words = std::move(w);
  state.words_built = true;
  state.word_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Replaces each of the `n` counts with the sum of it and those before it;
// returns the sum of all. Left out of the coverage instrumentation of fuzzing
// builds: that costs a call per count, and these are tens of thousands for
// any list, the most of a small list's index build.
#if defined(__clang__)
#define OUTSIDE_COVERAGE __attribute__((no_sanitize("coverage"), noinline))
#else
#define OUTSIDE_COVERAGE
#endif
OUTSIDE_COVERAGE uint32_t running_sums(uint32_t* counts, size_t n) {
  uint32_t total = 0;
  for (size_t k = 0; k < n; ++k) {
    total += counts[k];
    counts[k] = total;
  }
  return total;
}

// Two passes over the keys of every item: count, then place, skipping a key
// that the same item already gave (`last` remembers the item per key). After
// the count start[k] is where list k ends; the items are then placed from
// the last one back, each at the end of its lists, which leaves start[k]
// where list k begins and every list ascending. The passes over every key
// are memset and running_sums: a small list costs little more than them.
template <class ForEachKey>
void build_csr(size_t items, size_t keys, std::vector<uint32_t>& start, std::vector<uint32_t>& out,
               ForEachKey for_each_key) {
  std::vector<uint32_t>& last = state.build_last;
  if (last.size() < keys) last.resize(keys);
  std::memset(last.data(), 0xFF, keys * sizeof(uint32_t));  // UINT32_MAX each
  start.resize(keys + 1);
  std::memset(start.data(), 0, (keys + 1) * sizeof(uint32_t));
  for (uint32_t i = 0; i < items; ++i)
    for_each_key(i, [&](uint32_t key) {
      if (last[key] != i) last[key] = i, ++start[key];
    });
  const uint32_t total = running_sums(start.data(), keys);
  start[keys] = total;
  out.resize(total);
  // The second pass marks keys with items + i, which no mark of the first
  // pass equals, so `last` need not be cleared between them.
  for (uint32_t i = uint32_t(items); i-- > 0;)
    for_each_key(i, [&](uint32_t key) {
      const uint32_t mark = uint32_t(items) + i;
      if (last[key] != mark) last[key] = mark, out[--start[key]] = i;
    });
}

void build_substrings() {
  auto t0 = std::chrono::steady_clock::now();
  const word_part& w = state.words;
  substring_part s;
  s.gram_start.swap(state.spare_gram_start);
  s.junction_start.swap(state.spare_junction_start);
  build_csr(w.count(), BIGRAMS + TRIGRAMS, s.gram_start, s.gram_words, [&](uint32_t id, auto add) {
    std::string_view x = w.word(id);
    for (size_t i = 0; i + 1 < x.size(); ++i) {
      uint8_t a = x[i], b = x[i + 1];
      if (!is_letter(a) || !is_letter(b)) continue;
      add(bigram(a, b));
      if (i + 2 < x.size() && is_letter(uint8_t(x[i + 2])))
        add(BIGRAMS + trigram(a, b, uint8_t(x[i + 2])));
    }
  });
  std::string buf;
  build_csr(fideitems.size(), 2 * TRIGRAMS, s.junction_start, s.junction_players,
            [&](uint32_t p, auto add) {
              lower_ascii_into(fideitems[p].name, buf);
              const auto* n = reinterpret_cast<const uint8_t*>(buf.data());
              for (size_t j = 1; j + 1 < buf.size(); ++j) {
                if (!is_name_boundary(n[j]) || !is_letter(n[j - 1]) || !is_letter(n[j + 1]))
                  continue;
                if (j >= 2 && is_letter(n[j - 2])) add(trigram(n[j - 2], n[j - 1], n[j + 1]));
                if (j + 2 < buf.size() && is_letter(n[j + 2]))
                  add(TRIGRAMS + trigram(n[j - 1], n[j + 1], n[j + 2]));
              }
            });
  state.subs = std::move(s);
  state.substrings_built = true;
  state.substring_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Whether a distinct word x can hold (part of) an occurrence of `w` that
// word_score accepts: w inside x with at most `misses` wrong letters, or, for
// one allowed miss, x starting with w minus its first letter or ending with w
// minus its last (the miss then falls on the boundary byte around x).
bool word_is_near(std::string_view x, std::string_view w, int misses) {
  size_t m = w.size();
  if (misses > 0) {
    if (x.size() >= m - 1 &&
        (x.substr(0, m - 1) == w.substr(1) || x.substr(x.size() - (m - 1)) == w.substr(0, m - 1)))
      return true;
  }
  for (size_t i = 0; i + m <= x.size(); ++i) {
    int d = 0;
    for (size_t k = 0; k < m && d <= misses; ++k) d += x[i + k] != w[k];
    if (d <= misses) return true;
  }
  return false;
}

// The list of the rarest letter gram of `piece` (2+ letters).
std::span<const uint32_t> gram_list(std::string_view piece) {
  const substring_part& s = state.subs;
  auto list = [&](uint32_t key) {
    return std::span<const uint32_t>(s.gram_words.data() + s.gram_start[key],
                                     s.gram_words.data() + s.gram_start[key + 1]);
  };
  if (piece.size() == 2) return list(bigram(piece[0], piece[1]));
  std::span<const uint32_t> best;
  for (size_t i = 0; i + 3 <= piece.size(); ++i) {
    auto l = list(BIGRAMS + trigram(piece[i], piece[i + 1], piece[i + 2]));
    if (i == 0 || l.size() < best.size()) best = l;
  }
  return best;
}

void mark_near(std::string_view w, std::vector<uint64_t>& marks) {
  auto mark = [&](uint32_t p) { marks[p >> 6] |= uint64_t(1) << (p & 63); };
  const word_part& wp = state.words;
  const substring_part& s = state.subs;
  size_t m = w.size();
  int misses = m >= 4 ? 1 : 0;
  // Each distinct word is judged once per query word.
  if (++state.stamp == 0) {
    std::fill(state.visited.begin(), state.visited.end(), 0);
    state.stamp = 1;
  }
  // An occurrence with at most one wrong letter keeps one half exact.
  std::string_view pieces[2] = {w, {}};
  if (misses) pieces[0] = w.substr(0, m / 2), pieces[1] = w.substr(m / 2);
  for (std::string_view piece : pieces) {
    if (piece.size() < 2) continue;
    for (uint32_t id : gram_list(piece)) {
      if (state.visited[id] == state.stamp) continue;
      state.visited[id] = state.stamp;
      if (!word_is_near(wp.word(id), w, misses)) continue;
      for (uint32_t k = wp.post_start[id]; k < wp.post_start[id + 1]; ++k) mark(wp.posts[k]);
    }
  }
  // A wrong "letter" that is a boundary byte between two words: found by the
  // letters around the boundary.
  for (size_t k = 1; misses && k + 1 < m; ++k) {
    uint32_t key =
        k >= 2 ? trigram(w[k - 2], w[k - 1], w[k + 1]) : TRIGRAMS + trigram(w[0], w[2], w[3]);
    for (uint32_t i = s.junction_start[key]; i < s.junction_start[key + 1]; ++i)
      mark(s.junction_players[i]);
  }
}

bool is_query_word(std::string_view w) {
  if (w.size() < 2) return false;
  for (unsigned char c : w)
    if (!is_letter(c)) return false;
  return true;
}

}  // namespace

void invalidate_name_index() {
  ++state.generation;
  check_current();
}

void build_name_index(bool substrings) {
  check_current();
  if (!state.words_built) build_words();
  if (substrings && !state.substrings_built) build_substrings();
}

bool name_index_for_search(bool substrings) {
  check_current();
  if (substrings ? state.substrings_built : state.words_built) return true;
  int& scans = substrings ? state.extended_scans : state.exact_scans;
  if (scans == 0 || state.build_failed) {
    ++scans;
    return false;
  }
  try {
    build_name_index(substrings);
  } catch (const std::bad_alloc&) {
    // Not enough memory for the index: keep scanning this list.
    drop_index();
    state.build_failed = true;
    return false;
  }
  return true;
}

std::span<const uint32_t> name_index_word_players(std::string_view word) {
  check_current();
  if (!state.words_built) return {};
  int32_t id = find_word(state.words, word);
  if (id < 0) return {};
  const word_part& w = state.words;
  return {w.posts.data() + w.post_start[id], w.posts.data() + w.post_start[id + 1]};
}

void name_index_near_players(const std::vector<std::string>& words, std::vector<int32_t>& out,
                             std::vector<uint8_t>& which) {
  out.clear();
  which.clear();
  check_current();
  if (!state.substrings_built) return;
  const size_t blocks = (fideitems.size() + 63) / 64;
  state.visited.resize(state.words.count(), 0);
  for (size_t k = 0; k < 2; ++k) {
    state.marks[k].resize(blocks);
    if (k < words.size() && is_query_word(words[k])) mark_near(words[k], state.marks[k]);
  }
  uint64_t* first = state.marks[0].data();
  uint64_t* second = state.marks[1].data();
  for (size_t i = 0; i < blocks; ++i) {
    uint64_t bits = first[i] | second[i];
    if (bits == 0) continue;
    while (bits) {
      int b = std::countr_zero(bits);
      out.push_back(int32_t(i * 64 + b));
      which.push_back(uint8_t(((first[i] >> b) & 1) | (((second[i] >> b) & 1) << 1)));
      bits &= bits - 1;
    }
    first[i] = second[i] = 0;
  }
}

name_index_info name_index_state() {
  check_current();
  name_index_info info;
  info.words_built = state.words_built;
  info.substrings_built = state.substrings_built;
  const word_part& w = state.words;
  info.distinct_words = w.count();
  info.word_bytes = bytes_of(w.text) + bytes_of(w.text_start) + bytes_of(w.table) +
                    bytes_of(w.post_start) + bytes_of(w.posts);
  const substring_part& s = state.subs;
  info.substring_bytes = bytes_of(s.gram_start) + bytes_of(s.gram_words) +
                         bytes_of(s.junction_start) + bytes_of(s.junction_players) +
                         bytes_of(state.marks[0]) + bytes_of(state.marks[1]) +
                         bytes_of(state.visited);
  info.word_build_ms = state.word_ms;
  info.substring_build_ms = state.substring_ms;
  return info;
}
