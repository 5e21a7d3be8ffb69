// Resolving a game side's name to a player of the list: the automatic pick,
// the search window and the extended search.
#include "tagging/resolve.h"

#include <gtest/gtest.h>
#include <winapi_ext.h>

#include <optional>
#include <string>
#include <vector>

#include "host/hostapi.h"
#include "playerlist/fidecodes.h"
#include "shell/usermsg.h"
#include "support/fake_host.h"
#include "support/list_state.h"
#include "support/players.h"
#include "windows/plsearchwnd.h"

namespace {

// Builds a game side that has only a name; every other field keeps its default.
tplay_info side(std::string name) {
  tplay_info i;
  i.name = std::move(name);
  return i;
}

class ResolveTest : public ::testing::Test {
 protected:
  fake_host fake;
  player_list_scope list;
  // What each search window showed, and the rows the "user" picks, in turn.
  std::vector<std::vector<fidenam>> shown;
  std::vector<INT> answers;

  void SetUp() override {
    ASSERT_TRUE(bind_start_services(fake_host::resolve));
    bind_other_services(fake_host::resolve);
    // Each modal window records the candidate list it was given and checks that the limit is still
    // 10. It then returns the queued answers in order, and -1, as for Escape, once they run out.
    fake.on_modal_window = [this](const fake_host::modal_window_call&) {
      shown.push_back(search_list);
      EXPECT_EQ(search_limit, 10);
      if (answers.empty()) return INT(-1);
      INT r = answers.front();
      answers.erase(answers.begin());
      return r;
    };
  }
  void TearDown() override { unbind_services(); }

  // The position of the candidate chosen, or -1 for none.
  int32_t resolve(const std::string& name) {
    // The index returned is a position in fideitems, not a row of the window.
    std::optional<tsearchres> r = resolve_player(side(name));
    return r ? r->index : -1;
  }
};

TEST_F(ResolveTest, TakesAClearWinnerWithoutAWindow) {
  struct pick_case {
    const char* what;
    std::vector<fideitem> players;
    std::string name;
    int32_t picked;  // -1: the window opens (and is cancelled)
  };
  // These cases show when the pick is automatic. It is when exactly one entry matches both words
  // of the name, or when only one entry matches any word. Otherwise the window opens, and with no
  // answers queued it is cancelled.
  const pick_case cases[] = {
      {"one candidate matching the longer word only",
       {make_player("Halvorsen, Erik", 1), make_player("Moe, Per", 2)},
       "Halvorsen, Xavier",
       0},
      {"one candidate matching the shorter word only",
       {make_player("Moe, Per", 2), make_player("Lie, Erik", 1)},
       "Halvorsen, Erik",
       1},
      {"both words, then only one",
       {make_player("Halvorsen, Anna", 1), make_player("Halvorsen, Erik", 2),
        make_player("Lie, Erik", 3)},
       "Halvorsen, Erik",
       1},
      {"two with both words",
       {make_player("Halvorsen, Erik", 1), make_player("Halvorsen, Erik Jr", 2)},
       "Halvorsen, Erik",
       -1},
      {"one word, two candidates",
       {make_player("Halvorsen, Erik", 1), make_player("Halvorsen, Anna", 2)},
       "E. Halvorsen",
       -1},
      {"no candidate has both words",
       {make_player("Halvorsen, Anna", 1), make_player("Lie, Erik", 2)},
       "Halvorsen, Erik",
       -1},
  };
  for (const auto& c : cases) {
    use_players(c.players);
    fake.modal_windows.clear();
    EXPECT_EQ(resolve(c.name), c.picked) << c.what;
    // Exactly one window opens when nothing is picked, none otherwise, and no message appears in
    // any case.
    EXPECT_EQ(fake.modal_windows.size(), c.picked < 0 ? 1u : 0u) << c.what;
    EXPECT_TRUE(fake.message_windows.empty()) << c.what;
  }
}

TEST_F(ResolveTest, TheWindowShowsTheCandidatesUnderTheCursor) {
  const uint8_t nor = static_cast<uint8_t>(federation_index("NOR"));
  use_players({make_player("Moe, Per", 1), make_player("Halvorsen, Erik", 101, 2500),
               make_player("Halvorsen, Anna", 102)});
  fideitems[1].federation = nor;
  // The cursor position set here is expected back as the window's screen position.
  SetCursorPos(300, 200);
  tplay_info game = side("Halvorsen");
  game.federation = nor;
  game.title = 1;
  game.elo = 2480;

  // Row 1 of the window is Halvorsen, Anna, which is list position 2 because "Moe, Per" is not a
  // candidate.
  answers = {1};
  std::optional<tsearchres> r = resolve_player(game);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->index, 2);  // row 1 of the window

  ASSERT_EQ(fake.modal_windows.size(), 1u);
  const auto& call = fake.modal_windows[0];
  EXPECT_EQ(utf8(call.caption), "Поиск в FIDE для Halvorsen (NOR),  IM,  2480 ELO");
  EXPECT_EQ(call.parent, fake.main_window);
  EXPECT_EQ(fake.screen_x, 300);
  EXPECT_EQ(fake.screen_y, 200);
  ASSERT_EQ(shown.size(), 1u);
  // "Moe, Per" matches neither word, so only the two Halvorsens are shown.
  ASSERT_EQ(shown[0].size(), 2u);
  EXPECT_EQ(utf8(shown[0][0].text), "Halvorsen, Erik (NOR),  2500 ELO");
  EXPECT_EQ(shown[0][0].fide_id, 101);
  EXPECT_EQ(utf8(shown[0][1].text), "Halvorsen, Anna (\?\?\?)");
  EXPECT_EQ(shown[0][1].fide_id, 102);
}

TEST_F(ResolveTest, EscapeSkipOrAnyOtherRowFindsNothingSilently) {
  use_players({make_player("Halvorsen, Erik", 1), make_player("Halvorsen, Anna", 2)});
  // Rows: 0 and 1 candidates, 2 "Расширенный поиск...", 3 "Пропустить".
  for (INT answer : {-1, 3, 4, 1000, -7}) {
    answers = {answer};
    fake.modal_windows.clear();
    EXPECT_EQ(resolve("Halvorsen"), -1) << answer;
    EXPECT_EQ(fake.modal_windows.size(), 1u) << answer;
  }
  EXPECT_TRUE(fake.message_windows.empty());
}

TEST_F(ResolveTest, ExtendedSearchKeepsUpTo20AndOpensASecondWindow) {
  // 25 players named like the game's one but with one wrong letter, and two
  // exact matches for the exact search.
  std::vector<fideitem> players = {make_player("Halvorsen, Erik", 1),
                                   make_player("Halvorsen, Anna", 2)};
  // These names differ by one letter from "Halvorsen", so the exact search finds only the two real
  // matches. The extended search finds all 27.
  for (int i = 0; i < 25; ++i) players.push_back(make_player("Halvorsem, Ola", 100 + i));
  use_players(players);
  SetCursorPos(10, 20);
  // The first window answers 2, the extended-search row after its two candidates. The second
  // window answers 19. The cursor moves between the two windows.
  fake.on_modal_window = [this, first = true](const fake_host::modal_window_call&) mutable {
    shown.push_back(search_list);
    EXPECT_EQ(search_limit, 10);
    if (first) SetCursorPos(40, 50);  // the mouse moved while the first window was open
    INT r = first ? 2 : 19;
    first = false;
    return r;
  };

  EXPECT_EQ(resolve("Halvorsen"), 19);  // the 20th extended candidate
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].size(), 2u);
  // The extended search finds 27 players but keeps 20. search_limit is back at 10 afterwards.
  EXPECT_EQ(shown[1].size(), 20u);
  EXPECT_EQ(search_limit, 10);
  // The second window opens at the moved cursor, so the position is read anew for each window.
  EXPECT_EQ(fake.screen_x, 40);
  EXPECT_EQ(fake.screen_y, 50);
  EXPECT_EQ(fake.modal_windows[1].caption, fake.modal_windows[0].caption);

  // In the second window the row after the candidates is "Пропустить".
  fake.on_modal_window = [this, first = true](const fake_host::modal_window_call&) mutable {
    shown.push_back(search_list);
    // In the second window the row equal to the candidate count is "Пропустить", so choosing it
    // yields no player.
    INT r = first ? 2 : static_cast<INT>(search_list.size());
    first = false;
    return r;
  };
  EXPECT_EQ(resolve("Halvorsen"), -1);
  EXPECT_EQ(search_limit, 10);
}

TEST_F(ResolveTest, TheFirstWindowOffersTheExtendedSearchAndTheSecondDoesNot) {
  use_players({make_player("Halvorsen, Erik", 1), make_player("Halvorsen, Anna", 2),
               make_player("Halvorsem, Ola", 3)});
  std::vector<std::vector<std::string>> rows;  // the row texts each window drew
  fake.on_modal_window = [&](const fake_host::modal_window_call& call) {
    // run_window drives a real window. The drawn texts, without the "GameArchive" text, are taken
    // as the row labels before the keys are sent.
    return fake.run_window(call, [&](HWND wnd) {
      std::vector<std::string> texts;
      for (const winapi_drawn& d : winapi_window_drawing(wnd)) {
        if (d.kind == winapi_drawn_kind::text && d.text != u"GameArchive")
          texts.push_back(utf8(d.text));
      }
      rows.push_back(texts);
      // First window: Up, Up reaches "Расширенный поиск..."; second: the third candidate.
      for (WPARAM key : rows.size() == 1 ? std::vector<WPARAM>{VK_UP, VK_UP, VK_RETURN}
                                         : std::vector<WPARAM>{VK_DOWN, VK_DOWN, VK_RETURN}) {
        SendMessageW(wnd, WM_KEYDOWN, key, 0);
      }
    });
  };
  // In the second window Down, Down selects its third row, "Halvorsem, Ola", which is list
  // position 2.
  EXPECT_EQ(resolve("Halvorsen"), 2);
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                      {"Halvorsen, Erik (\?\?\?)", "Halvorsen, Anna (\?\?\?)",
                       "Расширенный поиск...", "Пропустить"},
                      {"Halvorsen, Erik (\?\?\?)", "Halvorsen, Anna (\?\?\?)",
                       "Halvorsem, Ola (\?\?\?)", "Пропустить"}}));
}

TEST_F(ResolveTest, ExtendedSearchWithoutResultStillOpensTheSecondWindow) {
  // Whatever the exact search finds, the extended search finds too; an empty
  // second result is made here by emptying the list while the first window
  // is open.
  use_players({make_player("Halvorsen, Erik", 1), make_player("Halvorsen, Erik", 2)});
  // The list is emptied inside the first window, so the second window has no candidates and its
  // row 0 is "Пропустить".
  answers = {2, 0};  // "Расширенный поиск...", then row 0: "Пропустить"
  fake.on_modal_window = [this](const fake_host::modal_window_call&) {
    shown.push_back(search_list);
    use_players({});
    INT r = answers.front();
    answers.erase(answers.begin());
    return r;
  };
  EXPECT_EQ(resolve("Halvorsen, Erik"), -1);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[1].empty());
  EXPECT_TRUE(fake.message_windows.empty());
}

TEST_F(ResolveTest, NoCandidateIsReportedAndOpensNoWindow) {
  use_players({make_player("Halvorsen, Erik", 1)});
  // A Windows-1251 Cyrillic name, an unlisted Latin name and an empty name each have no candidate.
  // Each one gets a single failure message and no window.
  for (const std::string& name : {cp1251("Иванов, Пётр"), std::string("Moe, Per"), std::string()}) {
    fake.message_windows.clear();
    EXPECT_EQ(resolve(name), -1);
    ASSERT_EQ(fake.message_windows.size(), 1u);
    EXPECT_EQ(utf8(fake.message_windows[0].title), "Ничего не могу добавить");
    EXPECT_EQ(fake.message_windows[0].failure, 1);
    // The name in the message goes through ansi_to_wide, so the Windows-1251 name must appear as
    // its Cyrillic letters.
    EXPECT_EQ(fake.message_windows[0].lines[0], utf16("Не могу найти игрока, похожего на ") +
                                                    ansi_to_wide(name) + utf16(" в базе FIDE"));
  }
  EXPECT_TRUE(fake.modal_windows.empty());
}

TEST(DescribePlayer, AddsWhatTheGameGives) {
  const uint8_t ger = static_cast<uint8_t>(federation_index("GER"));
  struct describe_case {
    uint8_t federation, title;
    uint16_t elo;
    std::string text;
  };
  // The federation follows the name in brackets. Title and Elo each follow a comma and two spaces,
  // the Elo with " ELO" after it. Title 6 and title 7 add nothing, title 5 shows WFM and title 0
  // shows GM.
  const describe_case cases[] = {
      {0, 6, 0, "Lie, Erik"},
      {ger, 6, 0, "Lie, Erik (GER)"},
      {0, 5, 0, "Lie, Erik,  WFM"},
      {0, 6, 2100, "Lie, Erik,  2100 ELO"},
      {ger, 0, 2650, "Lie, Erik (GER),  GM,  2650 ELO"},
      {0, 7, 0, "Lie, Erik"},
  };
  for (const auto& c : cases) {
    tplay_info i = side("Lie, Erik");
    i.federation = c.federation;
    i.title = c.title;
    i.elo = c.elo;
    EXPECT_EQ(describe_player(i), c.text);
  }
}

}  // namespace
