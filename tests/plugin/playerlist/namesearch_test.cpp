// The name search on small lists whose outcome is worked out by hand. Every
// case runs against the reference scans, the plug-in's scan (first search
// after a change of the list) and the plug-in's index.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "playerlist/fidecodes.h"
#include "playerlist/fidelist.h"
#include "playerlist/nameindex.h"
#include "playerlist/namesearch.h"
#include "support/list_state.h"
#include "support/reference_search.h"

namespace {

using ranked = std::vector<std::pair<int, int>>;  // (position, score)

ranked result() {
  ranked r;
  for (const tsearchres& c : searchres) r.push_back({c.index, c.score});
  return r;
}

void set_list(const std::vector<std::string>& names) {
  fideitems.clear();
  for (const std::string& n : names) {
    fideitem item;
    item.name = n;
    item.fide_id = int32_t(1000 + fideitems.size());
    fideitems.push_back(item);
  }
  invalidate_name_index();
}

enum class impl { reference, scan, index };

std::string impl_name(const testing::TestParamInfo<impl>& info) {
  switch (info.param) {
    case impl::reference:
      return "Reference";
    case impl::scan:
      return "Scan";
    case impl::index:
      return "Index";
  }
  return "";
}

class NameSearch : public testing::TestWithParam<impl> {
 protected:
  player_list_scope scope_;

  void prepare(bool extended) {
    if (GetParam() == impl::scan) invalidate_name_index();
    if (GetParam() == impl::index) build_name_index(extended);
  }

  ranked exact(const std::string& name) {
    prepare(false);
    if (GetParam() == impl::reference)
      reference::search_exact(name);
    else
      search_exact(name);
    return result();
  }

  ranked extended(const std::string& name) {
    prepare(true);
    if (GetParam() == impl::reference)
      reference::search_extended(name);
    else
      search_extended(name);
    return result();
  }
};

INSTANTIATE_TEST_SUITE_P(All, NameSearch, testing::Values(impl::reference, impl::scan, impl::index),
                         impl_name);

const std::vector<std::string> HALVORSEN_LIST = {
    "Carlsen, Magnus",  // 0
    "Halvorsen, Lars",  // 1
    "Erik, Jon",        // 2
    "Halvorsen, Erik",  // 3
    "Olsen, Erik",      // 4
    "Halvorsens, Per",  // 5: not the word halvorsen
    "Halworsen, Erik",  // 6
};

TEST_P(NameSearch, ExactRanksBothWordsThenLongerThenShorter) {
  set_list(HALVORSEN_LIST);
  EXPECT_EQ(exact("Halvorsen, Erik"), (ranked{{3, 1}, {1, 2}, {2, 3}, {4, 3}, {6, 3}}));
  EXPECT_EQ(exact("Erik HALVORSEN"), (ranked{{3, 1}, {1, 2}, {2, 3}, {4, 3}, {6, 3}}));
  // The initial is dropped: one word, every holder scored 1, in list order.
  EXPECT_EQ(exact("E. Halvorsen"), (ranked{{1, 1}, {3, 1}}));
  EXPECT_EQ(exact("Nobody, Else"), ranked{});
}

TEST_P(NameSearch, NoQueryWordGivesNoCandidate) {
  set_list(HALVORSEN_LIST);
  // "Иванов, Е." in Windows-1251, and initials only.
  for (std::string q :
       {std::string("\xC8\xE2\xE0\xED\xEE\xE2, \xC5."), std::string("E. H."), std::string("")}) {
    searchres = {{0, 1}};
    EXPECT_EQ(exact(q), ranked{}) << q;
    searchres = {{0, 1}};
    EXPECT_EQ(extended(q), ranked{}) << q;
  }
}

TEST_P(NameSearch, RepeatedWordNeedsTwoNameWords) {
  set_list({"Lee, Wei", "Lee, Lee", "Lee Lee, Ann"});
  EXPECT_EQ(exact("Lee Lee"), (ranked{{1, 1}, {2, 1}, {0, 2}}));
}

TEST_P(NameSearch, LimitsOfTheExactSearch) {
  // Twelve equal players: ties keep list order.
  set_list(std::vector<std::string>(12, "Smith, John"));
  ranked first10;
  for (int i = 0; i < 10; ++i) first10.push_back({i, 1});
  EXPECT_EQ(exact("John Smith"), ranked(first10.begin(), first10.begin() + 9));
  EXPECT_EQ(exact("Smith"), first10);
  struct {
    int limit;
    size_t two_words, one_word;
  } cases[] = {{0, 0, 0}, {-3, 0, 0}, {1, 0, 1}, {2, 1, 2}, {20, 12, 12}};
  for (const auto& c : cases) {
    search_limit = c.limit;
    EXPECT_EQ(exact("John Smith").size(), c.two_words) << "limit " << c.limit;
    EXPECT_EQ(exact("Smith").size(), c.one_word) << "limit " << c.limit;
  }
}

TEST_P(NameSearch, ExtendedScoresAndOrder) {
  set_list(HALVORSEN_LIST);
  // Misspelt longer word costs 6, whole shorter word 1.
  ranked r = extended("Halworsen, Erik");
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r[0], (std::pair<int, int>{6, 2}));
  EXPECT_EQ(r, (ranked{{6, 2}, {3, 7}, {2, 252}, {4, 252}}));
  EXPECT_EQ(extended("Halvorsen, Erik"),
            (ranked{{3, 2}, {6, 7}, {1, 251}, {2, 252}, {4, 252}, {5, 252}}));
  // One word: whole word, start of a word, then a wrong letter.
  EXPECT_EQ(extended("Halvorsen"), (ranked{{1, 1}, {3, 1}, {5, 2}, {6, 4}}));
  // A single boundary byte between two words can be the wrong letter.
  set_list({"Lopez, Anna-Maria", "Lopez, Anna Maria", "Lopez, Anna, Maria", "Annaxmaria, Z"});
  EXPECT_EQ(extended("Annaxmaria"), (ranked{{3, 1}, {0, 4}, {1, 4}}));
}

TEST_P(NameSearch, ExtendedStopsEarly) {
  search_limit = 2;
  // The list fills with start-of-word hits; the whole word at 2 pushes one
  // out and leaves a last score of 2, so the whole word at 3 is never seen.
  set_list({"Bergman, A", "Xberg, B", "Berg, C", "Berg, D"});
  EXPECT_EQ(extended("Berg"), (ranked{{2, 1}, {0, 2}}));
  // A list filled without pushing out does not stop the scan.
  set_list({"Berg, A", "Bergman, B", "Xberg, C", "Berg, D", "Berg, E"});
  EXPECT_EQ(extended("Berg"), (ranked{{0, 1}, {3, 1}}));
  search_limit = 10;
  set_list(std::vector<std::string>(25, "Smith, John"));
  EXPECT_EQ(extended("John Smith").size(), 10u);
  search_limit = 20;
  EXPECT_EQ(extended("John Smith").size(), 20u);
  search_limit = 0;
  EXPECT_EQ(extended("John Smith"), ranked{});
}

TEST(WordScore, OccurrencesInAName) {
  player_list_scope scope;
  set_list({"Halvorsen, Erik", "Anna-Maria, Lopez", "Ab, Cd"});
  struct {
    const char* word;
    int p, score;
  } cases[] = {
      {"halv", 0, 2},
      {"vors", 0, 3},
      {"erik", 0, 1},
      {"halvorsem", 0, 4},
      {"sen", 0, 2},
      {"xyz", 0, 255},
      {"erx", 0, 255},
      {"halvrsen", 0, 255},
      {"halvoorsen", 0, 255},
      {"arik", 0, 4},
      {"annaxmaria", 1, 4},  // the hyphen is the wrong
                             // letter
      {"amaria", 1, 4},
      {"abbcd", 2, 255},
      {"erik", 3, 255},
      {"erik", -1, 255},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(word_score(c.word, c.p), c.score) << c.word << " in " << c.p;
    EXPECT_EQ(reference::word_score(c.word, c.p), c.score) << c.word << " in " << c.p;
  }
}

TEST(SplitQuery, TwoLongestAsciiWords) {
  struct {
    const char* name;
    std::vector<std::string> words;
  } cases[] = {
      {"Van der Berg, Jan", {"berg", "van"}},
      {"E. Halvorsen", {"halvorsen"}},
      {"O'Brien-Smith, J", {"brien", "smith"}},
      {"Kasparov2 GARRY", {"kasparov", "garry"}},
      {"M\xFCller, Hans", {"ller", "hans"}},  // an accented letter ends a word
      {"Ab Cd Ef", {"ab", "cd"}},
      {"\xC8\xE2\xE0\xED\xEE\xE2", {}},
      {"a b c", {}},
  };
  for (const auto& c : cases) {
    split_query(c.name);
    EXPECT_EQ(query_words, c.words) << c.name;
    reference::split_query(c.name);
    EXPECT_EQ(query_words, c.words) << c.name;
  }
}

TEST(CandidateLine, NameFederationTitleRating) {
  player_list_scope scope;
  fideitems.assign(4, fideitem{});
  fideitems[0] = {"Carlsen, Magnus", 1503014, 2830, 0, 0, uint8_t(federation_index("NOR")), 1990};
  fideitems[1] = {"Doe, Jane", 5, 0, 1, 4, 0, 0};
  fideitems[2] = {"Roe, R", 6, 1500, 2, 6, 250, 0};  // a federation row out of the table
  fideitems[3] = {"Poe, P", 7, 0, 2, 6, 0, 0};
  EXPECT_EQ(candidate_line(0), "Carlsen, Magnus (NOR),  GM,  2830 ELO");
  EXPECT_EQ(candidate_line(1), "Doe, Jane (?\?\?),  WIM");
  EXPECT_EQ(candidate_line(2), "Roe, R (?\?\?),  1500 ELO");
  EXPECT_EQ(candidate_line(3), "Poe, P (?\?\?)");
  EXPECT_EQ(candidate_line(4), "");
  EXPECT_EQ(candidate_line(-1), "");
}

TEST(NameIndex, FirstSearchScansSecondBuilds) {
  player_list_scope scope;
  set_list({"Berg, A", "Olsen, B"});
  search_exact("Berg");
  EXPECT_FALSE(name_index_state().words_built);
  search_exact("Olsen");
  EXPECT_TRUE(name_index_state().words_built);
  EXPECT_FALSE(name_index_state().substrings_built);
  search_extended("Berg");
  EXPECT_FALSE(name_index_state().substrings_built);
  search_extended("Berg");
  EXPECT_TRUE(name_index_state().substrings_built);
  EXPECT_EQ(result(), (ranked{{0, 1}}));
  // A list that grew behind the index's back is noticed too.
  fideitems.push_back(fideitems[0]);
  EXPECT_FALSE(name_index_state().words_built);
}

TEST(NameIndex, FollowsAReplacedList) {
  player_list_scope scope;
  set_list({"Berg, A", "Olsen, B"});
  build_name_index(true);
  search_exact("Berg");
  EXPECT_EQ(result(), (ranked{{0, 1}}));
  // Same size, names changed in place: the load and the import call this.
  fideitems[0].name = "Olsen, A";
  fideitems[1].name = "Berg, B";
  invalidate_name_index();
  build_name_index(true);
  search_exact("Berg");
  EXPECT_EQ(result(), (ranked{{1, 1}}));
  search_extended("Berg");
  EXPECT_EQ(result(), (ranked{{1, 1}}));
}

}  // namespace
