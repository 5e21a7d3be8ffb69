// The settings window: its boxes and the settings they stand for, saving and
// closing, the link to the rating list's download page, the import button,
// what it draws and where it is placed. The fake host runs the window; the
// test acts as the user through messages, button procedures and box clicks.
#include "windows/plnastr.h"

#include <gtest/gtest.h>
#include <winapi_ext.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/hostapi.h"
#include "shell/player_info.h"
#include "support/bound_host.h"
#include "support/fake_host.h"
#include "support/scratch_dir.h"

namespace {

using bytes = std::vector<uint8_t>;

// SetUp runs only windows with this caption; a modal window with any other caption gets -1 at
// once.
const std::u16string CAPTION = u"Настройки";
const char LINK[] = "Перейти на сайт";

// Boxes in the order the window creates them: the rows "Страна:", "Пол:",
// "Титул:", "ELO:" (left box, then the one after "Перезаписывать:"), then the
// name box.
enum created_box {
  // Index into fake.check_boxes and the argument of click_check_box, in creation order.
  COUNTRY,
  OVERWRITE_COUNTRY,
  SEX,
  OVERWRITE_SEX,
  TITLE,
  OVERWRITE_TITLE,
  ELO,
  OVERWRITE_ELO,
  RENAME
};

// One byte per SETTINGS_BOXES member, in that array's order. The saved file holds the same bytes,
// as the tests compare it with read_host_file.
bytes stored(const tagging_settings& s) {
  bytes out;
  for (bool tagging_settings::*field : SETTINGS_BOXES) out.push_back(s.*field);
  return out;
}

// Delivers a message synchronously to the window procedure and returns its result.
LRESULT send(HWND wnd, UINT msg, WPARAM wparam = 0, LPARAM lparam = 0) {
  return SendMessageW(wnd, msg, wparam, lparam);
}

// The bound host supplies the fake. Each run shows the real settings window through it while
// `user` acts inside it.
class SettingsWindowTest : public bound_host_test {
 protected:
  scratch_dir home;
  // Where the saved settings are expected, inside the scratch host folder.
  std::string file = home.path("player_info.dat");
  // The user's actions, called with the window once it exists. The default does nothing.
  std::function<void(HWND)> user = [](HWND) {};
  std::vector<std::string> opened;  // shell requests, "operation file"

  // The screen is 1024x768 with a 728-pixel-high work area, and the cursor starts at its centre.
  // Shell requests are recorded and answered with 33, a success value by ShellExecute's rule of
  // above 32.
  void SetUp() override {
    bound_host_test::SetUp();
    winapi_set_host_folder(home.root.string());
    winapi_set_screen({0, 0, 1024, 768}, {0, 0, 1024, 728});
    SetCursorPos(512, 384);
    winapi_set_shell_handler([this](HWND, const std::string& operation, const std::string& file) {
      opened.push_back(operation + " " + file);
      return INT_PTR(33);
    });
    fake.on_modal_window = [this](const fake_host::modal_window_call& call) -> INT {
      if (call.caption != CAPTION) return -1;
      // run_window executes `user` inside the modal loop; what the window stored becomes
      // last_result.
      last_result = fake.run_window(call, user);
      return last_result;
    };
  }
  // The shell and file-dialog hooks are process-wide, so they are cleared before the base
  // teardown.
  void TearDown() override {
    winapi_set_shell_handler(nullptr);
    winapi_set_file_dialog_handler(nullptr);
    bound_host_test::TearDown();
  }

  INT last_result = fake_host::NO_RESULT;  // what the last window stored

  // Runs the window with `act` as the user; gives what it stored into the
  // result cell.
  INT run(std::function<void(HWND)> act) {
    user = std::move(act);
    last_result = fake_host::NO_RESULT;
    show_settings_window(fake.main_window);
    return last_result;
  }

  // The states of the boxes in creation order (1 ticked, 2 clear).
  std::vector<int> box_states() {
    std::vector<int> states;
    for (const auto& b : fake.check_boxes) states.push_back(b.box->state);
    return states;
  }

  // The button registered with `caption`.
  TButInf* button(const std::string& caption) {
    for (const auto& b : fake.buttons) {
      if (utf8(b.caption) == caption) return b.button;
    }
    ADD_FAILURE() << "no button " << caption;
    return nullptr;
  }
  void press(const std::string& caption) { button(caption)->proc(); }

  // The drawn text item `text` of the window.
  winapi_drawn drawn(HWND wnd, const std::string& text) {
    for (const winapi_drawn& d : winapi_window_drawing(wnd)) {
      if (d.kind == winapi_drawn_kind::text && utf8(d.text) == text) return d;
    }
    ADD_FAILURE() << "not drawn: " << text;
    return {};
  }
};

// Box states follow the settings both ways: defaults, and every SETTINGS_BOXES member inverted.
TEST_F(SettingsWindowTest, BoxesStartFromTheSettings) {
  struct start_case {
    const char* what;
    tagging_settings settings;
    std::vector<int> states;  // in creation order
  };
  tagging_settings flipped;
  // Inverting every member gives the mirror of the default states below, position by position.
  for (bool tagging_settings::*field : SETTINGS_BOXES) flipped.*field = !(flipped.*field);
  // Defaults: "Страна:" and "ELO:" ticked on the left, all else clear.
  const start_case cases[] = {
      {"defaults", tagging_settings{}, {1, 2, 2, 2, 2, 2, 1, 2, 2}},
      {"every setting flipped", flipped, {2, 1, 1, 1, 1, 1, 2, 1, 1}},
  };
  for (const start_case& c : cases) {
    SCOPED_TRACE(c.what);
    fake.check_boxes.clear();
    tplsettings = c.settings;
    const std::vector<int>& expected = c.states;
    // Calling each box's own procedure leaves every state as it was; only click_check_box changes
    // ticks.
    run([&](HWND wnd) {
      EXPECT_EQ(box_states(), expected);
      for (const auto& b : fake.check_boxes) {
        EXPECT_EQ(b.parent, wnd);
        EXPECT_EQ(b.box->flag, 0);
        ASSERT_NE(b.box->proc, nullptr);
        b.box->proc();  // does nothing
      }
      EXPECT_EQ(box_states(), expected);
    });
    // Nine boxes, one per created_box entry.
    ASSERT_EQ(fake.check_boxes.size(), 9u);
  }
}

// The save button and Enter (key 13) both end the window with 1. They copy the ticks into
// tplsettings and write the same bytes to the file.
TEST_F(SettingsWindowTest, SavingWritesWhatTheBoxesShow) {
  struct save_case {
    const char* what;
    std::function<void(HWND)> save;
  };
  const save_case cases[] = {
      {"Сохранить", [this](HWND) { press("Сохранить"); }},
      {"Enter", [](HWND wnd) { EXPECT_EQ(send(wnd, WM_KEYDOWN, 13), 0); }},
  };
  for (const save_case& c : cases) {
    SCOPED_TRACE(c.what);
    tplsettings = tagging_settings{};
    // Country saving starts off, so clicking COUNTRY turns it on rather than off.
    tplsettings.save_country = false;
    std::filesystem::remove(file);
    fake.check_boxes.clear();
    run([&](HWND wnd) {
      fake.click_check_box(COUNTRY);
      fake.click_check_box(SEX);
      fake.click_check_box(OVERWRITE_ELO);
      fake.click_check_box(RENAME);
      // Clicks change only the boxes. The settings stay as they were until the save.
      EXPECT_EQ(tplsettings.save_sex, false);  // nothing changes before the save
      c.save(wnd);
    });
    EXPECT_EQ(last_result, 1);
    // In SETTINGS_BOXES order, not creation order, so the bytes do not line up with created_box.
    const bytes expected = {0, 1, 1, 1, 0, 0, 1, 0, 1};
    EXPECT_EQ(stored(tplsettings), expected);
    // save_fide_id has no box and is still true after saving.
    EXPECT_TRUE(tplsettings.save_fide_id);
    EXPECT_EQ(read_host_file(file), expected);
  }
}

// Closing with the button or with Escape (key 27) gives -1, drops the clicks and writes no file.
TEST_F(SettingsWindowTest, EscapeAndCloseChangeNothing) {
  struct cancel_case {
    const char* what;
    std::function<void(HWND)> cancel;
  };
  const cancel_case cases[] = {
      {"Закрыть", [this](HWND) { press("Закрыть"); }},
      {"Escape", [](HWND wnd) { EXPECT_EQ(send(wnd, WM_KEYDOWN, 27), 0); }},
  };
  for (const cancel_case& c : cases) {
    SCOPED_TRACE(c.what);
    run([&](HWND wnd) {
      fake.click_check_box(TITLE);
      fake.click_check_box(COUNTRY);
      // Any other key is consumed and ends nothing.
      EXPECT_EQ(send(wnd, WM_KEYDOWN, 'A'), 0);
      EXPECT_FALSE(fake.window_ended());
      c.cancel(wnd);
    });
    EXPECT_EQ(last_result, -1);
    EXPECT_EQ(stored(tplsettings), stored(tagging_settings{}));
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

// Button procedures called after their window ended must leave the result cell at NO_RESULT and
// write no file.
TEST_F(SettingsWindowTest, ActionsAfterTheWindowEndedLeaveTheResultCellAlone) {
  run([&](HWND) { press("Закрыть"); });
  // The host still holds the button records; another window is open now.
  fake.result_cell = fake_host::NO_RESULT;
  press("Сохранить");
  press("Закрыть");
  EXPECT_EQ(fake.result_cell, fake_host::NO_RESULT);
  EXPECT_FALSE(std::filesystem::exists(file));
}

// The link is blue and not underlined at first. Moving the mouse over it, right and bottom edges
// included, gives the hand cursor and an underline; moving off restores both.
TEST_F(SettingsWindowTest, TheLinkIsUnderlinedWithAHandCursorWhileTheMouseIsOnIt) {
  const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  run([&](HWND wnd) {
    const winapi_drawn link = drawn(wnd, LINK);
    EXPECT_EQ(link.colour, RGB(0, 0, 255));
    EXPECT_FALSE(link.font.lfUnderline);
    const RECT r = link.box;
    struct move_case {
      const char* what;
      int x, y;
      bool on_link;
    };
    const move_case moves[] = {
        {"top-left corner", r.left, r.top, true},
        {"bottom-right corner (inclusive)", r.right, r.bottom, true},
        {"right of it", r.right + 1, r.top + 2, false},
        {"middle", (r.left + r.right) / 2, (r.top + r.bottom) / 2, true},
        {"below it", r.left, r.bottom + 1, false},
    };
    for (const move_case& m : moves) {
      SCOPED_TRACE(m.what);
      EXPECT_EQ(send(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(m.x, m.y)), 0);
      EXPECT_EQ(winapi_current_cursor(), m.on_link ? hand : arrow);
      EXPECT_EQ(drawn(wnd, LINK).font.lfUnderline != 0, m.on_link);
      // No pending paint after each move: the change was drawn within the same message.
      EXPECT_FALSE(winapi_needs_paint(wnd));  // repainted at once
    }
    // While the host takes the mouse, moves are not the window's.
    fake.mouse_pass = 1;
    send(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 1, r.top + 1));
    EXPECT_EQ(winapi_current_cursor(), arrow);
    EXPECT_FALSE(drawn(wnd, LINK).font.lfUnderline);
    fake.mouse_pass = 0;
    send(wnd, WM_KEYDOWN, 27);
  });
  EXPECT_EQ(last_result, -1);
}

// A press one pixel left of the link opens nothing. A press inside asks the shell to open the page
// once, and the window stays open.
TEST_F(SettingsWindowTest, AClickOnTheLinkOpensTheDownloadPageAndLeavesTheWindowOpen) {
  run([&](HWND wnd) {
    const RECT r = drawn(wnd, LINK).box;
    EXPECT_EQ(send(wnd, WM_LBUTTONDOWN, 0, MAKELPARAM(r.left - 1, r.top)), 0);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(send(wnd, WM_LBUTTONDOWN, 0, MAKELPARAM(r.left + 3, r.top + 3)), 0);
    EXPECT_FALSE(fake.window_ended());
    send(wnd, WM_KEYDOWN, 27);
  });
  EXPECT_EQ(opened, (std::vector<std::string>{"open https://ratings.fide.com/download.phtml"}));
}

TEST_F(SettingsWindowTest, DrawsItsTextsAndButtons) {
  const winapi_gdi_count before = winapi_gdi_live();
  // Fills the two host button templates with distinct bytes. Each record's first picture byte then
  // shows which template it was copied from.
  std::memset(fake.button_templates + BUTTON_TEMPLATE_WIDE, 0x11, sizeof(TButInf));
  std::memset(fake.button_templates + BUTTON_TEMPLATE_105, 0x22, sizeof(TButInf));
  run([&](HWND wnd) {
    const int left = fake.appearance.left + 10;
    const winapi_drawn heading = drawn(wnd, "Сохранять следующую информацию об игроках:");
    EXPECT_EQ(heading.box.left, left);
    EXPECT_EQ(heading.box.top, fake.appearance.top + 5);
    EXPECT_EQ(heading.colour, RGB(0, 0, 0));
    EXPECT_FALSE(heading.opaque);
    // The row labels end 5 pixels before the first box column.
    for (const char* label : {"Страна:", "Пол:", "Титул:", "ELO:"}) {
      // All four row labels are right-aligned to the first box column.
      EXPECT_EQ(drawn(wnd, label).box.right, fake.check_boxes[COUNTRY].x - 5) << label;
    }
    int overwrite = 0;
    for (const winapi_drawn& d : winapi_window_drawing(wnd)) {
      if (utf8(d.text) == "Перезаписывать:") {
        ++overwrite;
        EXPECT_EQ(d.box.right + 5, fake.check_boxes[OVERWRITE_COUNTRY].x);
      }
    }
    // One "Перезаписывать:" label per row, each ending 5 pixels before the second box column.
    EXPECT_EQ(overwrite, 4);
    const winapi_drawn rename = drawn(wnd, "Поменять имя, если в FIDE оно другое");
    EXPECT_EQ(rename.box.right + 5, fake.check_boxes[RENAME].x);
    const winapi_drawn first = drawn(wnd, "Сначала список игроков нужно скачать с сайта");
    const winapi_drawn second = drawn(wnd, "ratings.fide.com и распаковать.");
    const winapi_drawn link = drawn(wnd, LINK);
    EXPECT_EQ(second.box.top, first.box.bottom + 1);
    EXPECT_EQ(link.box.top, second.box.bottom + 1);

    // The separator, in the host's colour, 42 pixels above the first note.
    std::vector<winapi_drawn> lines;
    for (const winapi_drawn& d : winapi_window_drawing(wnd)) {
      if (d.kind == winapi_drawn_kind::line) lines.push_back(d);
    }
    ASSERT_EQ(lines.size(), 1u);
    RECT window = {};
    GetWindowRect(wnd, &window);
    EXPECT_EQ(lines[0].box.left, left);
    EXPECT_EQ(lines[0].box.top, first.box.top - 52);
    // The separator runs from the left margin to 10 pixels inside the host's right border.
    EXPECT_EQ(lines[0].box.right, window.right - window.left - fake.appearance.right - 10);
    EXPECT_EQ(lines[0].colour, fake.appearance.separator);

    // Buttons: records from the host's templates, captions, windows of class
    // "knop" with their window texts, the import button under the separator,
    // "Закрыть" and "Сохранить" below the link from the right.
    ASSERT_EQ(fake.buttons.size(), 3u);
    struct button_case {
      const char* caption;
      const char* window_text;
      BYTE template_byte;
      int x, y, width;
    };
    const int width = window.right - window.left;
    const int bottom_y = link.box.bottom + 5;
    // Закрыть sits 118 from the right border, its 105 width plus a 13-pixel gap. Сохранить sits
    // another 118 further left, at 236.
    const button_case buttons[] = {
        {"Новый список FIDE", "Update FIDE", 0x11, left, lines[0].box.top + 17, 148},
        {"Закрыть", "Закрыть", 0x22, width - fake.appearance.right - 118, bottom_y, 105},
        {"Сохранить", "Сохранить", 0x22, width - fake.appearance.right - 236, bottom_y, 105},
    };
    for (const button_case& b : buttons) {
      SCOPED_TRACE(b.caption);
      TButInf* record = button(b.caption);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(reinterpret_cast<const BYTE*>(&record->pictures)[0], b.template_byte);
      WCHAR text[64] = {};
      GetWindowTextW(record->handle, text, 64);
      EXPECT_EQ(utf8(text), b.window_text);
      EXPECT_EQ(GetParent(record->handle), wnd);
      RECT r = {};
      GetWindowRect(record->handle, &r);
      EXPECT_EQ(r.left - window.left, b.x);
      EXPECT_EQ(r.top - window.top, b.y);
      EXPECT_EQ(r.right - r.left, b.width);
      EXPECT_EQ(r.bottom - r.top, 28);
      RECT region = {};
      SIZE corner = {};
      ASSERT_TRUE(winapi_window_region(record->handle, &region, &corner));
      // The rounded region is 2 pixels wider than the button, with corners of 28, the button's
      // height.
      EXPECT_EQ(region.right, b.width + 2);
      EXPECT_EQ(corner.cx, 28);
    }
    // The window height ends 42 pixels plus the host's bottom border below the bottom buttons'
    // top.
    EXPECT_EQ(window.bottom - window.top, bottom_y + fake.appearance.bottom + 42);
    send(wnd, WM_KEYDOWN, 27);
  });
  ASSERT_EQ(fake.modal_windows.size(), 1u);
  const fake_host::modal_window_call& call = fake.modal_windows[0];
  EXPECT_EQ(call.caption, CAPTION);
  EXPECT_EQ(call.width, 400);
  EXPECT_EQ(call.height, 300);
  EXPECT_EQ(call.parent, fake.main_window);
  // Layout and paints gave back every font, pen and device context.
  winapi_gdi_count after = winapi_gdi_live();
  // Layout and painting freed every GDI object they created.
  EXPECT_EQ(after, before);
}

// The window is centred on the cursor but kept inside the work area. The cursor at (5,5) gives
// (0,0). The cursor at (1020,765) gives (1024-w, 728-h), using the work-area bottom 728 rather
// than the screen's 768.
TEST_F(SettingsWindowTest, IsPlacedAtTheCursorInsideTheWorkArea) {
  RECT size = {};
  run([&](HWND wnd) {
    GetWindowRect(wnd, &size);
    send(wnd, WM_KEYDOWN, 27);
  });
  const int w = size.right - size.left;
  const int h = size.bottom - size.top;
  // Measures the real size first, so the expected positions below can be computed from it.
  ASSERT_GT(w, 100);

  struct place_case {
    const char* what;
    POINT cursor;
    POINT expected;
  };
  const place_case cases[] = {
      {"centred on the cursor", {512, 384}, {512 - w / 2, 384 - h / 2}},
      {"near the top-left corner", {5, 5}, {0, 0}},
      {"near the bottom-right corner", {1020, 765}, {1024 - w, 728 - h}},
  };
  for (const place_case& c : cases) {
    SCOPED_TRACE(c.what);
    SetCursorPos(c.cursor.x, c.cursor.y);
    RECT placed = {};
    run([&](HWND wnd) {
      GetWindowRect(wnd, &placed);
      send(wnd, WM_KEYDOWN, 27);
    });
    EXPECT_EQ(placed.left, c.expected.x);
    EXPECT_EQ(placed.top, c.expected.y);
    EXPECT_EQ(placed.right - placed.left, w);
  }
}

// Builds a one-player list in fixed columns. put() takes 1-based columns, so "NOR" occupies
// columns 77-79. The file dialog is made to return that file.
TEST_F(SettingsWindowTest, TheImportButtonReadsAListAndLeavesTheWindowOpen) {
  std::filesystem::create_directories(home.root / "plugins");
  const std::string list = home.path("players_list_foa.txt");
  std::string line(162, ' ');
  auto put = [&](size_t column, const std::string& text) {
    line.replace(column - 1, text.size(), text);
  };
  put(1, "1503014");
  put(16, "Carlsen, Magnus");
  put(77, "NOR");
  put(81, "M");
  put(85, "GM");
  put(114, "2830");
  const std::string text = "ID Number      Name\n" + line + "\n";
  write_host_file(list, bytes(text.begin(), text.end()));
  winapi_set_file_dialog_handler([&](bool save, OPENFILENAMEW* ofn) {
    EXPECT_FALSE(save);
    return winapi_fill_file_name(ofn, winapi_utf8_to_utf16(winapi_to_windows_path(list)));
  });
  run([&](HWND wnd) {
    press("Новый список FIDE");
    // Importing does not end the window; Escape then closes it.
    EXPECT_FALSE(fake.window_ended());
    send(wnd, WM_KEYDOWN, 27);
  });
  ASSERT_EQ(fideitems.size(), 1u);
  EXPECT_EQ(fideitems[0].fide_id, 1503014);
  // The import loads the player into fideitems and writes players.dat under plugins.
  EXPECT_TRUE(std::filesystem::exists(home.root / "plugins" / "players.dat"));
}

// The command registered with kind 7 opens the settings window over the host's main window. Saving
// at once there writes the default settings to the file.
TEST_F(SettingsWindowTest, TheSettingsCommandOpensTheWindowOverTheHost) {
  StartBorvinProc(fake_host::resolve);
  TCommandProc settings = nullptr;
  for (const auto& c : fake.commands) {
    if (c.kind == 7) settings = c.proc;
  }
  ASSERT_NE(settings, nullptr);
  user = [&](HWND) { press("Сохранить"); };
  settings();
  StopBorvinProc();
  ASSERT_EQ(fake.modal_windows.size(), 1u);
  EXPECT_EQ(fake.modal_windows[0].caption, CAPTION);
  EXPECT_EQ(fake.modal_windows[0].parent, fake.main_window);
  EXPECT_EQ(last_result, 1);
  EXPECT_EQ(read_host_file(file), stored(tagging_settings{}));
}

}  // namespace
