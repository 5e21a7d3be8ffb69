// player_name and name_store: names read like strings whether they own their
// bytes or lie in a store, copies own their bytes, and store entries stay put.
#include "playerlist/playername.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The same text as an owned name and as a name in a store.
struct both_kinds {
  name_store store{64};
  player_name owned;
  player_name stored;
  explicit both_kinds(std::string_view text)
      : owned(text), stored(player_name::in_store(store.add(text))) {}
};

TEST(PlayerName, ReadsLikeAStringWhereverItsBytesAre) {
  for (const std::string text : {"Carlsen, Magnus", "", "X", "Petrov, \xCF\xB8\xF2\xF0"}) {
    SCOPED_TRACE(text);
    both_kinds names(text);
    for (const player_name* name : {&names.owned, &names.stored}) {
      EXPECT_EQ(name->view(), text);
      EXPECT_EQ(std::string(*name), text);
      EXPECT_EQ(name->size(), text.size());
      EXPECT_EQ(name->empty(), text.empty());
      EXPECT_EQ(std::string(name->begin(), name->end()), text);
      EXPECT_STREQ(name->c_str(), text.c_str());
      EXPECT_TRUE(*name == text);
      EXPECT_TRUE(text == *name);
      EXPECT_TRUE(*name == text.c_str());
      EXPECT_FALSE(*name != text);
      EXPECT_EQ(*name <=> text, std::string_view(text) <=> std::string_view(text));
      std::ostringstream out;
      out << *name;
      EXPECT_EQ(out.str(), text);
      EXPECT_EQ(*name + " (NOR)", text + " (NOR)");
      EXPECT_EQ("[" + *name + ']', "[" + text + "]");
      EXPECT_EQ(std::string("<") + *name, "<" + text);
    }
    EXPECT_EQ(names.owned, names.stored);
  }
}

TEST(PlayerName, OffersTheSearchingMembersOfAString) {
  both_kinds names("Van der Berg, Jan");
  for (const player_name* name : {&names.owned, &names.stored}) {
    EXPECT_EQ(name->find(", "), 12u);
    EXPECT_EQ(name->find('x'), player_name::npos);
    EXPECT_EQ(name->rfind("Van der ", 0), 0u);
    EXPECT_EQ(name->rfind('a'), 15u);
    EXPECT_EQ(name->substr(0, name->find(", ")), "Van der Berg");
    EXPECT_EQ(name->substr(14), "Jan");
    EXPECT_TRUE(name->starts_with("Van"));
    EXPECT_TRUE(name->ends_with("Jan"));
    EXPECT_EQ((*name)[4], 'd');
    EXPECT_EQ(name->front(), 'V');
    EXPECT_EQ(name->back(), 'n');
    EXPECT_LT(*name, "Wan");
    EXPECT_GT(*name, player_name("Van"));
  }
}

TEST(PlayerName, CopiesOwnTheirBytesAndOutliveTheStore) {
  auto store = std::make_unique<name_store>(64);
  player_name stored = player_name::in_store(store->add("Halvorsen, Erik"));
  player_name copied(stored);
  player_name assigned;
  assigned = stored;
  std::vector<player_name> copies(3, stored);
  store.reset();
  EXPECT_EQ(copied, "Halvorsen, Erik");
  EXPECT_EQ(assigned, "Halvorsen, Erik");
  for (const player_name& c : copies) EXPECT_EQ(c, "Halvorsen, Erik");
}

TEST(PlayerName, MovesHandTheBytesOverAndAssignmentsReplaceThem) {
  player_name a("First, Name");
  const char* bytes = a.data();
  player_name b(std::move(a));
  EXPECT_EQ(b.data(), bytes);  // not copied
  EXPECT_TRUE(a.empty());      // NOLINT(bugprone-use-after-move): moved-from is empty
  a = std::move(b);
  EXPECT_EQ(a, "First, Name");

  // Text taken from the name itself.
  a = a.view().substr(7);
  EXPECT_EQ(a, "Name");
  a = a;
  EXPECT_EQ(a, "Name");
  a = std::string("From, String");
  EXPECT_EQ(a, "From, String");
  a = "";
  EXPECT_TRUE(a.empty());
  EXPECT_STREQ(a.c_str(), "");
  EXPECT_NE(a.view().data(), nullptr);  // an empty name still has bytes to copy from

  // An owned name is not limited to 255 bytes; a store entry is.
  const std::string long_text(300, 'x');
  a = long_text;
  EXPECT_EQ(a, long_text);
  name_store store;
  EXPECT_EQ(player_name::in_store(store.add(long_text)).size(), 255u);
}

TEST(NameStore, EntriesStayWhereTheyAreAcrossBlocks) {
  name_store store(100);  // a new block every few names
  std::vector<player_name> names;
  std::vector<std::string> texts;
  for (int i = 0; i < 2000; ++i) {
    texts.push_back(std::string(static_cast<size_t>(i % 97), char('A' + i % 26)) +
                    std::to_string(i));
    const uint8_t* entry = store.add(texts.back());
    ASSERT_EQ(reinterpret_cast<uintptr_t>(entry) % 2, 0u) << i;
    ASSERT_EQ(entry[0], texts.back().size());
    ASSERT_EQ(entry[1 + texts.back().size()], 0);
    names.push_back(player_name::in_store(entry));
  }
  for (size_t i = 0; i < names.size(); ++i) ASSERT_EQ(names[i], texts[i]) << i;
  EXPECT_GE(store.capacity(), 2000u * 3);

  // Moving the store keeps its names valid.
  name_store moved(std::move(store));
  EXPECT_EQ(store.capacity(), 0u);  // NOLINT(bugprone-use-after-move)
  for (size_t i = 0; i < names.size(); ++i) ASSERT_EQ(names[i], texts[i]) << i;
}

}  // namespace
