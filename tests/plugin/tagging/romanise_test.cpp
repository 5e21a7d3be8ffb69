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

std::u32string u32(const std::string& utf8_text) {
  std::u32string out;
  for (size_t i = 0; i < utf8_text.size();) {
    unsigned char c = utf8_text[i];
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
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
  const struct {
    const char* word;
    bool ukrainian;
    const char* first;
    std::vector<std::string> among;
  } cases[] = {
      {"дубов", false, "dubov", {}},
      {"даниил", false, "daniil", {}},
      {"карякин", false, "karyakin", {"karjakin", "kariakin"}},
      {"грищук", false, "grishchuk", {"grischuk"}},
      {"александр", false, "aleksandr", {"alexander", "alexandr", "aleksander"}},
      {"дмитрий", false, "dmitriy", {"dmitry", "dmitrii", "dmitrij"}},
      {"евгений", false, "evgeniy", {"yevgeniy", "evgeny"}},
      {"андрей", false, "andrey", {"andrei"}},
      {"артемьев", false, "artemev", {"artemiev", "artemyev"}},
      {"пономарёв", false, "ponomarev", {"ponomaryov", "ponomariov"}},
      {"витюгов", false, "vityugov", {"vitiugov"}},
      {"мария", false, "mariya", {"maria"}},
      {"хисматуллин", false, "khismatullin", {}},
      {"ассаубаева", false, "assaubaeva", {"assaubayeva"}},
      {"жансая", false, "zhansaya", {}},
      {"джумабаев", false, "dzhumabaev", {"jumabaev", "dzhumabayev"}},
      {"жигалка", false, "zhigalka", {}},
      {"ўладзімір", false, "wladzimir", {"uladzimir"}},
      {"юрій", true, "yuriy", {}},
      {"григорій", true, "hryhoriy", {}},
      {"євгенія", true, "yevheniya", {"ievheniya"}},
      {"гнатюк", false, "gnatyuk", {"gnatiuk"}},
      {"ъ", false, "", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> forms = word_forms(u32(c.word), c.ukrainian);
    ASSERT_FALSE(forms.empty()) << c.word;
    EXPECT_EQ(forms.front(), c.first) << c.word;
    for (const std::string& f : c.among) EXPECT_TRUE(has(forms, f)) << c.word << " lacks " << f;
    EXPECT_EQ(std::set<std::string>(forms.begin(), forms.end()).size(), forms.size()) << c.word;
  }
}

TEST(Romanise, UkrainianIsToldByItsLetters) {
  EXPECT_TRUE(is_ukrainian(u32("Кривоносов, Юрій")));
  EXPECT_TRUE(is_ukrainian(u32("Ґудзь, Олег")));
  EXPECT_TRUE(is_ukrainian(u32("Ємельянов, Сергій")));
  EXPECT_FALSE(is_ukrainian(u32("Іваноў, Кірыл")));  // Belarusian: ы, ў
  EXPECT_FALSE(is_ukrainian(u32("Иванов, Иван")));
}

class RomanisedSearch : public ::testing::Test {
 protected:
  player_list_scope list;
};

TEST_F(RomanisedSearch, NamesTakeTheFormsTheListHoldsAndAsciiNamesNone) {
  use_players({make_player("Karjakin, Sergey", 1), make_player("Grischuk, Alexander", 2),
               make_player("Dubov, Daniil", 3), make_player("Hnatyuk, Ivan", 4)});
  EXPECT_TRUE(romanised_names("Dubov, Daniil").empty());
  EXPECT_TRUE(romanised_names("").empty());
  EXPECT_EQ(romanised_names(cp1251("Карякин, Сергей")),
            std::vector<std::string>{"karjakin, sergey"});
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
  use_players({make_player("Ivanov, Aleksandr", 10), make_player("Ivanov, Alexander", 11),
               make_player("Dubov, Daniil", 12), make_player("Karjakin, Sergey", 13),
               make_player("Karjakin, Ivan", 14), make_player("Grischuk, Alexander", 15)});
  const struct {
    const char* name;
    bool settled;
    int32_t first;  // fide id of the first candidate, 0 for none
  } cases[] = {
      {"Дубов, Даниил", true, 12},      {"Карякин, Сергей", true, 13},
      {"Карякин", false, 13},            // one word, two players
      {"Иванов, Александр", false, 10},  // two players romanise alike: the window
      {"Грищук, Александр", true, 15},  {"Гришук, Саша", false, 0},  // nobody
  };
  for (const auto& c : cases) {
    const bool settled = search_exact_romanised(romanised_names(cp1251(c.name)));
    EXPECT_EQ(settled, c.settled) << c.name;
    if (c.first == 0) {
      EXPECT_TRUE(searchres.empty()) << c.name;
    } else {
      ASSERT_FALSE(searchres.empty()) << c.name;
      EXPECT_EQ(fideitems[size_t(searchres[0].index)].fide_id, c.first) << c.name;
    }
    EXPECT_LE(searchres.size(), 10u);
  }
  search_limit = 20;
  search_extended_romanised(romanised_names(cp1251("Карякен, Сергей")));
  search_limit = 10;
  ASSERT_FALSE(searchres.empty());
  EXPECT_EQ(fideitems[size_t(searchres[0].index)].fide_id, 13);
}

}  // namespace
