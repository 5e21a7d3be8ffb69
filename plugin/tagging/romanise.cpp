// Cyrillic names romanised for the name search, and the merged searches.
#include "tagging/romanise.h"

#include <algorithm>
#include <map>
#include <set>

#include "playerlist/nameindex.h"
#include "playerlist/namesearch.h"
#include "shell/usermsg.h"

namespace {

// The most forms of one word before the list prunes them.
constexpr size_t MAX_WORD_FORMS = 64;

bool is_vowel(char32_t c) {
  return std::u32string_view(U"аеёиоуыэюяіїє").find(c) != std::u32string_view::npos;
}

bool is_cyrillic(char32_t c) {
  return lower_cyrillic(c) != 0 && find_cyrillic_form(lower_cyrillic(c)) != nullptr;
}

bool is_ascii_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Blank-separated forms appended to `out`; a form marked '^' only when
// `syllable_start`.
void add_variants(const char* variants, bool syllable_start, std::vector<std::string>& out) {
  std::string_view rest(variants);
  while (!rest.empty()) {
    size_t cut = rest.find(' ');
    std::string_view v = rest.substr(0, cut);
    rest.remove_prefix(cut == std::string_view::npos ? rest.size() : cut + 1);
    if (v.empty()) continue;
    if (v[0] == '^') {
      if (!syllable_start) continue;
      v.remove_prefix(1);
    }
    out.emplace_back(v);
  }
}

// One place of a word: the letters it stands for (`key`, so that a variant is
// taken for all places of the same letters) and its forms, the first the
// scheme's.
struct unit {
  std::u32string key;
  std::vector<std::string> forms;
};

// The Serbian and Macedonian scheme takes neither the sequences nor the
// variants: those are the spellings of Russian, Belarusian and Ukrainian
// names, and a Serbian or Macedonian name is written letter by letter.
std::vector<unit> word_units(std::u32string_view word, cyrillic_scheme scheme) {
  const bool ukrainian = scheme == cyrillic_scheme::ukrainian;
  const bool serbian = scheme == cyrillic_scheme::serbian;
  const std::span<const cyrillic_sequence> sequences =
      serbian ? std::span<const cyrillic_sequence>() : cyrillic_sequences();
  std::vector<unit> units;
  for (size_t i = 0; i < word.size();) {
    const char32_t c = word[i];
    const bool syllable_start =
        i == 0 || is_vowel(word[i - 1]) || word[i - 1] == U'ь' || word[i - 1] == U'ъ';
    bool matched = false;
    for (const cyrillic_sequence& s : sequences) {
      std::u32string_view letters(s.letters);
      if (word.substr(i, letters.size()) != letters) continue;
      if (s.word_end && i + letters.size() != word.size()) continue;
      unit u{std::u32string(letters) + (s.word_end ? U"$" : U""), {}};
      u.forms.emplace_back(ukrainian && *s.ukrainian ? s.ukrainian : s.common);
      add_variants(s.variants, syllable_start, u.forms);
      units.push_back(std::move(u));
      i += letters.size();
      matched = true;
      break;
    }
    if (matched) continue;
    if (const cyrillic_form* row = find_cyrillic_form(c)) {
      unit u{std::u32string(1, c) + (syllable_start ? U"^" : U""), {}};
      u.forms.emplace_back(row->form(scheme));
      if (!serbian) add_variants(row->variants, syllable_start, u.forms);
      units.push_back(std::move(u));
    } else {
      units.push_back({U"", {c < 0x80 ? std::string(1, static_cast<char>(c)) : std::string()}});
    }
    ++i;
  }
  return units;
}

// The word's text with the letters as UTF-32, lowered.
std::u32string lowered(std::u32string_view text) {
  std::u32string out(text);
  for (char32_t& c : out) {
    if (char32_t l = lower_cyrillic(c))
      c = l;
    else if (c >= 'A' && c <= 'Z')
      c += 32;
  }
  return out;
}

// Every choice of one form out of each list, capped at `limit`, the choice
// of first forms first and then by how many lists take another form.
std::vector<std::vector<size_t>> choices(const std::vector<size_t>& sizes, size_t limit) {
  std::vector<std::vector<size_t>> all{std::vector<size_t>(sizes.size(), 0)};
  for (size_t k = 0; k < sizes.size(); ++k) {
    const size_t have = all.size();
    for (size_t f = 1; f < sizes[k] && all.size() < limit; ++f)
      for (size_t j = 0; j < have && all.size() < limit; ++j) {
        std::vector<size_t> c = all[j];
        c[k] = f;
        all.push_back(std::move(c));
      }
  }
  auto changed = [](const std::vector<size_t>& c) {
    return std::count_if(c.begin(), c.end(), [](size_t f) { return f != 0; });
  };
  std::stable_sort(all.begin(), all.end(),
                   [&](const auto& a, const auto& b) { return changed(a) < changed(b); });
  return all;
}

// Merges the current searchres into `best` (each player's best score).
void merge_into(std::map<int32_t, uint8_t>& best) {
  for (const tsearchres& c : searchres) {
    auto [it, fresh] = best.emplace(c.index, c.score);
    if (!fresh) it->second = std::min(it->second, c.score);
  }
}

// searchres from `best`: by score, then list order; at most `limit`.
void take_merged(const std::map<int32_t, uint8_t>& best, int32_t limit) {
  searchres.clear();
  for (const auto& [index, score] : best) searchres.push_back({index, score});
  std::stable_sort(searchres.begin(), searchres.end(),
                   [](const tsearchres& a, const tsearchres& b) { return a.score < b.score; });
  if (limit <= 0)
    searchres.clear();
  else if (searchres.size() > static_cast<size_t>(limit))
    searchres.resize(static_cast<size_t>(limit));
}

}  // namespace

bool has_cyrillic_letter(std::string_view name) {
  // Windows-1251's Cyrillic letters: А-я from 0xC0; below it Ё Є І Ї Ґ Ў,
  // the Serbian and Macedonian Ђ Ѓ Ѕ Ј Љ Њ Ћ Ќ Џ and their small forms.
  constexpr std::string_view BELOW_C0 =
      "\x80\x81\x83\x8A\x8C\x8D\x8E\x8F\x90\x9A\x9C\x9D\x9E\x9F"
      "\xA1\xA2\xA3\xA5\xA8\xAA\xAF\xB2\xB3\xB4\xB8\xBA\xBC\xBD\xBE\xBF";
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0xC0 || (b >= 0x80 && BELOW_C0.find(c) != std::string_view::npos)) return true;
  }
  return false;
}

bool is_ukrainian(std::u32string_view name) {
  bool i = false;
  for (char32_t c : lowered(name)) {
    if (c == U'ї' || c == U'є' || c == U'ґ') return true;
    if (c == U'ы' || c == U'э' || c == U'ё' || c == U'ъ' || c == U'ў') return false;
    if (c == U'і') i = true;
  }
  return i;
}

cyrillic_scheme name_scheme(std::u32string_view name) {
  for (char32_t c : lowered(name))
    if (std::u32string_view(U"ђћјљњџѓќѕ").find(c) != std::u32string_view::npos)
      return cyrillic_scheme::serbian;
  return is_ukrainian(name) ? cyrillic_scheme::ukrainian : cyrillic_scheme::common;
}

std::vector<std::string> word_forms(std::u32string_view word, cyrillic_scheme scheme) {
  std::vector<unit> units = word_units(word, scheme);
  // The distinct letters with more than one form, in order of appearance.
  std::vector<std::u32string> keys;
  std::vector<size_t> sizes;
  for (const unit& u : units) {
    if (u.forms.size() < 2 || std::find(keys.begin(), keys.end(), u.key) != keys.end()) continue;
    keys.push_back(u.key);
    sizes.push_back(u.forms.size());
  }
  std::vector<std::string> forms;
  for (const std::vector<size_t>& choice : choices(sizes, MAX_WORD_FORMS)) {
    std::string form;
    for (const unit& u : units) {
      size_t k = std::find(keys.begin(), keys.end(), u.key) - keys.begin();
      form += u.forms[k < keys.size() ? choice[k] : 0];
    }
    if (std::find(forms.begin(), forms.end(), form) == forms.end()) forms.push_back(form);
  }
  return forms;
}

std::vector<std::string> romanised_names(std::string_view name) {
  if (!has_cyrillic_letter(name)) return {};
  const wstr wide = ansi_to_wide(name);
  const std::u32string text(wide.begin(), wide.end());
  const cyrillic_scheme scheme = name_scheme(text);
  build_name_index(false);

  // The name as pieces: the text between words, and each word's forms.
  std::vector<std::vector<std::string>> pieces;
  for (size_t i = 0; i < text.size();) {
    size_t j = i;
    while (j < text.size() && (is_ascii_letter(text[j]) || is_cyrillic(text[j]))) ++j;
    if (j == i) {
      std::string other;
      for (; j < text.size() && !is_ascii_letter(text[j]) && !is_cyrillic(text[j]); ++j)
        other += text[j] < 0x80 ? static_cast<char>(text[j]) : ' ';
      pieces.push_back({other});
      i = j;
      continue;
    }
    std::vector<std::string> forms = word_forms(lowered(text.substr(i, j - i)), scheme);
    std::vector<std::string> listed;
    for (const std::string& f : forms)
      if (!name_index_word_players(f).empty()) listed.push_back(f);
    pieces.push_back(listed.empty() ? std::vector<std::string>{forms.front()} : listed);
    i = j;
  }

  std::vector<size_t> sizes;
  for (const auto& p : pieces) sizes.push_back(p.size());
  std::vector<std::string> names;
  for (const std::vector<size_t>& choice : choices(sizes, MAX_ROMANISED_NAMES)) {
    std::string n;
    for (size_t k = 0; k < pieces.size(); ++k) n += pieces[k][choice[k]];
    names.push_back(std::move(n));
  }
  return names;
}

bool search_exact_romanised(const std::vector<std::string>& names) {
  std::map<int32_t, uint8_t> best;
  std::set<int32_t> first_rank;
  for (const std::string& n : names) {
    search_exact(n);
    for (const tsearchres& c : searchres)
      if (c.score == 1) first_rank.insert(c.index);
    merge_into(best);
  }
  take_merged(best, search_limit);
  return first_rank.size() == 1 && !searchres.empty() && searchres[0].index == *first_rank.begin();
}

void search_extended_romanised(const std::vector<std::string>& names) {
  std::map<int32_t, uint8_t> best;
  for (const std::string& n : names) {
    search_extended(n);
    merge_into(best);
  }
  take_merged(best, search_limit);
}
