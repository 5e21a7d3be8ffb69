// The letters of players' names that FIDE's list writes in plain ASCII, and
// how it writes them: one row a letter and its forms. The host folds the
// Latin letters Windows-1251 lacks with the first table before the plug-in
// sees a name; the plug-in romanises Cyrillic names with the second and
// third. Both the Linux and the Windows builds compile these rows.
#pragma once

#include <cstddef>
#include <span>

// A Latin letter outside Windows-1251 and its ASCII form as FIDE's list
// writes it (ä ae, č c, ß ss, đ dj). `second` is the other form FIDE writes
// for some players (ä a for Swedish, Finnish, Hungarian names; đ d for
// Vietnamese ones; æ a), empty where there is none.
struct latin_form {
  char32_t letter;
  const char* form;
  const char* second;
};

// The romanisation schemes of Cyrillic names: the Russian and Belarusian
// one, the Ukrainian one, and the Serbian and Macedonian one.
enum class cyrillic_scheme { common, ukrainian, serbian };

// A Cyrillic letter (lowercase) and its Latin forms: `common` the
// Russian and Belarusian scheme, `ukrainian` the Ukrainian one, `serbian`
// the Serbian and Macedonian one (their Latin alphabets folded to ASCII),
// `variants` further spellings FIDE's list uses for it in Russian,
// Belarusian and Ukrainian names (blank-separated, may be empty).
// A variant marked with a leading '^' applies only where the letter starts a
// syllable: at the start of a word, after a vowel, ь or ъ.
struct cyrillic_form {
  char32_t letter;
  const char* common;
  const char* ukrainian;
  const char* serbian;
  const char* variants;

  // The letter's form in `scheme`.
  const char* form(cyrillic_scheme scheme) const {
    return scheme == cyrillic_scheme::ukrainian ? ukrainian
           : scheme == cyrillic_scheme::serbian ? serbian
                                                : common;
  }
};

// Letters that FIDE's list romanises together (кс as x, ий at a word's end
// as y, дж as j): `letters` lowercase UTF-32, `word_end` true when the
// sequence counts only at the end of a word, `common` its form in the
// common and the Ukrainian scheme unless `ukrainian` is given, `variants`
// blank-separated. The Serbian and Macedonian scheme takes no sequences:
// those names are romanised letter by letter.
struct cyrillic_sequence {
  const char32_t* letters;
  bool word_end;
  const char* common;
  const char* ukrainian;
  const char* variants;
};

// The rows: the Latin table ordered by letter, the Cyrillic ones in the
// alphabets' order.
std::span<const latin_form> latin_forms();
std::span<const cyrillic_form> cyrillic_forms();
std::span<const cyrillic_sequence> cyrillic_sequences();

// The row of Latin letter `c`, or null when the table has none (ASCII, a
// letter of Windows-1251, a letter of another script).
const latin_form* find_latin_form(char32_t c);

// The lowercase Cyrillic letter of `c` (А-Я, Ѐ-Џ, which hold Ё, Є, І, Ї,
// Ў and the Serbian and Macedonian Ђ Ѓ Ѕ Ј Љ Њ Ћ Ќ Џ, and Ґ; their small
// forms are returned unchanged), or 0 when `c` is not one.
char32_t lower_cyrillic(char32_t c);

// The row of lowercase Cyrillic letter `c`, or null.
const cyrillic_form* find_cyrillic_form(char32_t c);
