// Cyrillic names searched by their romanisations. The name search takes
// ASCII words only, so a game's name in Cyrillic letters ("Дубов, Даниил")
// is searched by the spellings FIDE's list may give it ("Dubov, Daniil"):
// each Cyrillic word is romanised by the common, the Ukrainian or the
// Serbian and Macedonian scheme and by the variants of letterforms.h, the
// forms the list's words hold are kept, and the candidates of every
// romanised name are merged. Names without a Cyrillic letter never come
// here: they are searched as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "playerlist/letterforms.h"

// The most romanised names one name is searched by.
inline constexpr size_t MAX_ROMANISED_NAMES = 16;

// True when the Windows-1251 `name` holds a Cyrillic letter.
bool has_cyrillic_letter(std::string_view name);

// The Latin forms of one Cyrillic word (lowercase letters) in `scheme`, the
// scheme's form first, then its variants (each variant of a letter taken for
// all its places in the word), without repeats; the Serbian and Macedonian
// scheme has one form, letter by letter. Letters that are not Cyrillic are
// kept as they are.
std::vector<std::string> word_forms(std::u32string_view word, cyrillic_scheme scheme);

// True when the name (UTF-32) is Ukrainian by its letters: it holds ї, є or
// ґ, or і without ы, э, ё, ъ or ў (which Belarusian has and Ukrainian lacks).
bool is_ukrainian(std::u32string_view name);

// The scheme the name (UTF-32) is romanised by: the Serbian and Macedonian
// one when it holds a letter only those alphabets have (ђ ћ ј љ њ џ ѓ ќ ѕ),
// else the Ukrainian one when is_ukrainian, else the common one.
cyrillic_scheme name_scheme(std::u32string_view name);

// The romanised names to search the Windows-1251 `name` by, lowercase, the
// scheme's spelling first: every Cyrillic word replaced by one of its forms;
// of a word's forms only those that are words of the player list's names are
// taken when there are such (the word index is built for that), else its
// first. At most MAX_ROMANISED_NAMES; empty when `name` has no Cyrillic letter.
std::vector<std::string> romanised_names(std::string_view name);

// The exact search by each of `names`, merged into searchres: each player
// once with its best score, ordered by score and then list order, at most
// search_limit. True when the names settle the player without asking: the
// players that score 1 in any of the searches are exactly one (so every
// romanisation that settles settles that player, and he stands first).
bool search_exact_romanised(const std::vector<std::string>& names);

// The extended search by each of `names`, merged as above (at most
// search_limit candidates).
void search_extended_romanised(const std::vector<std::string>& names);
