// The batch progress window: its layout, one step per timer tick, the
// counters and their texts, "Прекратить", and ticks that come while a step
// waits in the search window. The batch runs through tag_all_games; the fake
// host runs the window and the test moves winapi's clock from tick to tick.
#include "windows/plstatwnd.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <winapi_ext.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/hostapi.h"
#include "shell/player_info.h"
#include "support/bound_host.h"
#include "support/fake_host.h"
#include "support/list_state.h"
#include "support/players.h"
#include "support/scratch_dir.h"
#include "tagging/batch.h"
#include "tagging/plsettings.h"
#include "windows/plsearchwnd.h"

namespace {

using tags = std::vector<std::pair<std::string, std::string>>;

const std::u16string CAPTION = u"Добавление информации об игроках...";

// "Lie" and "Halvorsen" each match two players; "Moe, Per" and
// "Halvorsen, Erik" are clear.
const std::vector<fideitem> PLAYERS = {
    make_player("Halvorsen, Erik", 101, 2500), make_player("Halvorsen, Anna", 102, 2300),
    make_player("Moe, Per", 123, 2400),        make_player("Lie, Erik", 104, 2200),
    make_player("Lie, Anna", 105, 2100),
};

struct child {
  HWND wnd = nullptr;
  RECT rect = {};  // relative to the parent window
};

// The first child of `parent` of window class `class_name`.
child find_child(HWND parent, const std::u16string& class_name) {
  struct search {
    std::u16string name;
    HWND found;
  } s{class_name, nullptr};
  EnumChildWindows(
      parent,
      [](HWND wnd, LPARAM lparam) -> BOOL {
        auto* s = reinterpret_cast<search*>(lparam);
        WCHAR name[64] = {};
        GetClassNameW(wnd, name, 64);
        if (s->name != name) return TRUE;
        s->found = wnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&s));
  child c{s.found, {}};
  RECT outer = {}, inner = {};
  GetWindowRect(parent, &outer);
  if (c.wnd && GetWindowRect(c.wnd, &inner)) {
    c.rect = {inner.left - outer.left, inner.top - outer.top, inner.right - outer.left,
              inner.bottom - outer.top};
  }
  return c;
}

std::vector<std::string> drawn_texts(HWND wnd) {
  std::vector<std::string> texts;
  for (const winapi_drawn& d : winapi_window_drawing(wnd)) {
    if (d.kind == winapi_drawn_kind::text) texts.push_back(utf8(d.text));
  }
  return texts;
}

class BatchWindowTest : public bound_host_test {
 protected:
  HWND batch = nullptr;
  // Called once the window is shown, before the first tick.
  std::function<void(HWND)> on_shown;
  // Answers each search window; by default "Пропустить".
  std::function<INT(const fake_host::modal_window_call&)> on_search;
  int searches = 0;
  int ticks = 0;                                 // ticks the test gave
  std::vector<std::vector<std::string>> paints;  // the window's lines at each paint
  std::vector<int> positions;                    // the bar's position after each tick

  void SetUp() override {
    bound_host_test::SetUp();
    use_players(PLAYERS);
    fake.on_modal_window = [this](const fake_host::modal_window_call& call) -> INT {
      if (call.caption == CAPTION) return fake.run_window(call, [this](HWND wnd) { run(wnd); });
      ++searches;
      if (on_search) return on_search(call);
      return static_cast<INT>(search_list.size()) + 1;  // "Пропустить" in the first window
    };
  }
  void TearDown() override {
    bound_host_test::TearDown();
    plnames.clear();
    plnames_pos = 0;
  }

  // Records a paint of the batch window when one was made since the last call.
  void note_paint(int& seen) {
    if (fake.host_paint_calls == seen) return;
    seen = fake.host_paint_calls;
    paints.push_back(drawn_texts(batch));
  }

  // Gives ticks until the window has ended (or no timer is left).
  void run(HWND wnd) {
    batch = wnd;
    int seen = 0;
    note_paint(seen);
    if (on_shown) on_shown(wnd);
    const HWND bar = find_child(wnd, PROGRESS_CLASSW).wnd;
    while (!fake.window_ended() && ticks < 1000 && fake.next_tick()) {
      ++ticks;
      note_paint(seen);
      positions.push_back(static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0)));
    }
  }

  void run_batch(const std::vector<fake_game>& games) {
    fake.set_games(games);
    tag_all_games();
  }
};

TEST_F(BatchWindowTest, IsLaidOutBelowTheFirstLineAndCentredOverTheHost) {
  std::memset(fake.button_templates + BUTTON_TEMPLATE_105, 0x5A, sizeof(TButInf));
  struct layout_case {
    const char* what;
    LONG font_height;
    RECT host;                                          // the host main window
    bool left_edge, top_edge, right_edge, bottom_edge;  // pushed against the work area
  };
  const layout_case cases[] = {
      {"small font, centred", 16, {100, 50, 900, 650}, false, false, false, false},
      {"large font, centred", 40, {0, 0, 1024, 728}, false, false, false, false},
      {"host off to the left and top", 16, {-900, -700, 100, 100}, true, true, false, false},
      {"host off to the right and bottom", 16, {900, 600, 1500, 1200}, false, false, true, true},
  };
  for (const auto& c : cases) {
    fake.appearance.text_font.lfHeight = c.font_height;
    MoveWindow(fake.main_window, c.host.left, c.host.top, c.host.right - c.host.left,
               c.host.bottom - c.host.top, FALSE);
    fake.buttons.clear();
    fake.modal_windows.clear();
    RECT window = {};
    child bar, button;
    SIZE widest = {};  // of the widest sample line in the window font
    RECT box = {};     // the button's region
    SIZE corner = {};
    std::u16string button_text;
    on_shown = [&](HWND wnd) {
      GetWindowRect(wnd, &window);
      bar = find_child(wnd, PROGRESS_CLASSW);
      button = find_child(wnd, u"knop");
      EXPECT_TRUE(winapi_window_region(button.wnd, &box, &corner)) << c.what;
      WCHAR text[32] = {};
      GetWindowTextW(button.wnd, text, 32);
      button_text = text;
      HDC dc = GetDC(wnd);
      HFONT font = CreateFontIndirectA(&fake.appearance.text_font);
      HGDIOBJ old = SelectObject(dc, font);
      const std::u16string sample = u"Для 8888 имён вся информация уже есть";
      GetTextExtentPoint32W(dc, sample.c_str(), static_cast<int>(sample.size()), &widest);
      SelectObject(dc, old);
      DeleteObject(font);
      ReleaseDC(wnd, dc);
      PBRANGE range = {};
      SendMessageW(bar.wnd, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
      EXPECT_EQ(range.iLow, 0) << c.what;
      EXPECT_EQ(range.iHigh, 2) << c.what;
    };
    run_batch({{"Moe, Per", "Halvorsen, Erik"}});

    ASSERT_EQ(fake.modal_windows.size(), 1u) << c.what;
    const auto& call = fake.modal_windows[0];
    EXPECT_EQ(call.caption, CAPTION);
    EXPECT_EQ((std::vector<INT>{call.zero1, call.zero2, call.width, call.height}),
              (std::vector<INT>{0, 0, 300, 150}));
    EXPECT_EQ(call.parent, fake.main_window);

    // The text column fits the widest sample line, and at least 350 pixels.
    const fake_host::appearance_values& a = fake.appearance;
    const int h = bar.rect.bottom - bar.rect.top - 2;
    const int text_width = std::max<int>(350, widest.cx);
    EXPECT_EQ(h, widest.cy) << c.what;

    const int top = a.top + 5, left = a.left + 10;
    EXPECT_EQ(bar.rect.left, left) << c.what;
    EXPECT_EQ(bar.rect.top, top + h + 5) << c.what;
    EXPECT_EQ(bar.rect.right - bar.rect.left, text_width) << c.what;

    const int width = text_width + a.left + a.right + 20;
    const int button_y = top + 4 * h + 21;
    const int height = button_y + 35 + a.bottom;
    EXPECT_EQ(window.right - window.left, width) << c.what;
    EXPECT_EQ(window.bottom - window.top, height) << c.what;
    const int x = c.left_edge    ? 0
                  : c.right_edge ? 1024 - width
                                 : (c.host.left + c.host.right - width) / 2;
    const int y = c.top_edge      ? 0
                  : c.bottom_edge ? 728 - height
                                  : (c.host.top + c.host.bottom - height) / 2;
    EXPECT_EQ(window.left, x) << c.what;
    EXPECT_EQ(window.top, y) << c.what;

    // "Прекратить": the host's 105-pixel button, rounded, at the bottom right.
    ASSERT_NE(button.wnd, nullptr) << c.what;
    EXPECT_EQ(
        (std::vector<LONG>{button.rect.left, button.rect.top, button.rect.right,
                           button.rect.bottom}),
        (std::vector<LONG>{width - a.right - 113, button_y, width - a.right - 8, button_y + 28}))
        << c.what;
    EXPECT_EQ((std::vector<LONG>{box.left, box.top, box.right, box.bottom, corner.cx, corner.cy}),
              (std::vector<LONG>{-1, -1, 107, 30, 28, 28}));
    EXPECT_EQ(button_text, u"Прекратить");
    ASSERT_EQ(fake.buttons.size(), 1u) << c.what;
    EXPECT_EQ(fake.buttons[0].caption, u"Прекратить");
    const TButInf& registered = *fake.buttons[0].button;
    EXPECT_EQ(registered.handle, button.wnd);
    EXPECT_EQ(registered.proc, &stop_batch);
    void* pattern = nullptr;
    std::memset(&pattern, 0x5A, sizeof pattern);
    EXPECT_EQ(registered.pictures[0], pattern);
    EXPECT_EQ(registered.pictures[2], pattern);
  }
}

TEST_F(BatchWindowTest, CountsTheNamesAndRepaintsAfterEachButTheLast) {
  // Sorted: "Halvorsen, Erik" (clear: tags added), "Lie" (two players: the
  // user skips it), "Moe, Per" (known by identifier, nothing to add).
  const tags moe_white = {{"WhiteFIDE", "123"}, {"WhiteElo", "2400"}};
  const tags moe_black = {{"BlackFIDE", "123"}, {"BlackElo", "2400"}};
  tags moe = moe_white;
  moe.insert(moe.end(), moe_black.begin(), moe_black.end());
  run_batch({{"Halvorsen, Erik", "Lie"}, {"Moe, Per", "Moe, Per", moe}});

  EXPECT_EQ(searches, 1);
  EXPECT_EQ(skipped_count, 1);
  EXPECT_EQ(complete_count, 1);
  EXPECT_EQ(plnames_pos, 3);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(positions, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(fake.tag(0, "WhiteFIDE"), "101");
  const std::vector<std::vector<std::string>> expected = {
      {"0/3 имён рассмотрено", "0 имён пропущено", "Для 0 имён вся информация уже есть"},
      {"1/3 имён рассмотрено", "0 имён пропущено", "Для 0 имён вся информация уже есть"},
      {"2/3 имён рассмотрено", "1 имён пропущено", "Для 0 имён вся информация уже есть"},
  };
  EXPECT_EQ(paints, expected);
}

TEST_F(BatchWindowTest, LinesStandAtTheirRowsInBlackAndTheWindowFont) {
  fake.appearance.text_font.lfHeight = 18;
  std::vector<winapi_drawn> drawn;
  on_shown = [&](HWND wnd) { drawn = winapi_window_drawing(wnd); };
  const winapi_gdi_count before = winapi_gdi_live();
  run_batch({{"Moe, Per", "Lie"}});
  EXPECT_EQ(winapi_gdi_live(), before);
  ASSERT_EQ(drawn.size(), 3u);
  const int h = drawn[0].box.bottom - drawn[0].box.top;
  const int left = fake.appearance.left + 10, top = fake.appearance.top + 5;
  const int rows[] = {top, top + 2 * h + 11, top + 3 * h + 16};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(drawn[i].kind, winapi_drawn_kind::text);
    EXPECT_EQ(drawn[i].box.left, left) << i;
    EXPECT_EQ(drawn[i].box.top, rows[i]) << i;
    EXPECT_EQ(drawn[i].colour, RGB(0, 0, 0)) << i;
    EXPECT_FALSE(drawn[i].opaque) << i;
    EXPECT_EQ(drawn[i].font.lfHeight, 18) << i;
  }
}

TEST_F(BatchWindowTest, StopInTheSearchWindowEndsTheBatchAfterThatName) {
  // Ten names that each open the search window; the user skips four, then
  // stops on the fifth.
  std::vector<fake_game> games;
  for (int i = 0; i < 5; ++i) {
    games.push_back({"Lie " + std::to_string(2 * i), "Lie " + std::to_string(2 * i + 1)});
  }
  on_search = [this](const fake_host::modal_window_call&) {
    const INT n = static_cast<INT>(search_list.size());
    return searches == 5 ? n + 2 : n + 1;  // "Остановить" : "Пропустить"
  };
  run_batch(games);
  EXPECT_EQ(searches, 5);
  EXPECT_EQ(skipped_count, 4);
  EXPECT_EQ(complete_count, 0);
  EXPECT_EQ(plnames_pos, 5);
  EXPECT_EQ(ticks, 5);
  EXPECT_TRUE(fake.set_tag_calls.empty());
  // A stop before the last name still repaints.
  ASSERT_FALSE(paints.empty());
  EXPECT_EQ(paints.back()[0], "5/10 имён рассмотрено");
  EXPECT_EQ(paints.back()[1], "4 имён пропущено");
}

TEST_F(BatchWindowTest, TheStopButtonEndsTheBatchBetweenTicks) {
  std::vector<fake_game> games(5, fake_game("Moe, Per", "Halvorsen, Erik"));
  games.push_back({"Lie, Erik", "Lie, Anna"});
  on_shown = [this](HWND) {
    ASSERT_TRUE(fake.next_tick());
    ASSERT_TRUE(fake.next_tick());
    ++ticks;
    ++ticks;
    ASSERT_EQ(fake.buttons.size(), 1u);
    fake.buttons[0].button->proc();  // the host runs the button's procedure on a click
    EXPECT_TRUE(fake.window_ended());
  };
  run_batch(games);
  EXPECT_EQ(plnames_pos, 2);
  EXPECT_EQ(ticks, 2);
  EXPECT_FALSE(fake.next_tick());  // the timer is gone
  // Only the first two names ("Halvorsen, Erik", "Lie, Anna") were tagged.
  EXPECT_EQ(fake.tag(5, "BlackFIDE"), "105");
  EXPECT_EQ(fake.tag(5, "WhiteFIDE"), "");
  EXPECT_EQ(fake.tag(0, "WhiteFIDE"), "");
}

TEST_F(BatchWindowTest, TicksOrCommandsDuringASearchStartNothing) {
  std::vector<int32_t> seen_positions;
  on_search = [&](const fake_host::modal_window_call&) {
    // The search window's message loop dispatches the batch's timer.
    for (int i = 0; i < 5; ++i) {
      EXPECT_TRUE(fake.next_tick());
      seen_positions.push_back(plnames_pos);
    }
    tag_all_games();  // the command again, from within the running batch
    EXPECT_EQ(fake.modal_windows.size(), static_cast<size_t>(1 + searches));
    return INT(0);  // the first candidate
  };
  run_batch({{"Lie", "Halvorsen"}});
  EXPECT_EQ(searches, 2);
  EXPECT_EQ(seen_positions, (std::vector<int32_t>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
  EXPECT_EQ(plnames_pos, 2);
  EXPECT_EQ(fake.tag(0, "WhiteFIDE"), "104");
  EXPECT_EQ(fake.tag(0, "BlackFIDE"), "101");
}

TEST_F(BatchWindowTest, StopDuringASearchWaitsForTheUsersChoice) {
  // "Прекратить" while the search window is open must not answer that
  // window (they share the host's result cell): the user's choice stands and
  // the batch ends after this name.
  INT search_result = 0;
  on_search = [&](const fake_host::modal_window_call& call) {
    return search_result = fake.run_window(call, [&](HWND wnd) {
      fake.buttons.at(0).button->proc();
      EXPECT_FALSE(fake.window_ended());
      SendMessageW(wnd, WM_KEYDOWN, VK_DOWN, 0);
      SendMessageW(wnd, WM_KEYDOWN, VK_RETURN, 0);
    });
  };
  run_batch({{"Lie", "Moe, Per"}});
  EXPECT_EQ(search_result, 1);
  EXPECT_EQ(fake.tag(0, "WhiteFIDE"), "105");  // row 1: "Lie, Anna"
  EXPECT_EQ(plnames_pos, 1);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(fake.tag(0, "BlackFIDE"), "");
}

TEST_F(BatchWindowTest, NothingToCollectClosesAtTheFirstTick) {
  run_batch({{"Anonymous", "Anonymous 3"}});
  EXPECT_TRUE(plnames.empty());
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(searches, 0);
  EXPECT_EQ(plnames_pos, 0);
  EXPECT_EQ(skipped_count + complete_count, 0);
  EXPECT_TRUE(fake.set_tag_calls.empty());
  EXPECT_EQ(paints,
            (std::vector<std::vector<std::string>>{{"0/0 имён рассмотрено", "0 имён пропущено",
                                                    "Для 0 имён вся информация уже есть"}}));
}

TEST_F(BatchWindowTest, RunsFromThePlayerSubmenu) {
  scratch_dir home;
  winapi_set_host_folder(home.root.string());
  StartBorvinProc(fake_host::resolve);
  HMENU submenu = plugin_submenu();
  ASSERT_EQ(menu_texts(submenu).at(0), "Добавить теги для всех игроков");
  const INT id = static_cast<INT>(GetMenuItemID(submenu, 0));
  TCommandProc command = nullptr;
  for (const auto& c : fake.commands) {
    if (c.id == id) command = c.proc;
  }
  ASSERT_NE(command, nullptr);
  fake.set_games({{"Moe, Per", "Halvorsen, Erik"}});
  command();
  EXPECT_EQ(fake.tag(0, "WhiteFIDE"), "123");
  EXPECT_EQ(fake.tag(0, "BlackFIDE"), "101");
  EXPECT_FALSE(fake.next_tick());

  // A host that fails under the batch leaves nothing escaping the command.
  fake.objects_throw = true;
  command();
  fake.objects_throw = false;
  StopBorvinProc();
}

}  // namespace
