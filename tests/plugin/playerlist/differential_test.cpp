// The plug-in's searches (its scan and its index) against the reference
// scans on generated lists and queries: the same candidates, scores and
// order, and the same query words, for every query and limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "genlist.h"
#include "playerlist/fidelist.h"
#include "playerlist/nameindex.h"
#include "playerlist/namesearch.h"
#include "playerlist/ratinglist.h"
#include "support/list_state.h"
#include "support/reference_search.h"

namespace {

using rng = std::mt19937_64;

size_t pick(rng& r, size_t n) {
  return std::uniform_int_distribution<size_t>(0, n - 1)(r);
}
bool chance(rng& r, int percent) {
  return int(pick(r, 100)) < percent;
}
template <class T>
const T& pick_of(rng& r, const std::vector<T>& v) {
  return v[pick(r, v.size())];
}

// Words built from a few syllables, so that many words hold others (berg,
// bergen, goldberg) or differ from them in one letter.
std::vector<std::string> make_vocabulary(rng& r, size_t count) {
  static const std::vector<std::string> syllables = {
      "an", "er", "ov", "sen", "berg", "ko", "va", "li", "ma", "ri", "el", "st", "iv",
      "a",  "o",  "in", "ch",  "dt",   "ek", "us", "ha", "lv", "or", "ra", "ne", "ju"};
  std::vector<std::string> words = {"van", "der", "de",   "la",     "al",   "von",  "di",
                                    "lee", "li",  "ivan", "ivanov", "berg", "erik", "anna"};
  while (words.size() < count) {
    std::string w;
    size_t parts = 1 + pick(r, 4);
    for (size_t i = 0; i < parts; ++i) w += pick_of(r, syllables);
    if (w.size() >= 2) words.push_back(w);
  }
  return words;
}

std::string styled(rng& r, std::string w) {
  if (chance(r, 70)) w[0] = char(w[0] - 'a' + 'A');
  if (chance(r, 5))
    for (char& c : w) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (chance(r, 3)) w.insert(pick(r, w.size() + 1), 1, char(0xC0 + pick(r, 64)));  // Cyrillic
  if (chance(r, 2)) w += char('0' + pick(r, 10));
  return w;
}

const std::string BOUNDARIES = std::string("\t\n\r !\"'(),-./:;?[]\\`");

// A single separator between words: mostly a space or a hyphen, sometimes
// any boundary byte.
std::string join(rng& r) {
  if (chance(r, 10)) return std::string(1, BOUNDARIES[pick(r, BOUNDARIES.size())]);
  return chance(r, 75) ? " " : "-";
}

std::string make_name(rng& r, const std::vector<std::string>& vocab) {
  std::string name;
  if (chance(r, 10)) name += styled(r, pick_of(r, vocab)) + " ";  // particle-like prefix
  name += styled(r, pick_of(r, vocab));
  if (chance(r, 15)) name += join(r) + styled(r, pick_of(r, vocab));
  if (chance(r, 5)) return name;  // one-word name
  name += chance(r, 90) ? ", " : std::string(1, BOUNDARIES[pick(r, BOUNDARIES.size())]);
  name += styled(r, pick_of(r, vocab));
  if (chance(r, 30)) name += join(r) + styled(r, pick_of(r, vocab));
  if (chance(r, 3)) name += " " + name.substr(0, name.find(','));  // repeated words
  return name;
}

std::vector<std::string> words_of(const std::string& name) {
  std::vector<std::string> words;
  std::string w;
  for (char c : name + " ") {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      w += c;
    } else if (!w.empty()) {
      words.push_back(w);
      w.clear();
    }
  }
  return words;
}

std::string typo(rng& r, std::string w) {
  if (w.empty()) return w;
  size_t at = pick(r, w.size());
  switch (pick(r, 4)) {
    case 0:
      w[at] = char('a' + pick(r, 26));
      break;  // one wrong letter
    case 1:
      w[at] = char('a' + pick(r, 26)), w[pick(r, w.size())] = 'q';
      break;  // two
    case 2:
      w.erase(at, 1);
      break;  // missing
    default:
      w.insert(at, 1, char('a' + pick(r, 26)));
      break;  // extra
  }
  return w;
}

// A query as a game could write a player of the list, or something odd.
std::string make_query(rng& r, const std::vector<std::string>& vocab) {
  std::string name = fideitems[pick(r, fideitems.size())].name;
  std::vector<std::string> w = words_of(name);
  if (w.empty()) w.push_back("x");
  const std::string& a = w[0];
  const std::string& b = w.size() > 1 ? w[1] : w[0];
  switch (pick(r, 16)) {
    case 0:
      return name;
    case 1:
      return b + " " + a;  // forenames first
    case 2:
      return a + " " + b.substr(0, 1) + ".";  // surname, initial
    case 3:
      return b.substr(0, 1) + ". " + a;  // initial first
    case 4:
      return typo(r, a) + ", " + b;  // misspelt surname
    case 5:
      return b + " " + typo(r, a);
    case 6:
      return typo(r, a) + " " + typo(r, b);
    case 7:
      return a + " " + a;  // repeated word
    case 8:
      return "van der " + a;  // particles
    case 9:
      return a.size() > 3 ? a.substr(1, a.size() - 2) : a;  // inside a longer word
    case 10:
      return a + char('a' + pick(r, 26)) + b;  // across a boundary
    case 11:
      return pick_of(r, vocab) + " " + pick_of(r, vocab);
    case 12:
      return typo(r, pick_of(r, vocab));
    case 13:
      return "\xC8\xE2\xE0\xED\xEE\xE2 \xC8.";  // Cyrillic only
    case 14:
      return chance(r, 50) ? std::string() : std::string("A. B");
    default:
      return a.substr(0, 1 + pick(r, a.size())) + " " + b.substr(0, 1 + pick(r, b.size()));
  }
}

struct outcome {
  std::vector<std::string> words;
  std::vector<std::pair<int, int>> found;
  bool operator==(const outcome&) const = default;
};

outcome current() {
  outcome o{query_words, {}};
  for (const tsearchres& c : searchres) o.found.push_back({c.index, c.score});
  return o;
}

std::string describe(const outcome& o) {
  std::ostringstream s;
  for (const auto& w : o.words) s << w << " ";
  s << "|";
  for (const auto& f : o.found) s << " " << f.first << ":" << f.second;
  return s.str();
}

std::string printable(const std::string& q) {
  std::ostringstream s;
  for (unsigned char c : q)
    if (c >= 32 && c < 127)
      s << c;
    else
      s << "\\x" << std::hex << int(c) << std::dec;
  return s.str();
}

const int LIMITS[] = {0, 1, 2, 9, 10, 17, 20};

// Runs `queries` generated queries on a generated list of `players`, each
// with the next limit, through the reference, the plug-in's first search
// after a change (a scan) and the plug-in's index.
void compare_on_list(uint64_t seed, size_t players, size_t vocabulary, size_t queries,
                     bool keep_list = false) {
  rng r(seed);
  std::vector<std::string> vocab = make_vocabulary(r, vocabulary);
  if (!keep_list) {
    fideitems.clear();
    for (size_t i = 0; i < players; ++i) {
      fideitem item;
      item.name = make_name(r, vocab);
      item.fide_id = int32_t(i + 1);
      fideitems.push_back(item);
    }
  }
  invalidate_name_index();
  std::vector<std::string> qs;
  for (size_t i = 0; i < queries; ++i) qs.push_back(make_query(r, vocab));

  std::vector<outcome> expected[2];  // exact, extended
  for (size_t i = 0; i < qs.size(); ++i) {
    search_limit = LIMITS[i % std::size(LIMITS)];
    reference::search_exact(qs[i]);
    expected[0].push_back(current());
    reference::search_extended(qs[i]);
    expected[1].push_back(current());
  }

  int failures = 0;
  for (int pass = 0; pass < 2 && failures < 5; ++pass) {
    if (pass == 1) build_name_index(true);
    for (size_t i = 0; i < qs.size() && failures < 5; ++i) {
      search_limit = LIMITS[i % std::size(LIMITS)];
      for (int extended : {0, 1}) {
        searchres.clear();
        query_words.clear();
        if (pass == 0) invalidate_name_index();
        extended ? search_extended(qs[i]) : search_exact(qs[i]);
        outcome got = current();
        if (got == expected[extended][i]) continue;
        ++failures;
        ADD_FAILURE() << (pass ? "index" : "scan") << (extended ? " extended" : " exact")
                      << " search for \"" << printable(qs[i]) << "\", limit " << search_limit
                      << "\n  reference: " << describe(expected[extended][i])
                      << "\n  plug-in:   " << describe(got);
      }
    }
  }
}

TEST(SearchDifferential, SmallVocabularyManyTies) {
  player_list_scope scope;
  compare_on_list(1, 3000, 60, 1500);
}

TEST(SearchDifferential, LargerVocabulary) {
  player_list_scope scope;
  compare_on_list(2, 8000, 2000, 600);
}

// The list generator's names: particles, double-barrelled and one-word
// names, Windows-1251 bytes, in rating order.
TEST(SearchDifferential, GeneratedRatingList) {
  player_list_scope scope;
  std::stringstream text;
  genlist_options options;
  options.players = 6000;
  options.seed = 5;
  generate_rating_list(text, options);
  std::string line;
  std::getline(text, line);
  fideitems.clear();
  fideitem item;
  while (std::getline(text, line))
    if (parse_rating_line(line, item)) fideitems.push_back(item);
  sort_by_elo();
  ASSERT_GT(fideitems.size(), 5000u);
  compare_on_list(8, 0, 500, 1200, true);
}

TEST(SearchDifferential, OtherSeeds) {
  player_list_scope scope;
  for (uint64_t seed = 3; seed < 7; ++seed) compare_on_list(seed, 2000, 300, 400);
}

}  // namespace
