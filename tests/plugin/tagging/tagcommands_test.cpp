// The White, Black and both-players tagging commands: what they write, what
// they report, and when they tell the host that tags changed.
#include "tagging/tagcommands.h"

#include <gtest/gtest.h>
#include <winapi_ext.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/hostapi.h"
#include "playerlist/fidecodes.h"
#include "shell/player_info.h"
#include "support/fake_host.h"
#include "support/list_state.h"
#include "support/players.h"
#include "support/scratch_dir.h"
#include "tagging/plsettings.h"
#include "windows/plsearchwnd.h"

namespace {

using tags = std::vector<std::pair<std::string, std::string>>;

// Federation indexes narrowed to a byte for make_player's last argument; the reports below show
// them back as "NOR" and "USA". A player with 0 in that place, such as Polgar, gets no country
// line.
const uint8_t NOR = static_cast<uint8_t>(federation_index("NOR"));
const uint8_t USA = static_cast<uint8_t>(federation_index("USA"));

// Two entries share the surname "Nakamura", so a bare "Nakamura" finds two candidates and opens a
// search window instead of matching. Kenji has rating 0, and his report carries only the
// identifier.
const std::vector<fideitem> PLAYERS = {
    make_player("Carlsen, Magnus", 1503014, 2830, 0, 0, NOR),
    make_player("Polgar, Judit", 700070, 2675, 1, 0, 0),
    make_player("Nakamura, Hikaru", 2016192, 2780, 0, 0, USA),
    make_player("Nakamura, Kenji", 12, 0, 2, 6, 0),
};

// Each test builds a game in the fake host, runs a tagging command and inspects what the fake
// recorded: message windows, tag writes, modal windows and tags-changed calls.
class TagCommandsTest : public ::testing::Test {
 protected:
  // The scratch folder becomes the host folder in SetUp, so list and settings files land there.
  scratch_dir home;
  fake_host fake;
  player_list_scope list;
  std::vector<INT> answers;  // rows the "user" picks in search windows, in turn

  // Binds the plugin's services to the fake and loads PLAYERS as the list. tplsettings is global
  // and is reset so no earlier test's flags leak in.
  void SetUp() override {
    winapi_set_host_folder(home.root.string());
    // A failed start binding ends SetUp here, and the test body does not run against unbound
    // services.
    ASSERT_TRUE(bind_start_services(fake_host::resolve));
    bind_other_services(fake_host::resolve);
    tplsettings = tagging_settings{};
    use_players(PLAYERS);
    // Answers each search window with the front of `answers` and removes it. Once the queue is
    // empty it returns -1, which the commands treat as Escape.
    fake.on_modal_window = [this](const fake_host::modal_window_call&) {
      if (answers.empty()) return INT(-1);
      INT r = answers.front();
      answers.erase(answers.begin());
      return r;
    };
  }
  // Stops the plugin and unbinds before resetting the global settings, so no command can run
  // against a half-torn-down state.
  void TearDown() override {
    StopBorvinProc();
    unbind_services();
    tplsettings = tagging_settings{};
  }

  // One game in the list, selected as current; `extra` tags are present in it before the command
  // runs.
  void game(const std::string& white, const std::string& black, const tags& extra = {}) {
    fake.set_games({{white, black, extra}});
    fake.current_game = 0;
  }

  // The messages shown, as "title|failure|text".
  std::vector<std::string> messages() {
    // Only the first line of each message is kept; at(0) fails the test if a message has no lines.
    std::vector<std::string> out;
    for (const auto& m : fake.message_windows) {
      out.push_back(utf8(m.title) + "|" + std::to_string(m.failure) + "|" + utf8(m.lines.at(0)));
    }
    return out;
  }
};

// Prefixes of the "title|failure|text" form: the success title with failure 0, and the refusal
// title with failure 1. Each test appends the expected text.
const std::string ADDED = "Информация добавлена успешно|0|";
const std::string REFUSED = "Ничего не могу добавить|1|";

// With title and sex saving switched on as well, each side's command shows its own report and
// counts as one tags change.
TEST_F(TagCommandsTest, ReportsEveryFieldAddedForANameFound) {
  // The defaults leave title and sex off, so these two lines add "Титул" and "Пол" to the reports.
  tplsettings.save_title = tplsettings.save_sex = true;
  // "Carlsen, M" is not the list's exact name yet is matched. The report names the player as the
  // game spells it.
  game("Carlsen, M", "Polgar, Judit");

  add_tags_for_side(SIDE_WHITE);
  add_tags_for_side(SIDE_BLACK);

  EXPECT_EQ(messages(), (std::vector<std::string>{
                            ADDED + "В партию добавлена следующая информация о Carlsen, M:\r\n"
                                    "  - Идентификатор FIDE - 1503014\r\n"
                                    "  - Титул - GM\r\n"
                                    "  - Рейтинг ELO - 2830\r\n"
                                    "  - Пол - M\r\n"
                                    "  - Код страны - NOR",
                            ADDED + "В партию добавлена следующая информация о Polgar, Judit:\r\n"
                                    "  - Идентификатор FIDE - 700070\r\n"
                                    "  - Титул - GM\r\n"
                                    "  - Рейтинг ELO - 2675\r\n"
                                    "  - Пол - F",
                        }));
  EXPECT_EQ(fake.tag(0, "WhiteFIDE"), "1503014");
  EXPECT_EQ(fake.tag(0, "BlackSex"), "F");
  // Two commands each wrote tags, so the host is told twice, once per command.
  EXPECT_EQ(fake.tags_changed_calls, 2);
}

// With an identifier already in the game, the player is found by it. No search window opens even
// though "Magnus" alone matches nobody by name.
TEST_F(TagCommandsTest, AnIdentifierInTheGameIsLookedUpAndNotWrittenAgain) {
  // A sorted view: game number 0 is row 1.
  fake.set_games({{"X", "Y"}, {"Magnus", "Y", {{"WhiteFIDE", "1503014"}}}}, {1, 0});
  fake.current_game = 0;
  add_tags_for_side(SIDE_WHITE);
  // No identifier line, so an empty line follows the colon.
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            ADDED + "В партию добавлена следующая информация о Magnus:\r\n"
                                    "\r\n  - Рейтинг ELO - 2830\r\n"
                                    "  - Код страны - NOR",
                        }));
  // Only rating and country are written, since the identifier tag exists. The first write goes to
  // row 1, the row the view maps the current game to.
  ASSERT_EQ(fake.set_tag_calls.size(), 2u);
  EXPECT_EQ(fake.set_tag_calls[0].row, 1);
  EXPECT_TRUE(fake.modal_windows.empty());
  EXPECT_EQ(fake.tags_changed_calls, 1);
}

// Every field the default settings save is already present. Nothing is written and the host is not
// told, yet the report still comes with failure 0.
TEST_F(TagCommandsTest, NothingAddedIsReportedWithoutTellingTheHost) {
  game("Carlsen, M", "Y",
       {{"WhiteFIDE", "1503014"}, {"WhiteElo", "2830"}, {"WhiteCountry", "NOR"}});
  add_tags_for_side(SIDE_WHITE);
  EXPECT_EQ(messages(),
            (std::vector<std::string>{
                ADDED +
                "Информация об игроке Carlsen, M уже присутствует в партии. Ничего не добавлено"}));
  EXPECT_TRUE(fake.set_tag_calls.empty());
  EXPECT_EQ(fake.tags_changed_calls, 0);
}

// 999 is absent from the list, 2147483648 is one past the 32-bit signed maximum, and 123456789012
// needs more than 32 bits. Each is refused the same way.
TEST_F(TagCommandsTest, AnIdentifierMissingFromTheListIsNotSearchedByName) {
  // The name would match; an identifier too large for any list player
  // counts as one missing from the list.
  for (const std::string id : {"999", "2147483648", "123456789012"}) {
    game("Carlsen, Magnus", "Y", {{"WhiteFIDE", id}});
    // Messages accumulate across calls, so they are cleared each round to check this call's
    // message alone.
    fake.message_windows.clear();
    add_tags_for_side(SIDE_WHITE);
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              REFUSED + "Игрок с ID, как у Carlsen, Magnus не найден в базе FIDE"}))
        << id;
    EXPECT_TRUE(fake.set_tag_calls.empty()) << id;
    // The refused identifier stays in the game unchanged.
    EXPECT_EQ(fake.tag(0, "WhiteFIDE"), id);
  }
  EXPECT_EQ(fake.tags_changed_calls, 0);
}

// Names beginning with "anonymous" in any letter case are refused. "Player anonymous" is not, and
// neither is the empty name, although that case still produces exactly one message.
TEST_F(TagCommandsTest, AnonymousNamesAreRefused) {
  struct anonymous_case {
    std::string name;
    bool refused;
  };
  const anonymous_case cases[] = {
      {"Anonymous", true},         {"ANONYMOUS 2", true}, {"anonymousX", true},
      {"Player anonymous", false}, {"", false},
  };
  for (const auto& c : cases) {
    game("W", c.name);
    fake.message_windows.clear();
    add_tags_for_side(SIDE_BLACK);
    std::string refusal = REFUSED + "Имя игрока не задано";
    // Every case shows exactly one message; only its text tells refusal from other outcomes.
    ASSERT_EQ(fake.message_windows.size(), 1u) << c.name;
    EXPECT_EQ(messages()[0] == refusal, c.refused) << c.name;
  }
  EXPECT_TRUE(fake.set_tag_calls.empty());
}

// Two ways of leaving the search window, Escape (-1) and the skip row (3), must end quietly: no
// report and no writes.
TEST_F(TagCommandsTest, ASkippedSearchWindowEndsWithoutAReport) {
  game("Nakamura", "Y");
  for (INT answer : {-1, 3}) {  // Escape; "Пропустить" after two candidates and the extended row
    answers = {answer};
    add_tags_for_side(SIDE_WHITE);
  }
  // One search window per call; neither answer led to a message or a tag write.
  EXPECT_EQ(fake.modal_windows.size(), 2u);
  EXPECT_TRUE(fake.message_windows.empty());
  EXPECT_TRUE(fake.set_tag_calls.empty());

  answers = {1};  // Nakamura, Kenji: only a name to add
  add_tags_for_side(SIDE_WHITE);
  EXPECT_EQ(messages(),
            (std::vector<std::string>{ADDED + "В партию добавлена следующая информация о "
                                              "Nakamura:\r\n  - Идентификатор FIDE - 12"}));
}

// The both-players command joins White's and Black's parts with "\r\n" into one message. A skipped
// side contributes an empty part, so two skips leave only the separator. A name with no candidates
// gets its own refusal message before the joint report, and its part in that report is empty.
TEST_F(TagCommandsTest, BothPlayersAreReportedInOneMessage) {
  struct both_case {
    const char* what;
    std::string white, black;
    tags extra;
    std::vector<INT> answers;
    std::vector<std::string> messages;
  };
  const both_case cases[] = {
      {"both written",
       "Carlsen",
       "Polgar",
       {},
       {},
       {ADDED + "В партию добавлена следующая информация о Carlsen:\r\n"
                "  - Идентификатор FIDE - 1503014\r\n  - Рейтинг ELO - 2830\r\n  - Код страны - NOR"
                "\r\n"
                "В партию добавлена следующая информация о Polgar:\r\n"
                "  - Идентификатор FIDE - 700070\r\n  - Рейтинг ELO - 2675"}},
      {"both anonymous",
       "Anonymous",
       "anonymous 2",
       {},
       {},
       {ADDED + "Информация для белых не добавлена: имя белых не задано\r\n"
                "Информация для чёрных не добавлена: имя чёрных не задано"}},
      {"identifiers missing from the list",
       "Carlsen",
       "Polgar",
       {{"WhiteFIDE", "5"}, {"BlackFIDE", "3000000000"}},
       {},
       {ADDED +
        "Информация для белых не добавлена: Игрок с ID, как у Carlsen не найден в базе FIDE\r\n"
        "Информация для чёрных не добавлена: Игрок с ID, как у Polgar не найден в базе FIDE"}},
      {"both skipped", "Nakamura", "Nakamura", {}, {-1, 3}, {ADDED + "\r\n"}},
      {"a name without candidates is reported first",
       "Moe, Per",
       "Polgar, Judit",
       {{"BlackFIDE", "700070"}, {"BlackElo", "2675"}},
       {},
       {REFUSED + "Не могу найти игрока, похожего на Moe, Per в базе FIDE",
        ADDED + "\r\nИнформация об игроке Polgar, Judit уже присутствует в партии. Ничего не "
                "добавлено"}},
  };
  // Messages and windows are cleared per case, and each case queues its own search answers.
  for (const auto& c : cases) {
    game(c.white, c.black, c.extra);
    fake.message_windows.clear();
    fake.modal_windows.clear();
    answers = c.answers;
    add_tags_both();
    EXPECT_EQ(messages(), c.messages) << c.what;
    // One search window per queued answer, so every answer was consumed.
    EXPECT_EQ(fake.modal_windows.size(), c.answers.size()) << c.what;
  }
}

// With the list empty in memory but saved on disk, the command must load it while handling Black
// even though White was refused as anonymous.
TEST_F(TagCommandsTest, BothPlayersLoadTheListForBlackAfterAnAnonymousWhite) {
  std::filesystem::create_directories(home.root / "plugins");
  // The save happens while PLAYERS, from SetUp, is still loaded; use_players({}) then empties
  // memory only.
  ASSERT_TRUE(save_players(players_path()));
  use_players({});
  game("Anonymous", "Nakamura, Hikaru");
  add_tags_both();
  // The whole saved list came back, four players.
  ASSERT_EQ(fideitems.size(), PLAYERS.size());
  EXPECT_EQ(messages(),
            (std::vector<std::string>{
                ADDED + "Информация для белых не добавлена: имя белых не задано\r\n"
                        "В партию добавлена следующая информация о Nakamura, Hikaru:\r\n"
                        "  - Идентификатор FIDE - 2016192\r\n"
                        "  - Рейтинг ELO - 2780\r\n  - Код страны - USA"}));
  EXPECT_EQ(fake.tags_changed_calls, 1);
}

// Runs the registered command procedures the way the host menu would: index 1 for White, 2 for
// Black, 7 for both players.
TEST_F(TagCommandsTest, TheSubmenuCommandsRunThem) {
  StartBorvinProc(fake_host::resolve);
  game("Carlsen", "Polgar", {{"WhiteFIDE", "1503014"}, {"BlackFIDE", "700070"}});
  // Registered in the order separator, White tags, Black tags, ..., Both
  // players (position 7).
  fake.commands.at(1).proc();
  fake.commands.at(2).proc();
  fake.commands.at(7).proc();
  // The game already holds both identifiers. White's command still adds rating and country, while
  // the joint run finds nothing left for either side.
  ASSERT_EQ(fake.message_windows.size(), 3u);
  EXPECT_TRUE(utf8(fake.message_windows[0].lines[0])
                  .starts_with("В партию добавлена следующая информация о Carlsen:"));
  EXPECT_EQ(utf8(fake.message_windows[2].lines[0]),
            "Информация об игроке Carlsen уже присутствует в партии. Ничего не добавлено\r\n"
            "Информация об игроке Polgar уже присутствует в партии. Ничего не добавлено");

  // A failing host call inside a command goes no further than the command.
  fake.objects_throw = true;
  fake.commands.at(1).proc();
  fake.objects_throw = false;
  EXPECT_EQ(fake.message_windows.size(), 3u);
}

}  // namespace
