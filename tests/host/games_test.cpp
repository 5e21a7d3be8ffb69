// The game table as the plug-in sees it: counts before the first element,
// roster slots 0-6, tags changed in place, the game number -> row map.
#include <gtest/gtest.h>

#include <cstring>

#include "games.h"

namespace {

// Reads a host string the way the plug-in does: length before the first
// byte, and checks the terminating zero on the way.
std::string host_text(const char* text) {
  if (!text) return "";
  int32_t length = dyn_length(text);
  EXPECT_EQ(text[length], '\0');
  return std::string(text, static_cast<size_t>(length));
}

std::vector<std::pair<std::string, std::string>> slots_of(const gametable& table, int32_t row) {
  std::vector<std::pair<std::string, std::string>> slots;
  const TTagSlot* tags = table.games[row].tags;
  for (int32_t i = 0; i < dyn_length(tags); ++i)
    slots.emplace_back(host_text(tags[i].name), host_text(tags[i].value));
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
  EXPECT_EQ(host_text(table_.games[2].tags[SLOT_WHITE].value), "Abel, Karl");
  ASSERT_EQ(dyn_length(table_.games[2].tags), 8);
  EXPECT_EQ(host_text(table_.games[2].tags[7].value), "2412");

  // Refused without a change: rows out of range, no name.
  for (int32_t row : {-1, 3}) EXPECT_FALSE(set_tag(table_, row, "White", "x"));
  EXPECT_FALSE(set_tag(table_, 1, "", "x"));
  EXPECT_FALSE(set_tag(table_, 1, nullptr, "x"));
  EXPECT_EQ(dyn_length(table_.games[1].tags), 7);

  std::string written = format_pgn(table_to_pgn(table_));
  EXPECT_NE(written.find("[White \"Abel, Karl\"]\n[Black \"Mertens, J.\"]\n[Result \"0-1\"]\n"
                         "[WhiteElo \"2412\"]\n\n1. c4 0-1\n\n"),
            std::string::npos)
      << written;
  EXPECT_NE(written.find("[Opening \"\"]\n\n1. d4 d5 1/2-1/2\n\n"), std::string::npos) << written;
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

  // Writing back follows the rows, not the view.
  sort_view(table_, "White");
  EXPECT_EQ(table_to_pgn(table_).games[0].tags[SLOT_WHITE].value, "Zorin, A.");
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

TEST(GameTableRoundTrip, FullRosterFileWrittenBackUnchanged) {
  const std::string text =
      "[Event \"a\"]\r\n[Site \"b\"]\r\n[Date \"c\"]\r\n[Round \"d\"]\r\n[White \"e\"]\r\n"
      "[Black \"f\"]\r\n[Result \"*\"]\r\n[BlackFIDE \"12\"]\r\n\r\n1. e4 {x}\r\n*\r\n\r\n";
  pgn_file file;
  pgn_error error;
  ASSERT_TRUE(parse_pgn(text, file, error));
  gametable table;
  load_games(table, file);
  EXPECT_EQ(format_pgn(table_to_pgn(table)), text);
  clear_games(table);
}

}  // namespace
