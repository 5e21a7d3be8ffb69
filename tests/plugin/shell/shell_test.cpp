// Start-up, the player submenu and the replacement main-window procedure,
// against the fake host.
#include <gtest/gtest.h>
#include <winapi_ext.h>

#include <string>
#include <vector>

#include "support/fake_host.h"
#include "support/scratch_dir.h"
#include "shell/player_info.h"
#include "tagging/plsettings.h"

namespace {

using texts = std::vector<std::string>;

// The submenu when no game is current: the all-players tags item, two separators and the settings
// item.
const texts FIXED_ITEMS = {"Добавить теги для всех игроков", "----", "----", "Настройки..."};

// Each test starts with a fresh host folder, default settings and three games: two named players,
// an empty pair and a mixed pair. TearDown stops the plugin after every test.
class ShellTest : public ::testing::Test {
 protected:
  scratch_dir home;
  fake_host host;

  void SetUp() override {
    winapi_set_host_folder(home.root.string());
    tplsettings = tagging_settings{};
    // Cyrillic names go through cp1251() before they reach the fake host.
    host.set_games({{cp1251("Иванов, Пётр"), cp1251("Smith, John")},
                    {"", ""},
                    {"Anonymous", cp1251("Ёлкин")}});
  }
  void TearDown() override { StopBorvinProc(); }

  // WM_RBUTTONUP goes through whichever procedure heads the main window's chain, and that is where
  // the submenu gets refilled.
  LRESULT right_click() { return SendMessageW(host.main_window, WM_RBUTTONUP, 0, 0); }
  texts submenu() { return menu_texts(plugin_submenu()); }
};

// Start resolves services in a fixed order, registers ten commands, names the download receiver,
// inserts the submenu before "Anchor" and replaces the main window procedure.
TEST_F(ShellTest, StartBindsRegistersAndBuildsTheMenus) {
  StartBorvinProc(fake_host::resolve);

  // The order of the resolved identifiers is checked, not only the set.
  EXPECT_EQ(host.resolved, (std::vector<INT>{10001, 10002, 10005, 10004, 10007, 10014, 94, 10012,
                                             79, 10009, 37, 38, 10011, 39, 40, 52}));

  // Separator first (no procedure), then eight commands, then settings via 10007.
  ASSERT_EQ(host.commands.size(), 10u);
  EXPECT_EQ(host.commands[0].proc, nullptr);
  for (size_t i = 1; i < 9; ++i) {
    EXPECT_NE(host.commands[i].proc, nullptr) << i;
    EXPECT_FALSE(host.commands[i].kind) << i;
  }
  // The last command has kind 7, and the submenu's settings item carries it.
  EXPECT_EQ(host.commands[9].kind, 7);
  for (const auto& c : host.commands) EXPECT_EQ(c.second_word, 0) << c.id;

  EXPECT_EQ(utf8(host.receiver_name), "База партий с GameArchive");
  EXPECT_NE(host.receiver, nullptr);
  // Only the receiver identifier's low 16 bits are kept, which here give 5.
  EXPECT_EQ(download_receiver_id(), 5);  // low 16 bits of the receiver id
  EXPECT_EQ(plugin_owner_window(), host.main_window);

  // A separator and the submenu go in just before "Anchor", which puts the submenu at position 2.
  EXPECT_EQ(menu_texts(host.host_menu),
            (texts{"Before", "----", "Больше об игроках", "Anchor", "After"}));
  EXPECT_EQ(GetSubMenu(host.host_menu, 2), plugin_submenu());
  EXPECT_EQ(submenu(), FIXED_ITEMS);
  // The fixed items carry the all-players and settings commands.
  EXPECT_EQ(GetMenuItemID(plugin_submenu(), 0), UINT(host.commands[8].id));
  // A separator has item identifier 0.
  EXPECT_EQ(GetMenuItemID(plugin_submenu(), 1), 0u);
  EXPECT_EQ(GetMenuItemID(plugin_submenu(), 3), UINT(host.commands[9].id));
}

// The current game picks the names shown. An empty name leaves each text ending at the blank, and
// -1 or an index past the last game leaves only the fixed items.
TEST_F(ShellTest, RightClickFillsTheSubmenuForTheCurrentGame) {
  StartBorvinProc(fake_host::resolve);
  struct refill_case {
    int32_t game;
    texts expected;
  };
  const refill_case cases[] = {
      {0,
       {"Добавить теги для Иванов, Пётр", "Добавить теги для Smith, John",
        "Добавить теги для обоих игроков", "Добавить теги для всех игроков", "----",
        "Иванов, Пётр на GameArchive", "Smith, John на GameArchive",
        "Скачать все партии Иванов, Пётр", "Скачать все партии Smith, John", "----",
        "Настройки..."}},
      {1,
       {"Добавить теги для ", "Добавить теги для ", "Добавить теги для обоих игроков",
        "Добавить теги для всех игроков", "----", " на GameArchive", " на GameArchive",
        "Скачать все партии ", "Скачать все партии ", "----", "Настройки..."}},
      {2,
       {"Добавить теги для Anonymous", "Добавить теги для Ёлкин", "Добавить теги для обоих игроков",
        "Добавить теги для всех игроков", "----", "Anonymous на GameArchive",
        "Ёлкин на GameArchive", "Скачать все партии Anonymous", "Скачать все партии Ёлкин", "----",
        "Настройки..."}},
      {-1, FIXED_ITEMS},
      {3, FIXED_ITEMS},  // one past the last game
  };
  // Every case twice in a row and the list again: refills never pile up
  // items, and a game after no game brings the items back.
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      host.current_game = c.game;
      // Two clicks per case show that a refill first removes the items of the previous one; the
      // second round shows that after the fixed-only cases the full menu can be built again.
      right_click();
      right_click();
      EXPECT_EQ(submenu(), c.expected) << "game " << c.game;
    }
  }
}

TEST_F(ShellTest, SubmenuItemsCarryTheirCommands) {
  StartBorvinProc(fake_host::resolve);
  host.current_game = 0;
  right_click();
  // Registration order: white tags, black tags, white page, black page,
  // white download, black download, both, all, settings.
  auto id = [&](int command) { return UINT(host.commands[1 + command].id); };
  // The menu order differs from the registration order: "both" and "all" follow the two tag items,
  // pages and downloads come after the first separator, and settings is last.
  const UINT expected[] = {id(0), id(1), id(6), id(7), 0, id(2), id(3), id(4), id(5), 0, id(8)};
  for (int pos = 0; pos < 11; ++pos) {
    EXPECT_EQ(GetMenuItemID(plugin_submenu(), pos), expected[pos]) << pos;
  }
}

// With no games even index 0 is out of range, so only the fixed items show.
TEST_F(ShellTest, EmptyDatabaseHasNoCurrentGame) {
  StartBorvinProc(fake_host::resolve);
  host.set_games({});
  host.current_game = 0;
  right_click();
  EXPECT_EQ(submenu(), FIXED_ITEMS);
}

TEST_F(ShellTest, SortedViewCaptionsTheMappedRow) {
  StartBorvinProc(fake_host::resolve);
  // The view order {2, 0, 1} maps row 0 to the third game, so the captions use E and F.
  host.set_games({{"A", "B"}, {"C", "D"}, {"E", "F"}}, {2, 0, 1});
  host.current_game = 0;
  right_click();
  EXPECT_EQ(submenu()[0], "Добавить теги для E");
  EXPECT_EQ(submenu()[1], "Добавить теги для F");
}

// Our procedure must pass every message on, right clicks included, with its parameters unchanged,
// and return the host procedure's result 4711.
TEST_F(ShellTest, WindowProcedurePassesEveryMessageOn) {
  WNDPROC host_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(host.main_window, GWLP_WNDPROC));
  StartBorvinProc(fake_host::resolve);
  EXPECT_NE(GetWindowLongPtrW(host.main_window, GWLP_WNDPROC),
            reinterpret_cast<LONG_PTR>(host_proc));

  host.current_game = 0;
  EXPECT_EQ(SendMessageW(host.main_window, WM_RBUTTONUP, 2, MAKELPARAM(10, 20)), 4711);
  EXPECT_EQ(SendMessageW(host.main_window, WM_USER + 5, 7, 8), 4711);
  ASSERT_EQ(host.main_window_messages.size(), 2u);
  EXPECT_EQ(host.main_window_messages[0].msg, UINT(WM_RBUTTONUP));
  EXPECT_EQ(host.main_window_messages[0].wparam, 2u);
  EXPECT_EQ(host.main_window_messages[0].lparam, MAKELPARAM(10, 20));
  EXPECT_EQ(host.main_window_messages[1].msg, UINT(WM_USER + 5));
  // The click also refilled the submenu to 11 items.
  EXPECT_EQ(submenu().size(), 11u);

  // After the stop the host's own procedure is back and nothing refills.
  StopBorvinProc();
  EXPECT_EQ(GetWindowLongPtrW(host.main_window, GWLP_WNDPROC),
            reinterpret_cast<LONG_PTR>(host_proc));
  // With game -1 a refill would cut the submenu down to the fixed items, so the 11 items still
  // there show that nothing refilled it.
  host.current_game = -1;
  EXPECT_EQ(right_click(), 4711);
  EXPECT_EQ(menu_texts(GetSubMenu(host.host_menu, 2)).size(), 11u);
}

// With the fake host throwing, start must stop quietly at the main window. A later right click
// must still pass the message on once and leave only the fixed items.
TEST_F(ShellTest, NothingThrownLeavesTheExportsOrTheWindowProcedure) {
  host.objects_throw = true;
  EXPECT_NO_THROW(StartBorvinProc(fake_host::resolve));  // fails at the main window
  host.objects_throw = false;
  StopBorvinProc();

  StartBorvinProc(fake_host::resolve);
  host.current_game = 0;
  host.objects_throw = true;
  LRESULT result = 0;
  EXPECT_NO_THROW(result = right_click());
  EXPECT_EQ(result, 4711);  // the host still got the message
  EXPECT_EQ(host.main_window_messages.size(), 1u);
  EXPECT_EQ(submenu(), FIXED_ITEMS);
  host.objects_throw = false;
}

// A procedure installed after ours, which hands everything to the procedure it replaced.
LRESULT CALLBACK later_subclass(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam);
WNDPROC below_later_subclass = nullptr;
LRESULT CALLBACK later_subclass(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return CallWindowProcW(below_later_subclass, wnd, msg, wparam, lparam);
}

// Stop leaves a later procedure above ours where it is, and ours then only forwards, so the host
// gets each message once.
TEST_F(ShellTest, StopLeavesALaterProcedureInPlace) {
  StartBorvinProc(fake_host::resolve);
  below_later_subclass = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      host.main_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(later_subclass)));
  StopBorvinProc();
  EXPECT_EQ(GetWindowLongPtrW(host.main_window, GWLP_WNDPROC),
            reinterpret_cast<LONG_PTR>(later_subclass));
  // The chain still reaches the host's procedure.
  EXPECT_EQ(right_click(), 4711);
  EXPECT_EQ(host.main_window_messages.size(), 1u);
}

// A restart finds its procedure still in the chain and does not link it again, so a click passes
// through it once and the host sees the click once.
TEST_F(ShellTest, StartAfterSuchAStopReusesTheLinkStillInTheChain) {
  host.current_game = 0;
  StartBorvinProc(fake_host::resolve);
  below_later_subclass = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      host.main_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(later_subclass)));
  StopBorvinProc();
  StartBorvinProc(fake_host::resolve);
  // Ours is reached through the later procedure once, refills the submenu
  // and passes the message on to the host's own procedure.
  EXPECT_EQ(right_click(), 4711);
  EXPECT_EQ(host.main_window_messages.size(), 1u);
  // Game 0 adds 7 items to the 4 fixed ones.
  EXPECT_EQ(submenu().size(), FIXED_ITEMS.size() + 7);
  EXPECT_EQ(GetWindowLongPtrW(host.main_window, GWLP_WNDPROC),
            reinterpret_cast<LONG_PTR>(later_subclass));
}

// Without the tag-setting service only the first six services are resolved and start stops there:
// no commands, receiver, menu, window procedure or settings are set up.
TEST_F(ShellTest, WithoutTagWritingTheStartIsInert) {
  // A settings file is present so that any reading of it would show in tplsettings.
  write_host_file(home.path("player_info.dat"), {1, 1, 1, 1, 1, 1, 1, 1, 1});
  LONG_PTR host_proc = GetWindowLongPtrW(host.main_window, GWLP_WNDPROC);
  host.offer_set_tag = false;

  StartBorvinProc(fake_host::resolve);

  EXPECT_EQ(host.resolved, (std::vector<INT>{10001, 10002, 10005, 10004, 10007, 10014}));
  EXPECT_TRUE(host.commands.empty());
  EXPECT_EQ(host.receiver, nullptr);
  EXPECT_EQ(menu_texts(host.host_menu), (texts{"Before", "Anchor", "After"}));
  EXPECT_EQ(GetWindowLongPtrW(host.main_window, GWLP_WNDPROC), host_proc);
  EXPECT_FALSE(tplsettings.save_title);  // the settings file was not read
  host.current_game = 0;
  EXPECT_EQ(right_click(), 4711);
}

// At start, tplsettings is filled from player_info.dat in the host folder.
TEST_F(ShellTest, StartLoadsTheSettings) {
  write_host_file(home.path("player_info.dat"), {1, 0, 0, 0, 0, 0, 0, 0, 1});
  StartBorvinProc(fake_host::resolve);
  EXPECT_TRUE(tplsettings.save_title);
  EXPECT_FALSE(tplsettings.save_elo);
  EXPECT_TRUE(tplsettings.rename_to_fide);
}

}  // namespace
