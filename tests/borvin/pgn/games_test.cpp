// The game table as the plug-in sees it: counts before the first element,
// roster slots 0-6, tags changed in place, the game number -> row map.
#include <gtest/gtest.h>

#include <cstring>

#include "pgn/games.h"
#include "pgn/textcode.h"

namespace {

// Reads a host string the way the plug-in does: length before the first
// byte, and checks the terminating zero on the way.
std::string checked_text(const char* text) {
  if (!text) return "";
  int32_t length = dyn_length(text);
  EXPECT_EQ(text[length], '\0');
  return std::string(text, static_cast<size_t>(length));
}

std::vector<std::pair<std::string, std::string>> slots_of(const gametable& table, int32_t row) {
  std::vector<std::pair<std::string, std::string>> slots;
  const TTagSlot* tags = table.games[row].tags;
  for (int32_t i = 0; i < dyn_length(tags); ++i)
    slots.emplace_back(checked_text(tags[i].name), checked_text(tags[i].value));
  return slots;
}

class GameTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // Game 0: roster out of order with extra tags between; game 1: no tags at
    // all; game 2: full roster.
    const char* text =
        "[WhiteFIDE \"4100012\"]\n[White \"Zorin, A.\"]\n[Black \"\"]\n[Opening \"Slav\"]\n"
        "[Event \"Cup\"]\n\n1. d4 d5 1/2-1/2\n\n"
        "1. e4 *\n\n"
        "[Event \"Open\"]\n[Site \"Kazan\"]\n[Date \"2020.01.05\"]\n[Round \"1\"]\n"
        "[White \"Abel, K.\"]\n[Black \"Mertens, J.\"]\n[Result \"0-1\"]\n\n1. c4 0-1\n\n";
    pgn_error error;
    ASSERT_TRUE(parse_pgn(text, file_, error)) << error.message;
    load_games(table_, file_);
  }
  void TearDown() override { clear_games(table_); }
  pgn_file file_;
  gametable table_;
};

TEST_F(GameTable, RosterSlotsFirstThenFurtherTagsInFileOrder) {
  ASSERT_EQ(dyn_length(table_.games), 3);
  using S = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(slots_of(table_, 0), (S{{"Event", "Cup"},
                                    {"Site", "?"},
                                    {"Date", "????.??.??"},
                                    {"Round", "?"},
                                    {"White", "Zorin, A."},
                                    {"Black", ""},
                                    {"Result", "*"},
                                    {"WhiteFIDE", "4100012"},
                                    {"Opening", "Slav"}}));
  EXPECT_EQ(slots_of(table_, 1).size(), 7u);
  EXPECT_EQ(slots_of(table_, 1)[4], (std::pair<std::string, std::string>{"White", "?"}));
  EXPECT_EQ(slots_of(table_, 2)[5].second, "Mertens, J.");
  // An empty string is a null pointer, as the plug-in expects.
  EXPECT_EQ(table_.games[0].tags[SLOT_BLACK].value, nullptr);
  // Identity view until sorted.
  ASSERT_EQ(dyn_length(table_.map), 3);
  for (int32_t n = 0; n < 3; ++n) EXPECT_EQ(table_.map[n], n);
}

TEST_F(GameTable, SetTagReplacesOrAppendsAndIsWrittenBack) {
  EXPECT_TRUE(set_tag(table_, 2, "White", "Abel, Karl"));
  EXPECT_TRUE(set_tag(table_, 2, "WhiteElo", "2411"));
  EXPECT_TRUE(set_tag(table_, 2, "WhiteElo", "2412"));
  EXPECT_TRUE(set_tag(table_, 0, "Opening", nullptr));
  EXPECT_TRUE(table_.changed);
  EXPECT_EQ(tag_value(table_, 2, "White"), "Abel, Karl");
  EXPECT_EQ(checked_text(table_.games[2].tags[SLOT_WHITE].value), "Abel, Karl");
  ASSERT_EQ(dyn_length(table_.games[2].tags), 8);
  EXPECT_EQ(checked_text(table_.games[2].tags[7].value), "2412");

  // Refused without a change: rows out of range, no name.
  for (int32_t row : {-1, 3}) EXPECT_FALSE(set_tag(table_, row, "White", "x"));
  EXPECT_FALSE(set_tag(table_, 1, "", "x"));
  EXPECT_FALSE(set_tag(table_, 1, nullptr, "x"));
  EXPECT_EQ(dyn_length(table_.games[1].tags), 7);

  // Only the rows set_tag touched are rewritten when the file is saved.
  EXPECT_EQ(table_.touched, (std::vector<bool>{true, false, true}));
}

TEST_F(GameTable, SortedViewMapsGameNumbersToRows) {
  // White: row 0 "Zorin, A.", row 1 "?", row 2 "Abel, K."; '?' sorts first.
  sort_view(table_, "white");
  ASSERT_EQ(dyn_length(table_.map), 3);
  EXPECT_EQ(std::vector<int32_t>(table_.map, table_.map + 3), (std::vector<int32_t>{1, 2, 0}));
  EXPECT_EQ(row_of_game(table_, 0), 1);
  EXPECT_EQ(row_of_game(table_, 2), 0);
  for (int32_t n : {-1, 3}) EXPECT_EQ(row_of_game(table_, n), -1);

  // Equal keys keep row order; a tag no game has leaves the rows in order.
  set_tag(table_, 0, "Site", "Kazan");
  sort_view(table_, "Site");
  EXPECT_EQ(std::vector<int32_t>(table_.map, table_.map + 3), (std::vector<int32_t>{1, 0, 2}));
  sort_view(table_, "NoSuchTag");
  EXPECT_EQ(std::vector<int32_t>(table_.map, table_.map + 3), (std::vector<int32_t>{0, 1, 2}));

  EXPECT_EQ(table_.offsets.size(), 3u);
}

TEST(GameTableEmpty, NoGamesIsNullArrays) {
  gametable table;
  load_games(table, pgn_file{});
  EXPECT_EQ(table.games, nullptr);
  EXPECT_EQ(table.map, nullptr);
  EXPECT_EQ(game_count(table), 0);
  EXPECT_EQ(row_of_game(table, 0), -1);
  EXPECT_FALSE(set_tag(table, 0, "White", "x"));
  clear_games(table);
}

// Equal strings are shared, and set_tag gives the slot it changes a string
// of its own, so no other game changes with it.
TEST(GameTableStrings, EqualValuesShareAStringUntilOneIsChanged) {
  pgn_file file;
  pgn_error error;
  ASSERT_TRUE(parse_pgn("[Event \"Cup\"]\n\n*\n\n[Event \"Cup\"]\n\n*\n", file, error));
  gametable table;
  load_games(table, file);
  EXPECT_EQ(table.games[0].tags[SLOT_EVENT].value, table.games[1].tags[SLOT_EVENT].value);
  ASSERT_TRUE(set_tag(table, 1, "Event", "Open"));
  EXPECT_EQ(host_text(table.games[0].tags[SLOT_EVENT].value), "Cup");
  EXPECT_EQ(host_text(table.games[1].tags[SLOT_EVENT].value), "Open");
  clear_games(table);
}

// A UTF-8 file's values reach the plug-in in Windows-1251: Cyrillic as its
// letters, what Windows-1251 lacks as '?'.
TEST(GameTableStrings, Utf8ValuesAreShownInWindows1251) {
  pgn_file file;
  pgn_error error;
  ASSERT_TRUE(
      parse_pgn("[White \"\xD0\x9E\xD1\x80\xD0\xBB\xD0\xBE\xD0\xB2\"]\n"
                "[Black \"M\xC3\xBCller\"]\n[Site \"\xE5\x8C\x97\xE4\xBA\xAC\"]\n\n*\n",
                file, error));
  gametable table;
  load_games(table, file);
  EXPECT_EQ(table.encoding, text_encoding::utf8);
  EXPECT_EQ(tag_value(table, 0, "White"), "\xCE\xF0\xEB\xEE\xE2");
  EXPECT_EQ(tag_value(table, 0, "Black"), "Mueller");  // folded as FIDE writes it
  EXPECT_EQ(tag_value(table, 0, "Site"), "??");
  clear_games(table);
}

}  // namespace

// A game of many tags: what loading it keeps besides the tags themselves
// (its caches of strings) stays a small multiple of the tag section.
TEST(GameTableSize, ManyTagsCostAFewTimesTheirBytes) {
  std::string text;
  for (int i = 0; i < 20000; ++i)
    text += "[Tag" + std::to_string(i) + " \"v" + std::to_string(i % 97) + "\"]\n";
  text += "\n1. e4 *\n";
  pgn_file file;
  pgn_error error;
  ASSERT_TRUE(parse_pgn(text, file, error)) << error.message;
  ASSERT_EQ(file.games.size(), 1u);
  gametable table;
  begin_loading(table);
  std::vector<pgn_tag_view> views;
  for (const pgn_tag& tag : file.games[0].tags)
    views.push_back({tag.name, tag.value, is_ascii(tag.value)});
  add_game(table, {views, file.games[0].offset, file.games[0].tags_end, file.games[0].line});
  const size_t caches = table.loading.sharer.cache_bytes();
  EXPECT_LT(caches, 16 * text.size()) << caches << " bytes for " << text.size();
  finish_loading(table, text_encoding::cp1251, "\n");
  EXPECT_EQ(tag_value(table, 0, "Tag19999"), "v" + std::to_string(19999 % 97));
  clear_games(table);
}
