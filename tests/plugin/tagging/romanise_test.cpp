// Cyrillic names romanised for the search, and the merged searches that
// settle a player only when every romanisation agrees.
#include "tagging/romanise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "playerlist/namesearch.h"
#include "support/fake_host.h"
#include "support/list_state.h"
#include "support/players.h"

namespace {

// Decodes well-formed UTF-8 literals. For example, "д" is D0 B4: n = 2, v = 0xD0 & 0x1F = 0x10,
// and (0x10 << 6) | 0x34 = 0x434.
std::u32string u32(const std::string& utf8_text) {
  std::u32string out;
  for (size_t i = 0; i < utf8_text.size();) {
    unsigned char c = utf8_text[i];
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // 0xFF >> (n + 1) keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four.
    char32_t v = n == 1 ? c : c & (0xFF >> (n + 1));
    for (int k = 1; k < n; ++k) v = (v << 6) | (utf8_text[i + k] & 0x3F);
    out += v;
    i += n;
  }
  return out;
}

bool has(const std::vector<std::string>& forms, const std::string& form) {
  return std::find(forms.begin(), forms.end(), form) != forms.end();
}

TEST(Romanise, WordsTakeTheSchemesFormFirstAndFidesSpellingsAmongTheRest) {
  using enum cyrillic_scheme;
  const struct {
    const char* word;
    cyrillic_scheme scheme;
    const char* first;
    std::vector<std::string> among;
  } cases[] = {
      {"дубов", common, "dubov", {}},
      {"даниил", common, "daniil", {}},
      {"карякин", common, "karyakin", {"karjakin", "kariakin"}},
      {"грищук", common, "grishchuk", {"grischuk"}},
      {"александр", common, "aleksandr", {"alexander", "alexandr", "aleksander"}},
      {"дмитрий", common, "dmitriy", {"dmitry", "dmitrii", "dmitrij"}},
      {"евгений", common, "evgeniy", {"yevgeniy", "evgeny"}},
      {"андрей", common, "andrey", {"andrei"}},
      {"артемьев", common, "artemev", {"artemiev", "artemyev"}},
      {"пономарёв", common, "ponomarev", {"ponomaryov", "ponomariov"}},
      {"витюгов", common, "vityugov", {"vitiugov"}},
      {"мария", common, "mariya", {"maria"}},
      {"хисматуллин", common, "khismatullin", {}},
      {"ассаубаева", common, "assaubaeva", {"assaubayeva"}},
      {"жансая", common, "zhansaya", {}},
      {"джумабаев", common, "dzhumabaev", {"jumabaev", "dzhumabayev"}},
      {"жигалка", common, "zhigalka", {}},
      {"ўладзімір", common, "wladzimir", {"uladzimir"}},
      {"юрій", ukrainian, "yuriy", {}},
      {"григорій", ukrainian, "hryhoriy", {}},
      {"євгенія", ukrainian, "yevheniya", {"ievheniya"}},
      {"гнатюк", common, "gnatyuk", {"gnatiuk"}},
      {"ъ", common, "", {}},
      // Serbian and Macedonian: their Latin letters without the diacritics,
      // one form, letter by letter (no x for кс, no ye for е).
      {"перуновић", serbian, "perunovic", {}},
      {"иванишевић", serbian, "ivanisevic", {}},
      {"инђић", serbian, "indjic", {}},
      {"хаџић", serbian, "hadzic", {}},
      {"љубојевић", serbian, "ljubojevic", {}},
      {"његош", serbian, "njegos", {}},
      {"жарко", serbian, "zarko", {}},
      {"александар", serbian, "aleksandar", {}},
      {"ѓорѓиев", serbian, "gjorgjiev", {}},
      {"ќосевски", serbian, "kjosevski", {}},
      {"ѕвездан", serbian, "dzvezdan", {}},
      {"панчевски", serbian, "pancevski", {}},
  };
  // For each word, the scheme's own form comes first, every listed spelling appears somewhere
  // among the forms, and no form repeats. "ъ" gives a single empty form, so the list is still not
  // empty.
  for (const auto& c : cases) {
    std::vector<std::string> forms = word_forms(u32(c.word), c.scheme);
    ASSERT_FALSE(forms.empty()) << c.word;
    EXPECT_EQ(forms.front(), c.first) << c.word;
    for (const std::string& f : c.among) EXPECT_TRUE(has(forms, f)) << c.word << " lacks " << f;
    // A set as large as the vector means no form appears twice.
    EXPECT_EQ(std::set<std::string>(forms.begin(), forms.end()).size(), forms.size()) << c.word;
    if (c.scheme == serbian) {
      // Serbian and Macedonian words yield exactly one form.
      EXPECT_EQ(forms.size(), 1u) << c.word;
    }
  }
}

TEST(Romanise, UkrainianIsToldByItsLetters) {
  EXPECT_TRUE(is_ukrainian(u32("Кривоносов, Юрій")));
  EXPECT_TRUE(is_ukrainian(u32("Ґудзь, Олег")));
  EXPECT_TRUE(is_ukrainian(u32("Ємельянов, Сергій")));
  // "і" alone does not make a name Ukrainian: this Belarusian name reads as not Ukrainian.
  EXPECT_FALSE(is_ukrainian(u32("Іваноў, Кірыл")));  // Belarusian: ы, ў
  EXPECT_FALSE(is_ukrainian(u32("Иванов, Иван")));
}

TEST(Romanise, TheSchemeIsToldByTheNamesLetters) {
  const struct {
    const char* name;
    cyrillic_scheme scheme;
  } cases[] = {
      {"Перуновић, Милош", cyrillic_scheme::serbian},
      {"ЂУКИЋ, Никола", cyrillic_scheme::serbian},  // capitals
      {"Јовановић", cyrillic_scheme::serbian},
      {"Ѓорѓиев, Ќире", cyrillic_scheme::serbian},
      {"Ѕвездан", cyrillic_scheme::serbian},
      // A Macedonian or Serbian name without a letter of its own reads as Russian.
      {"Панчевски, Филип", cyrillic_scheme::common},
      {"Кривоносов, Юрій", cyrillic_scheme::ukrainian},
      {"Іваноў, Кірыл", cyrillic_scheme::common},
      {"Иванов, Иван", cyrillic_scheme::common},
  };
  // A single letter of the Serbian or Macedonian set anywhere in the name, in either case, selects
  // serbian. Ukrainian letters select ukrainian, and everything else reads as common.
  for (const auto& c : cases) EXPECT_EQ(name_scheme(u32(c.name)), c.scheme) << c.name;
  // Each of those letters alone makes a Windows-1251 name Cyrillic.
  for (const char* letter :
       {"Ђ", "ђ", "Ѓ", "ѓ", "Ѕ", "ѕ", "Ј", "ј", "Љ", "љ", "Њ", "њ", "Ћ", "ћ", "Ќ", "ќ", "Џ", "џ"})
    EXPECT_TRUE(has_cyrillic_letter(cp1251(letter))) << letter;
}

class RomanisedSearch : public ::testing::Test {
 protected:
  player_list_scope list;
};

TEST_F(RomanisedSearch, NamesTakeTheFormsTheListHoldsAndAsciiNamesNone) {
  use_players({make_player("Karjakin, Sergey", 1), make_player("Grischuk, Alexander", 2),
               make_player("Dubov, Daniil", 3), make_player("Hnatyuk, Ivan", 4)});
  // A name with no Cyrillic letter, and the empty name, produce no romanisations.
  EXPECT_TRUE(romanised_names("Dubov, Daniil").empty());
  EXPECT_TRUE(romanised_names("").empty());
  // карякин has karjakin among its forms, and the list holds it, so it replaces the scheme's
  // karyakin. The result is lower case.
  EXPECT_EQ(romanised_names(cp1251("Карякин, Сергей")),
            std::vector<std::string>{"karjakin, sergey"});
  // Capitals romanise the same as lower case, and each word picks the spelling the list holds.
  EXPECT_EQ(romanised_names(cp1251("ГРИЩУК, Александр")),
            std::vector<std::string>{"grischuk, alexander"});
  // A word of no form the list holds keeps the scheme's form.
  EXPECT_EQ(romanised_names(cp1251("Дубов, Д.")), std::vector<std::string>{"dubov, d."});
  EXPECT_EQ(romanised_names(cp1251("Петров, Пётр")), std::vector<std::string>{"petrov, petr"});
  // A Cyrillic look-alike in a Latin name: the letter is read as its Latin twin.
  EXPECT_EQ(romanised_names(std::string("Dub") + cp1251("о") + "v"),
            std::vector<std::string>{"dubov"});
}

TEST_F(RomanisedSearch, SettlesOnlyWhenEveryRomanisationPointsAtOnePlayer) {
  // The list pairs near-namesakes: two Ivanovs whose first names are alternative romanisations of
  // one Cyrillic name, two Karjakins, and two Perunovics.
  use_players({make_player("Ivanov, Aleksandr", 10), make_player("Ivanov, Alexander", 11),
               make_player("Dubov, Daniil", 12), make_player("Karjakin, Sergey", 13),
               make_player("Karjakin, Ivan", 14), make_player("Grischuk, Alexander", 15),
               make_player("Perunovic, Milos", 16), make_player("Indjic, Aleksandar", 17),
               make_player("Ljubojevic, Ljubomir", 18), make_player("Kjosevski, Gjorgji", 19),
               make_player("Perunovic, Marko", 20)});
  const struct {
    const char* name;
    bool settled;
    int32_t first;  // fide id of the first candidate, 0 for none
  } cases[] = {
      {"Дубов, Даниил", true, 12},      {"Карякин, Сергей", true, 13},
      {"Карякин", false, 13},            // one word, two players
      {"Иванов, Александр", false, 10},  // two players romanise alike: the window
      {"Грищук, Александр", true, 15},  {"Гришук, Саша", false, 0},  // nobody
      {"Перуновић, Милош", true, 16},   {"ПЕРУНОВИЋ, Милош", true, 16},
      {"Инђић, Александар", true, 17},  {"Љубојевић, Љубомир", true, 18},
      {"Ќосевски, Ѓорѓи", true, 19},    {"Перуновић", false, 16},  // two players
  };
  for (const auto& c : cases) {
    // The result is true only when every romanisation points at the same single player. searchres
    // then holds the candidates either way.
    const bool settled = search_exact_romanised(romanised_names(cp1251(c.name)));
    EXPECT_EQ(settled, c.settled) << c.name;
    // A fide id of 0 in a case means no candidate, so searchres must be empty.
    if (c.first == 0) {
      EXPECT_TRUE(searchres.empty()) << c.name;
    } else {
      ASSERT_FALSE(searchres.empty()) << c.name;
      EXPECT_EQ(fideitems[size_t(searchres[0].index)].fide_id, c.first) << c.name;
    }
    // The exact search never keeps more than 10 candidates, the default search_limit.
    EXPECT_LE(searchres.size(), 10u);
  }
  // With the limit at 20, the extended search tolerates the wrong letter in "Карякен" and finds
  // Karjakin, id 13, first. The limit is put back so the default holds afterwards.
  search_limit = 20;
  search_extended_romanised(romanised_names(cp1251("Карякен, Сергей")));
  search_limit = 10;
  ASSERT_FALSE(searchres.empty());
  EXPECT_EQ(fideitems[size_t(searchres[0].index)].fide_id, 13);
}

}  // namespace
