// The current game's row and its names, read from the host's game table.
#include "host/gametable.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/fake_host.h"
#include "host/hostapi.h"

namespace {

class GameTableTest : public ::testing::Test {
 protected:
  fake_host fake;
  // ASSERT in SetUp stops the test when the fake host's services cannot be bound.
  void SetUp() override { ASSERT_TRUE(bind_start_services(fake_host::resolve)); }
  // Unbinding here means the next test starts with no services bound.
  void TearDown() override { unbind_services(); }
};

TEST_F(GameTableTest, CurrentGameRow) {
  // Sorted view: game number 0 shows row 2, and so on.
  const std::vector<fake_game> games = {{"A", "B"}, {"C", "D"}, {"E", "F"}};
  struct row_case {
    const char* name;
    std::vector<fake_game> games;
    std::vector<int32_t> map;
    int32_t current;
    std::optional<int32_t> row;
  };
  // An empty map reads game n from row n. With the map {2, 0, 1}, game 0 reads row 2 and game 2
  // reads row 1. A map of {1} has no entry for game 1, and 7 names a row past the 3 that exist, so
  // both give no row.
  const row_case cases[] = {
      {"first game", games, {}, 0, 0},
      {"last game", games, {}, 2, 2},
      {"sorted view", games, {2, 0, 1}, 0, 2},
      {"sorted view, last", games, {2, 0, 1}, 2, 1},
      {"no current game", games, {}, -1, std::nullopt},
      {"past the end", games, {}, 3, std::nullopt},
      {"empty database", {}, {}, 0, std::nullopt},
      {"map shorter than the table", games, {1}, 1, std::nullopt},
      {"map names no row", games, {0, 7, 1}, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    // The fake is shared by all cases, so each case sets both its games and its map again.
    fake.set_games(c.games, c.map);
    fake.current_game = c.current;
    EXPECT_EQ(current_game_row(), c.row) << c.name;
  }
}

TEST_F(GameTableTest, NamesComeFromTheMappedRowAsCopies) {
  // The map {1, 0, 2} puts game 0 on row 1, whose White name is in Windows-1251 and whose Black
  // name is empty.
  fake.set_games({{"A", "B"}, {cp1251("Иванов"), ""}, {"E", "F"}}, {1, 0, 2});
  fake.current_game = 0;
  std::optional<int32_t> row = current_game_row();
  ASSERT_EQ(row, 1);
  EXPECT_EQ(game_count(), 3);
  EXPECT_EQ(game_player_name(*row, SIDE_WHITE), cp1251("Иванов"));
  EXPECT_EQ(game_player_name(*row, SIDE_BLACK), "");
  // The tag array has ROSTER_SLOTS entries even for a row whose names are empty.
  EXPECT_EQ(dyn_length(game_tags(*row)), ROSTER_SLOTS);

  // A later change through the host is seen by the next read.
  std::string before = game_player_name(2, SIDE_BLACK);
  // The games change after the read, and before still holds "F". The read returned a copy, and the
  // next read sees "G".
  fake.set_games({{"A", "B"}, {"X", "Y"}, {"E", "G"}});
  EXPECT_EQ(before, "F");
  EXPECT_EQ(game_player_name(2, SIDE_BLACK), "G");
}

}  // namespace
