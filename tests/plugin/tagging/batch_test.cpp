// The batch over every game: collecting the distinct names with their
// places, and settling one name per step (identifiers first, then one player
// for the rest, chosen automatically or in the search window).
#include "tagging/batch.h"

#include <gtest/gtest.h>
#include <winapi_ext.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "host/hostapi.h"
#include "playerlist/fidecodes.h"
#include "support/bound_host.h"
#include "support/fake_host.h"
#include "support/list_state.h"
#include "support/players.h"
#include "tagging/plsettings.h"
#include "windows/plsearchwnd.h"

namespace {

using tags = std::vector<std::pair<std::string, std::string>>;

// This is the federation index of "NOR" as a byte. It is given only to the first player, which is
// why only that player writes a country tag or shows "(NOR)".
const uint8_t NOR = static_cast<uint8_t>(federation_index("NOR"));

// A name and where it occurs, as "row/side" texts (W or B).
struct collected {
  std::string name;
  std::vector<std::string> places;
  // The room reserved for places, which grows in steps of ten.
  int32_t capacity;
  bool operator==(const collected&) const = default;
};

// The global name table is turned into comparable values, with rows numbered from 0 and sides
// written as W or B.
std::vector<collected> collected_names() {
  std::vector<collected> out;
  for (const tplname& e : plnames) {
    collected c{e.name, {}, e.capacity};
    for (const tplnitem& p : e.places) {
      c.places.push_back(std::to_string(p.row) + (p.side == SIDE_WHITE ? "W" : "B"));
    }
    out.push_back(c);
  }
  return out;
}

// This lets gtest print a failing entry as its name, capacity and places instead of raw bytes.
void PrintTo(const collected& c, std::ostream* os) {
  *os << '"' << c.name << "\" cap " << c.capacity << " at";
  for (const std::string& p : c.places) *os << ' ' << p;
}

class BatchTest : public bound_host_test {
 protected:
  // plnames and plnames_pos are globals, so they are reset after each test to keep later tests
  // from seeing them.
  void TearDown() override {
    bound_host_test::TearDown();
    plnames.clear();
    plnames_pos = 0;
  }
};

// ---- collecting --------------------------------------------------------------

TEST_F(BatchTest, CollectsDistinctNamesInUnsignedByteOrder) {
  // The surname is encoded to single bytes above 127, so as an unsigned byte it sorts after every
  // ASCII name.
  const std::string ivanov_cyr = cp1251("Иванов");
  fake.set_games({
      {"Ivanov, A", "ivanov, a", {{"BlackElo", "2100"}, {"BlackFIDE", "77"}}},
      {"Ivanov", "Anonymous"},
      {"Anonymous 12", "ANONYMOUS"},
      {"", "anonymous"},
      {ivanov_cyr, "Zeta"},
      {"Ivanov", "Ivanov"},
  });
  // Names are compared byte by byte as unsigned values, and case matters, so "Zeta" comes before
  // "anonymous". The empty name is kept. Names that start with "Anonymous" spelled exactly that
  // way are left out. Other spellings are collected, and a name on both sides of one game gets two
  // places.
  collect_plnames();
  EXPECT_EQ(collected_names(), (std::vector<collected>{
                                   {"", {"3W"}, 10},
                                   {"ANONYMOUS", {"2B"}, 10},
                                   {"Ivanov", {"1W", "5W", "5B"}, 10},
                                   {"Ivanov, A", {"0W"}, 10},
                                   {"Zeta", {"4B"}, 10},
                                   {"anonymous", {"3B"}, 10},
                                   {"ivanov, a", {"0B"}, 10},
                                   {ivanov_cyr, {"4W"}, 10},
                               }));
  // Each place keeps what its side said; the name is kept once, by the entry.
  const tplnitem& black = plnames[6].places[0];
  EXPECT_EQ(black.info.elo, 2100);
  EXPECT_EQ(black.info.fide_id, 77);
  EXPECT_TRUE(black.info.name.empty());
  EXPECT_EQ(plnames[3].places[0].info.elo, 0);
}

// Capacity grows by ten each time the places fill up. With 11 places it is 20, with 25 it is 30,
// and 10 places still fit in 10.
TEST_F(BatchTest, PlacesAreCountedInBlocksOfTen) {
  std::vector<fake_game> games;
  for (int i = 0; i < 25; ++i) {
    // Games 0 to 9 give Ten, 10 to 20 give Eleven, 21 gives One and 22 to 24 give Three. "Many"
    // plays White in all 25.
    std::string black = i < 10 ? "Ten" : i < 21 ? "Eleven" : i == 21 ? "One" : "Three";
    games.emplace_back("Many", black);
  }
  fake.set_games(games);
  collect_plnames();
  struct count_case {
    std::string name;
    int32_t count, capacity;
  };
  const count_case cases[] = {
      {"Eleven", 11, 20}, {"Many", 25, 30}, {"One", 1, 10}, {"Ten", 10, 10}, {"Three", 3, 10}};
  ASSERT_EQ(plnames.size(), std::size(cases));
  for (size_t i = 0; i < plnames.size(); ++i) {
    EXPECT_EQ(plnames[i].name, cases[i].name);
    EXPECT_EQ(plnames[i].count(), cases[i].count) << cases[i].name;
    EXPECT_EQ(plnames[i].capacity, cases[i].capacity) << cases[i].name;
  }
}

TEST_F(BatchTest, CollectingMatchesInsertionIntoASortedList) {
  // The plain way: look each name up by binary search over the sorted
  // entries and insert a new one in place.
  std::mt19937 random(7);
  // Bytes on both sides of 0x7F and 0x80 are included, so comparing them as signed chars would put
  // them in the wrong order.
  const std::string alphabet = std::string("aAb Z") + '\x7F' + '\x80' + '\xC8' + '\xE0' + '\xFF';
  auto random_name = [&] {
    // About one name in twenty starts with "Anonymous" followed by 'a', 'A' or 'b'. These must all
    // be skipped, just as the reference skips them.
    if (random() % 20 == 0) return std::string("Anonymous") + alphabet[random() % 3];
    std::string name;
    // Names are 0 to 3 characters long, so empty and repeated names occur often and exercise the
    // merging of places.
    for (size_t n = random() % 4; n > 0; --n) name += alphabet[random() % alphabet.size()];
    return name;
  };
  std::vector<fake_game> games;
  for (int i = 0; i < 400; ++i) games.emplace_back(random_name(), random_name());
  fake.set_games(games);

  std::vector<collected> reference;
  for (size_t row = 0; row < games.size(); ++row) {
    for (int side = 0; side < 2; ++side) {
      const std::string& name = side == 0 ? games[row].white : games[row].black;
      if (name.starts_with("Anonymous")) continue;
      auto at = std::lower_bound(
          reference.begin(), reference.end(), name, [](const collected& c, const std::string& n) {
            return std::lexicographical_compare(
                c.name.begin(), c.name.end(), n.begin(), n.end(), [](char a, char b) {
                  return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
                });
          });
      if (at == reference.end() || at->name != name)
        at = reference.insert(at, collected{name, {}, 0});
      if (static_cast<int32_t>(at->places.size()) == at->capacity) at->capacity += 10;
      at->places.push_back(std::to_string(row) + (side == 0 ? "W" : "B"));
    }
  }
  collect_plnames();
  EXPECT_EQ(collected_names(), reference);
}

TEST_F(BatchTest, AnEmptyTableCollectsNothing) {
  // An empty table must still clear what an earlier collection left behind.
  fake.set_games({});
  plnames.push_back(tplname{"left over", {}, 10});
  collect_plnames();
  EXPECT_TRUE(plnames.empty());
}

// ---- merging identified players into the candidates ----------------------------

std::vector<std::pair<int32_t, int>> candidates() {
  std::vector<std::pair<int32_t, int>> out;
  // The candidates of the last search are listed as (position, score) pairs, in their current
  // order.
  for (const tsearchres& c : searchres) out.emplace_back(c.index, c.score);
  return out;
}

// Each found position is given score 2 and placed after the last candidate scoring 2 or less. A
// position already at score 1 or 2 stays where it is. One with a worse score is moved up and given
// score 2. A position found twice is handled once, and positions are placed in the order found.
TEST(MergeFoundPositions, PutsIdentifiedPlayersAmongTheGoodCandidates) {
  player_list_scope list;
  using result = std::vector<std::pair<int32_t, int>>;
  struct merge_case {
    const char* what;
    result before;
    std::vector<int32_t> found;
    result after;
  };
  const merge_case cases[] = {
      {"into nothing", {}, {7, 8}, {{7, 2}, {8, 2}}},
      {"behind the last score of 2 or less",
       {{1, 1}, {2, 2}, {3, 3}, {4, 3}},
       {9},
       {{1, 1}, {2, 2}, {9, 2}, {3, 3}, {4, 3}}},
      {"in front of worse ones only", {{3, 3}, {4, 253}}, {9}, {{9, 2}, {3, 3}, {4, 253}}},
      {"a known one keeps score 1 or 2",
       {{1, 1}, {2, 2}, {3, 3}},
       {2, 1},
       {{1, 1}, {2, 2}, {3, 3}}},
      {"a known worse one moves up past worse scores",
       {{1, 1}, {3, 3}, {4, 7}, {5, 251}},
       {5, 4},
       {{1, 1}, {5, 2}, {4, 2}, {3, 3}}},
      {"in the order found", {{1, 1}}, {6, 5, 6}, {{1, 1}, {6, 2}, {5, 2}}},
  };
  for (const auto& c : cases) {
    searchres.clear();
    // Scores are stored as single bytes, which is why values such as 253 are valid.
    for (auto [index, score] : c.before) searchres.push_back({index, static_cast<uint8_t>(score)});
    merge_found_positions(c.found);
    EXPECT_EQ(candidates(), c.after) << c.what;
  }
}

// ---- one step ----------------------------------------------------------------

// The players of the step tests: positions 0 and 1 share the surname
// Halvorsen; 2 is the player with identifier 123.
const std::vector<fideitem> PLAYERS = {
    make_player("Halvorsen, Erik", 101, 2500, 0, 1, 0),
    make_player("Halvorsen, Anna", 102, 2300, 1, 6, 0),
    make_player("Moe, Per", 123, 2400, 0, 0, 0),
    make_player("Lie, Erik", 104, 2200),
};

// A search window's answer, given relative to the rows it shows.
enum class answer { escape, first, last_candidate, extended, skip, stop };

class BatchStepTest : public BatchTest {
 protected:
  struct window {
    wstr caption;
    std::vector<fidenam> rows;
  };
  std::vector<window> windows;  // each search window as it opened
  std::vector<answer> answers;  // what the "user" does, in turn
  std::vector<int32_t> limits;  // search_limit while each window was open

  void SetUp() override {
    BatchTest::SetUp();
    use_players(PLAYERS);
    fideitems[0].federation = NOR;
    // This stands in for the search window. It records the caption, the rows and search_limit,
    // then returns the row that the next queued answer picks.
    fake.on_modal_window = [this](const fake_host::modal_window_call& call) {
      windows.push_back({call.caption, search_list});
      limits.push_back(search_limit);
      // Once the queued answers run out, the window replies -1, as if Escape had been pressed.
      if (answers.empty()) return INT(-1);
      answer a = answers.front();
      answers.erase(answers.begin());
      // The first window of a step shows the extended row; rows after the
      // candidates: ["Расширенный поиск...",] "Пропустить", "Остановить".
      const bool extended_shown = windows.size() == 1;
      // As an example with two candidates: in the first window row 2 is the extended search, row 3
      // skips and row 4 stops. In the second window row 2 skips and row 3 stops.
      const INT n = static_cast<INT>(search_list.size());
      switch (a) {
        case answer::escape:
          return INT(-1);
        case answer::first:
          return INT(0);
        case answer::last_candidate:
          return n - 1;
        case answer::extended:
          return n;
        case answer::skip:
          return n + (extended_shown ? 1 : 0);
        case answer::stop:
          return n + (extended_shown ? 2 : 1);
      }
      // This covers a value outside the enum.
      return INT(-1);
    };
  }

  // Collects the games and runs the step for `name`.
  step_code step(const std::vector<fake_game>& games, const std::string& name) {
    // The table is rebuilt and collected, and the step is pointed at the entry for `name`. Records
    // from earlier steps are cleared, so windows and writes show this step only.
    fake.set_games(games);
    collect_plnames();
    auto at = std::find_if(plnames.begin(), plnames.end(),
                           [&](const tplname& e) { return e.name == name; });
    EXPECT_NE(at, plnames.end()) << name;
    // process_plname works on the entry that plnames_pos indexes.
    plnames_pos = static_cast<int32_t>(at - plnames.begin());
    windows.clear();
    fake.set_tag_calls.clear();
    return process_plname();
  }

  // The tag calls made, as "row tag=value".
  std::vector<std::string> writes() const {
    std::vector<std::string> out;
    for (const auto& c : fake.set_tag_calls) {
      out.push_back(std::to_string(c.row) + " " + c.tag + "=" + c.value);
    }
    return out;
  }
};

// A place whose identifier is in the list gets that player's missing tags without any search. The
// step reports step_added if it wrote something. Identifiers that are not in the list, or too
// large, are left alone and give step_complete.
TEST_F(BatchStepTest, PlacesWithAnIdentifierAreCompletedWithoutSearching) {
  struct id_case {
    const char* what;
    std::vector<fake_game> games;
    step_code code;
    std::vector<std::string> writes;
  };
  const id_case cases[] = {
      {"one place lacks the rating",
       {{"Per", "x", {{"WhiteFIDE", "123"}, {"WhiteElo", "2400"}}},
        {"y", "Per", {{"BlackFIDE", "123"}}}},
       step_added,
       {"1 BlackElo=2400"}},
      {"all there already",
       {{"Per", "x", {{"WhiteFIDE", "123"}, {"WhiteElo", "2400"}}}},
       step_complete,
       {}},
      {"identifiers not in the list",
       {{"Per", "x", {{"WhiteFIDE", "999"}}}, {"Per", "x", {{"WhiteFIDE", "998"}}}},
       step_complete,
       {}},
      {"an identifier too large for any player is not replaced",
       {{"Halvorsen, Erik", "x", {{"WhiteFIDE", "99999999999"}}}},
       step_complete,
       {}},
  };
  for (const auto& c : cases) {
    // "y" as White marks a game whose name is on the Black side.
    std::string name = c.games[0].white == "y" ? c.games[0].black : c.games[0].white;
    EXPECT_EQ(step(c.games, name), c.code) << c.what;
    EXPECT_EQ(writes(), c.writes) << c.what;
    EXPECT_TRUE(windows.empty()) << c.what;
  }
}

// Two players share identifier 7, and the first in the list wins, with rating 2000. After the list
// is replaced, the lookup finds the new entry with 2200, so nothing is kept from the earlier run.
TEST_F(BatchStepTest, AnIdentifierNamesTheFirstPlayerWithItInTheListOfThatRun) {
  const std::vector<fake_game> games = {{"Per", "x", {{"WhiteFIDE", "7"}}}};
  use_players({make_player("Moe, Per", 7, 2000), make_player("Moe, Pal", 7, 2100)});
  EXPECT_EQ(step(games, "Per"), step_added);
  EXPECT_EQ(writes(), (std::vector<std::string>{"0 WhiteElo=2000"}));
  // The next run looks identifiers up in the list as it is then.
  use_players({make_player("Lie, Erik", 8, 1900), make_player("Moe, Per", 7, 2200)});
  EXPECT_EQ(step(games, "Per"), step_added);
  EXPECT_EQ(writes(), (std::vector<std::string>{"0 WhiteElo=2200"}));
}

// "Lie, Erik" is the only exact match, so it is written without a window. Row 0's Black side gets
// both tags. Row 1 keeps its own rating and only gains the identifier. "Lie, E." is a different
// name and is not touched.
TEST_F(BatchStepTest, AClearWinnerIsWrittenIntoEveryPlaceWithoutAnIdentifier) {
  const std::vector<fake_game> games = {
      {"Lie, E.", "Lie, Erik"},
      {"Lie, Erik", "x", {{"WhiteElo", "2100"}}},
  };
  EXPECT_EQ(step(games, "Lie, Erik"), step_added);
  EXPECT_TRUE(windows.empty());
  EXPECT_EQ(writes(),
            (std::vector<std::string>{"0 BlackFIDE=104", "0 BlackElo=2200", "1 WhiteFIDE=104"}));
  EXPECT_EQ(search_limit, 10);
}

// The caption uses the title and rating of the place without an identifier. Player 123 is added
// after the two exact matches, and choosing it fills the rows without an identifier. Row 1 keeps
// its rating 2350.
TEST_F(BatchStepTest, APlayerKnownByIdentifierIsOfferedWithScore2) {
  // Row 0 names player 123 by identifier; rows 1 and 2 carry the same name
  // without one. The exact search finds both Halvorsens (score 1).
  const std::vector<fake_game> games = {
      {"Halvorsen", "x", {{"WhiteFIDE", "123"}}},
      {"y", "Halvorsen", {{"BlackElo", "2350"}, {"BlackTitle", "FM"}}},
      {"Halvorsen", "z"},
  };
  answers = {answer::last_candidate};
  EXPECT_EQ(step(games, "Halvorsen"), step_added);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(utf8(windows[0].caption), "Поиск в FIDE для Halvorsen,  FM,  2350 ELO");
  std::vector<int32_t> ids;
  for (const fidenam& row : windows[0].rows) ids.push_back(row.fide_id);
  EXPECT_EQ(ids, (std::vector<int32_t>{101, 102, 123}));
  EXPECT_EQ(writes(), (std::vector<std::string>{"0 WhiteElo=2400", "1 BlackFIDE=123",
                                                "2 WhiteFIDE=123", "2 WhiteElo=2400"}));
}

// No player has the name "Xyzzy", but the identified player is the only candidate, so it is
// written without opening a window.
TEST_F(BatchStepTest, TheOnlyPlayerKnownByIdentifierIsChosenWithoutAsking) {
  const std::vector<fake_game> games = {
      {"Xyzzy", "x", {{"WhiteFIDE", "123"}, {"WhiteElo", "2400"}}},
      {"x", "Xyzzy"},
  };
  EXPECT_EQ(step(games, "Xyzzy"), step_added);
  EXPECT_TRUE(windows.empty());
  EXPECT_EQ(writes(), (std::vector<std::string>{"1 BlackFIDE=123", "1 BlackElo=2400"}));
}

// The rating added to row 0 from its identifier is written before any window opens, so it is in
// every case's writes. Only a choice adds the tags of the first candidate to row 1.
TEST_F(BatchStepTest, TheUserSkipsStopsOrChooses) {
  // Row 0 lacks the rating of player 123, so tags are added before any
  // window opens; they stay whatever the user does.
  const std::vector<fake_game> games = {
      {"Halvorsen", "x", {{"WhiteFIDE", "123"}}},
      {"Halvorsen", "y"},
  };
  struct answer_case {
    std::vector<answer> answers;
    step_code code;
    size_t windows;
  };
  const answer_case cases[] = {
      {{answer::escape}, step_skipped, 1},
      {{answer::skip}, step_skipped, 1},
      {{answer::stop}, step_stop, 1},
      {{answer::first}, step_added, 1},
      {{answer::extended, answer::escape}, step_skipped, 2},
      {{answer::extended, answer::skip}, step_skipped, 2},
      {{answer::extended, answer::stop}, step_stop, 2},
      {{answer::extended, answer::first}, step_added, 2},
  };
  for (const auto& c : cases) {
    answers = c.answers;
    limits.clear();
    EXPECT_EQ(step(games, "Halvorsen"), c.code);
    EXPECT_EQ(windows.size(), c.windows);
    // The limit is 10 while each window is open, including the extended one, and it is 10 again
    // after the step.
    EXPECT_EQ(limits, std::vector<int32_t>(c.windows, 10));
    EXPECT_EQ(search_limit, 10);
    std::vector<std::string> expected = {"0 WhiteElo=2400"};
    if (c.code == step_added) {
      expected.insert(expected.end(), {"1 WhiteFIDE=101", "1 WhiteElo=2500", "1 WhiteCountry=NOR"});
    }
    EXPECT_EQ(writes(), expected);
  }
}

// With no identified players the extended search returns 20 candidates. Each identified player
// takes one of those places, but at least 1 is kept: 3 give 17, and 19, 20 or 22 give 1. The rows
// hold these candidates plus the identified players.
TEST_F(BatchStepTest, TheExtendedSearchLeavesRoomForThePlayersKnownByIdentifier) {
  // 25 players one letter off the name, so the extended search fills any limit.
  std::vector<fideitem> players = {make_player("Halvorsen, Erik", 1),
                                   make_player("Halvorsen, Anna", 2)};
  for (int i = 0; i < 25; ++i) players.push_back(make_player("Halvorsem, Ola", 100 + i));
  // The 22 "Other" players exist only so their identifiers (300 onward) can be put under the name
  // "Halvorsen".
  for (int i = 0; i < 22; ++i) players.push_back(make_player("Other", 300 + i));
  use_players(players);
  struct limit_case {
    int identified;
    size_t extended_found;  // candidates of the extended search itself
  };
  for (const limit_case c : {limit_case{0, 20}, {3, 17}, {19, 1}, {20, 1}, {22, 1}}) {
    std::vector<fake_game> games;
    for (int i = 0; i < c.identified; ++i) {
      games.push_back({"Halvorsen", "x", {{"WhiteFIDE", std::to_string(300 + i)}}});
    }
    games.push_back({"Halvorsen", "x"});
    answers = {answer::extended, answer::skip};
    limits.clear();
    EXPECT_EQ(step(games, "Halvorsen"), step_skipped) << c.identified;
    ASSERT_EQ(windows.size(), 2u) << c.identified;
    const std::vector<fidenam>& rows = windows[1].rows;
    ASSERT_EQ(rows.size(), c.extended_found + c.identified) << c.identified;
    // The exact matches, then the players known by identifier, then the rest.
    const size_t exact = std::min<size_t>(2, c.extended_found);
    for (int i = 0; i < c.identified; ++i) {
      EXPECT_EQ(rows[exact + static_cast<size_t>(i)].fide_id, 300 + i) << c.identified;
    }
    EXPECT_EQ(limits, (std::vector<int32_t>{10, 10})) << c.identified;
    EXPECT_EQ(search_limit, 10);
  }
}

TEST_F(BatchStepTest, TheSearchWindowOffersStopButStoresNoAnchor) {
  // These coordinates must survive the window. Unlike show_message, the search window does not
  // move them to the cursor.
  fake.screen_x = 123;
  fake.screen_y = 45;
  SetCursorPos(600, 500);
  std::vector<std::vector<std::string>> drawn;
  fake.on_modal_window = [&](const fake_host::modal_window_call& call) {
    EXPECT_EQ(call.parent, fake.main_window);
    return fake.run_window(call, [&](HWND wnd) {
      std::vector<std::string> texts;
      for (const winapi_drawn& d : winapi_window_drawing(wnd)) {
        // The "GameArchive" text is left out, so only the rows are compared.
        if (d.kind == winapi_drawn_kind::text && d.text != u"GameArchive")
          texts.push_back(utf8(d.text));
      }
      drawn.push_back(texts);
      // First window: Up, Up, Up reaches "Расширенный поиск..."; second: Up is "Остановить".
      const std::vector<WPARAM> keys = drawn.size() == 1
                                           ? std::vector<WPARAM>{VK_UP, VK_UP, VK_UP, VK_RETURN}
                                           : std::vector<WPARAM>{VK_UP, VK_RETURN};
      for (WPARAM key : keys) SendMessageW(wnd, WM_KEYDOWN, key, 0);
    });
  };
  EXPECT_EQ(step({{"Halvorsen", "x"}}, "Halvorsen"), step_stop);
  // Each row shows the name, the federation in brackets, the title if there is one, and the
  // rating. The second window leaves out the extended search row.
  EXPECT_EQ(drawn,
            (std::vector<std::vector<std::string>>{
                {"Halvorsen, Erik (NOR),  IM,  2500 ELO", "Halvorsen, Anna (\?\?\?),  2300 ELO",
                 "Расширенный поиск...", "Пропустить", "Остановить"},
                {"Halvorsen, Erik (NOR),  IM,  2500 ELO", "Halvorsen, Anna (\?\?\?),  2300 ELO",
                 "Пропустить", "Остановить"}}));
  EXPECT_EQ(fake.screen_x, 123);
  EXPECT_EQ(fake.screen_y, 45);
}

// These names reach the step but give no candidate, or count as anonymous there, even spelled
// differently. They are skipped without a window, a tag write or a message.
TEST_F(BatchStepTest, NamesWithoutACandidateOrAnonymousAreSkippedSilently) {
  use_players({make_player("Anonymous, Joe", 1), make_player("Halvorsen, Erik", 2)});
  struct skip_case {
    const char* what;
    std::string name;
    bool empty_list;
  };
  const skip_case cases[] = {
      {"the empty name", "", false},
      {"no word of the list", "Xyzzy", false},
      {"anonymous", "anonymous", false},
      {"ANONYMOUS with more", "ANONYMOUS Joe", false},
      {"an empty list", "Halvorsen, Erik", true},
  };
  for (const auto& c : cases) {
    // This case must stay last, because emptying the list would affect every case after it.
    if (c.empty_list) use_players({});
    EXPECT_EQ(step({{c.name, "x"}}, c.name), step_skipped) << c.what;
    EXPECT_TRUE(windows.empty()) << c.what;
    EXPECT_TRUE(writes().empty()) << c.what;
    EXPECT_TRUE(fake.message_windows.empty()) << c.what;
  }
}

}  // namespace
