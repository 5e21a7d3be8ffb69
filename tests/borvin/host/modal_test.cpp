// The plug-in's modal windows in the host (services 37, 38, 39), driven by UI
// scripts, with the test window of pick_window.h; and the guard that keeps
// anything thrown inside a service from reaching the plug-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "cli/script.h"
#include "host/buttons.h"
#include "host/mainwin.h"
#include "host/modal.h"
#include "host/services.h"
#include "support/pick_window.h"
#include "winapi_ext.h"

namespace {

// SetUp sets this to 1000, a value pick_show is not expected to return, so a command that never
// ran is noticed.
INT last_result = 0;
std::vector<wstr> rows = {U16("Alpha"), U16("Beta"), U16("Gamma"), U16("Пропустить")};

// The fake plug-in's command: picks a row and reports it in a message.
void WINAPI pick_command() {
  last_result = pick_show(main_window(), U16("Выбор игрока"), rows);
  auto line = reinterpret_cast<TMessageLine>(host_resolver(SVC_MESSAGE_LINE));
  void* lines = host_object_address(OBJ_MESSAGE_LINES);
  line(lines, nullptr);
  line(lines, utf8_to_utf16("row " + std::to_string(last_result)).c_str());
  reinterpret_cast<TMessageWindow>(host_resolver(SVC_MESSAGE_WINDOW))(nullptr, U16("Picked"), -1,
                                                                      0);
}

// SetUp registers pick_command as "Pick" in a "Players" popup inserted at HOST_COMMAND_57.
// TearDown checks that no plug-in window is left and that the GDI count matches the snapshot.
class Modal : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string message;
    ASSERT_TRUE(create_main_window(message)) << message;
    pick_bind(host_resolver);
    // Reset for every test; only the nested-window test sets a row that opens an inner window.
    pick_nested_row = -1;
    last_result = 1000;
    HMENU sub = CreatePopupMenu();
    WORD record[4] = {};
    INT id = reinterpret_cast<TRegisterCommand>(host_resolver(SVC_COMMAND))(record, pick_command);
    AppendMenuW(sub, MF_STRING, static_cast<UINT_PTR>(id), U16("Pick"));
    InsertMenuW(host_menu(), HOST_COMMAND_57, MF_BYCOMMAND | MF_POPUP,
                reinterpret_cast<UINT_PTR>(sub), U16("Players"));
    // The snapshot is taken after the menus are built, so only objects made during the test body
    // count as leaks.
    gdi_before_ = winapi_gdi_live();
  }
  void TearDown() override {
    EXPECT_EQ(nullptr, top_plugin_window());
    EXPECT_EQ(gdi_before_, winapi_gdi_live()) << "GDI objects or device contexts leaked";
    destroy_main_window();
    reset_host_services();
  }
  // The script is named "test", which is why errors read "test:N: ...".
  bool run(const std::string& script) {
    out_.str("");
    return run_script(script, "test", ".", out_, error_);
  }
  std::ostringstream out_;
  std::string error_;
  winapi_gdi_count gdi_before_;
};

// Trace: down moves 0 to 1; up twice goes 1, 0, then wraps to 3; down twice goes 3, 0 (wrapping),
// then 1; Enter chooses 1. In the print, "*" marks the selected row.
TEST_F(Modal, KeysMoveTheHighlightAndEnterChoosesInsideTheModalLoop) {
  ASSERT_TRUE(
      run("choose Pick\n"
          "expect window Выбор игрока\n"
          "expect row 0 Alpha\n"
          "expect row 3 Пропустить\n"
          "expect selected 0\n"
          "key down\n"
          "expect selected 1\n"
          "key up\n"
          "key up\n"
          "expect selected 3\n"  // wraps to the last row
          "key down\n"
          "key down\n"
          "print window\n"
          "key enter\n"
          "expect no window\n"
          "expect message row 1\n"))
      << error_;
  EXPECT_EQ(1, last_result);
  EXPECT_EQ(
      "window: Выбор игрока\n"
      "  0\tAlpha | page\n"
      "* 1\tBeta | page\n"
      "  2\tGamma | page\n"
      "  3\tПропустить\n",
      out_.str());
  EXPECT_EQ(1, *static_cast<int32_t*>(host_object_address(OBJ_RESULT_CELL)));
}

// With row n starting at y = 28 + 25n, y 80 falls in row 2, y 60 in row 1 and y 110 in row 3. x
// 100 lies inside the link column 88..132.
TEST_F(Modal, TheMouseChoosesOnlyByPressAndReleaseOnOneRowAndOpensLinks) {
  // Rows start at the top inset 28 with a pitch of 25 (text height 16); the
  // window is 2 * (8 + 10) + 60 + 44 = 140 wide, so the link column is 88..132.
  ASSERT_TRUE(
      run("choose Pick\n"
          "release 40 40\n"  // the release of the click that opened it: nothing
          "press 40 80\n"    // row 2 highlighted
          "expect selected 2\n"
          "release 40 60\n"  // over row 1: nothing chosen
          "expect window Выбор игрока\n"
          "move 100 60\n"
          "release 100 60\n"  // the link of row 1
          "expect shell https://example.org/page?row=1\n"
          "expect selected 2\n"
          "press 40 110\n"
          "release 40 110\n"
          "expect message row 3\n"))
      << error_;
  EXPECT_EQ(3, last_result);
}

// Choosing row 2 opens the inner window. Escape there gives the inner call -1, while the outer
// call still returns 2.
TEST_F(Modal, NestedWindowsEachGetTheirOwnResult) {
  pick_nested_row = 2;
  pick_inner_result = 1000;
  ASSERT_TRUE(
      run("choose Pick\n"
          "key down\n"
          "key down\n"
          "key enter\n"  // opens the inner window
          "expect window Inner\n"
          "key escape\n"  // ends the inner window only
          "expect message row 2\n"))
      << error_;
  EXPECT_EQ(-1, pick_inner_result);
  EXPECT_EQ(2, last_result);
}

// Choosing the menu item directly, with no script feeding input, leaves the window unanswered. The
// result is -1 with a warning on stderr.
TEST_F(Modal, AWindowWithoutInputEndsAsCancelled) {
  // No script: GetMessageW reports that nothing will come.
  testing::internal::CaptureStderr();
  std::string message;
  ASSERT_TRUE(choose_menu_item(player_submenu(), 0, message)) << message;
  EXPECT_NE(std::string::npos,
            testing::internal::GetCapturedStderr().find(
                "window \"Выбор игрока\" got no answer; it counts as cancelled"));
  EXPECT_EQ(-1, last_result);

  // A script that ends while the window is open fails at the line that opened it.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(run("# comment\nchoose Pick\nkey down\n"));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ("test:2: the script ended while the plug-in's window \"Выбор игрока\" was open",
            error_);
}

// Each script must fail with exactly this error text; the line number is the line that caused the
// error.
TEST_F(Modal, ScriptErrorsAboutWindows) {
  struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"key down\n", "test:1: key: no plug-in window is open"},
      {"expect row 0 x\n", "test:1: expect row: no plug-in window is open"},
      {"choose Pick\nexpect row 7 x\n", "test:2: the window has no row 7 (it has 4)"},
      {"choose Pick\nexpect row 1 Alpha\n", "test:2: row 1 is \"Beta\", not \"Alpha\""},
      {"choose Pick\nexpect selected 2\n", "test:2: row 0 is selected, not row 2"},
      {"choose Pick\nkey left\n",
       "test:2: key: \"up\", \"down\", \"enter\" or \"escape\" must follow"},
      {"choose Pick\npress 1\n", "test:2: press: two window coordinates X Y must follow"},
      {"choose Pick\nrclick\n", "test:2: rclick: the plug-in's window \"Выбор игрока\" is open"},
      {"choose Pick\nkey enter\nexpect shell x\n",
       "test:3: expected the shell to open \"x\", nothing was opened"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(run(c.script)) << c.script;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.error, error_) << c.script;
  }
}

// A window procedure that throws, as a faulty plug-in's might.
LRESULT CALLBACK throwing_proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Thrown while the window is being shown, so the failure happens inside the modal service's own
  // call.
  if (msg == WM_SHOWWINDOW) throw std::runtime_error("layout failed");
  return DefWindowProcW(wnd, msg, wparam, lparam);
}

// A stream that fails, and throws, on every write.
struct failing_buffer : std::streambuf {
  // Returning eof makes every write fail; with badbit in the exceptions mask, that failure throws
  // from the stream.
  int overflow(int) override { return traits_type::eof(); }
};

TEST_F(Modal, NothingThrownInAServiceReachesThePlugin) {
  testing::internal::CaptureStderr();
  auto modal = reinterpret_cast<TModalWindow>(host_resolver(SVC_MODAL_WINDOW));
  INT result = 0;
  EXPECT_NO_THROW(result =
                      modal(U16("Faulty"), 0, 0, 10, 10, main_window(), throwing_proc, nullptr));
  // A throw inside the window procedure counts as cancelled: the service returns -1 and also
  // writes -1 to the result cell.
  EXPECT_EQ(-1, result);
  EXPECT_EQ(nullptr, top_plugin_window());  // the window was taken down
  EXPECT_EQ(-1, *static_cast<int32_t*>(host_object_address(OBJ_RESULT_CELL)));

  failing_buffer buffer;
  std::ostream failing(&buffer);
  failing.exceptions(std::ios::badbit);
  set_message_output(&failing);
  auto message = reinterpret_cast<TMessageWindow>(host_resolver(SVC_MESSAGE_WINDOW));
  EXPECT_NO_THROW(result = message(nullptr, U16("Title"), -1, 0));
  // The message service still returns 1 when its output stream throws; the failure is reported
  // only on stderr.
  EXPECT_EQ(1, result);
  set_message_output(nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos,
            err.find("borvin-host: running the plug-in's window failed: layout failed"));
  EXPECT_NE(std::string::npos, err.find("borvin-host: showing a message failed:"));
}

TEST_F(Modal, HostPaintingDrawsTheCaptionBandAboveTheRows) {
  // Service 39 on a plain window: the caption in the band above the rows,
  // so it is no row.
  WNDCLASSW wc{};
  // DefWindowProcW keeps the window plain, so everything drawn comes from the host paint service.
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = U16("modal_test_plain");
  RegisterClassW(&wc);
  HWND wnd = CreateWindowExW(0, U16("modal_test_plain"), U16("Band"), WS_POPUP, 0, 0, 120, 60,
                             nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, wnd);
  HDC dc = GetDC(wnd);
  reinterpret_cast<THostPaint>(host_resolver(SVC_HOST_PAINT))(wnd, dc);
  ReleaseDC(wnd, dc);
  std::vector<winapi_drawn> drawn = winapi_window_drawing(wnd);
  auto caption = std::find_if(drawn.begin(), drawn.end(), [](const winapi_drawn& d) {
    return d.kind == winapi_drawn_kind::text;
  });
  ASSERT_NE(drawn.end(), caption);
  EXPECT_EQ(U16("Band"), caption->text);
  // The caption sits above 28, the top inset where rows begin, so read_window finds no row for it.
  EXPECT_LT(caption->box.bottom, 28);  // inside the top inset
  // 700 is the bold weight (FW_BOLD) in LOGFONT.
  EXPECT_EQ(700, caption->font.lfWeight);
  EXPECT_TRUE(read_window(wnd).rows.empty());
  DestroyWindow(wnd);
}

}  // namespace

namespace {

int clicks = 0;
void WINAPI count_click() {
  ++clicks;
}

// Posted messages and the button's deferred painting only take effect once the queue is drained.
void dispatch_all() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

}  // namespace

TEST_F(Modal, HostButtonsAreDrawnWithTheirCaptionAndClickedByPressAndRelease) {
  auto* templates = static_cast<BYTE*>(host_object_address(OBJ_BUTTON_TEMPLATES));
  TButInf button{};
  // The button starts as a copy of the host's template at BUTTON_TEMPLATE_105; only its procedure
  // and handle are replaced.
  std::memcpy(&button, templates + BUTTON_TEMPLATE_105, sizeof button);
  EXPECT_NE(nullptr, button.pictures[0]) << "the template carries the host's pictures";
  button.proc = count_click;
  HWND parent = CreateWindowExW(0, U16("TBorvinMainForm"), U16("p"), WS_POPUP | WS_VISIBLE, 0, 0,
                                300, 100, nullptr, nullptr, nullptr, nullptr);
  // The window text is not what the button shows: the bound caption is.
  button.handle = CreateWindowExW(0, U16("knop"), U16("Stop"), WS_CHILD | WS_VISIBLE, 10, 10, 105,
                                  28, parent, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, button.handle);
  // The region spans the 105 by 28 button plus one pixel on each side. After SetWindowRgn, the
  // system owns the region, so it is not deleted here.
  SetWindowRgn(button.handle, CreateRoundRectRgn(-1, -1, 107, 30, 28, 28), TRUE);
  // Registering binds the caption that is drawn and searched for, not the window text "Stop".
  reinterpret_cast<TRegisterButton>(host_resolver(SVC_BUTTON))(&button, U16("Прекратить"));
  dispatch_all();
  std::vector<winapi_drawn> drawing = winapi_window_drawing(button.handle);
  ASSERT_FALSE(drawing.empty());
  EXPECT_EQ(U16("Прекратить"), drawing.back().text);
  EXPECT_EQ(button.handle, find_button(parent, U16("Прекратить")));
  EXPECT_EQ(std::vector<wstr>{U16("Прекратить")}, read_window(parent).buttons);

  clicks = 0;
  click_button(button.handle);
  dispatch_all();
  EXPECT_EQ(1, clicks);
  // Released outside the button: no click.
  PostMessageW(button.handle, WM_LBUTTONDOWN, 1, MAKELPARAM(5, 5));
  PostMessageW(button.handle, WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
  // Released without a press on it: no click either.
  PostMessageW(button.handle, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  dispatch_all();
  EXPECT_EQ(1, clicks);
  DestroyWindow(parent);  // the button and its region go with it
}

// A window with three host check boxes: two on the row "Страна:", one on the
// row "Имя"; Escape ends it.
TCheckInf boxes[3];
int box_calls = 0;
void WINAPI count_box() {
  ++box_calls;
}

// The host paint runs first, then the labels at y 40 and y 70, the same heights as the boxes. Text
// on one height is read back as one row, e.g. "Страна: | Перезаписывать:".
void WINAPI boxes_paint(HWND wnd, HDC dc) {
  reinterpret_cast<THostPaint>(host_resolver(SVC_HOST_PAINT))(wnd, dc);
  TextOutW(dc, 10, 40, U16("Страна:"), 7);
  TextOutW(dc, 120, 40, U16("Перезаписывать:"), 15);
  TextOutW(dc, 10, 70, U16("Имя"), 3);
}

// The boxes are created when the window is shown. Escape writes -1 to the result cell, and every
// message also goes through the host's default handling.
LRESULT CALLBACK boxes_proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto box = reinterpret_cast<TCreateCheckBox>(host_resolver(SVC_CHECK_BOX));
  if (msg == WM_SHOWWINDOW) {
    box(&boxes[0], 90, 40, wnd);
    box(&boxes[1], 250, 40, wnd);
    box(&boxes[2], 90, 70, wnd);
  }
  if (msg == WM_KEYDOWN && wparam == VK_ESCAPE)
    *static_cast<int32_t*>(host_object_address(OBJ_RESULT_CELL)) = -1;
  return reinterpret_cast<TDefaultHandling>(host_resolver(SVC_DEFAULT_HANDLING))(wnd, msg, wparam,
                                                                                 lparam);
}

// The boxes are reset on each run of the command. The second value is the state read back: 1
// prints as "[x]" and 2 as "[ ]". The third box has no procedure.
void WINAPI boxes_command() {
  boxes[0] = {0, 1, count_box, 0};
  boxes[1] = {0, 2, count_box, 0};
  boxes[2] = {0, 2, nullptr, 0};
  reinterpret_cast<TModalWindow>(host_resolver(SVC_MODAL_WINDOW))(
      U16("Флажки"), 0, 0, 400, 120, main_window(), boxes_proc, boxes_paint);
}

// Two boxes on one label are told apart as "left" and "right" in creation order, and "click box 2"
// picks a box by index.
TEST_F(Modal, CheckBoxesToggleOnAClickCallTheirProcedureAndAreDrawnBesideTheirLabels) {
  HMENU sub = player_submenu();
  WORD record[4] = {};
  INT id = reinterpret_cast<TRegisterCommand>(host_resolver(SVC_COMMAND))(record, boxes_command);
  AppendMenuW(sub, MF_STRING, static_cast<UINT_PTR>(id), U16("Boxes"));
  box_calls = 0;
  ASSERT_TRUE(
      run("choose Boxes\n"
          "print window\n"
          "click box Страна: left\n"
          "expect box Страна: left clear\n"
          "click box Страна: right\n"
          "click box Имя\n"
          "click box 2\n"  // by index: back to clear
          "print window\n"
          "key escape\n"))
      << error_;
  EXPECT_EQ(
      "window: Флажки\n  0\tСтрана: | Перезаписывать:\n  1\tИмя\n"
      "box: [x] Страна: left\nbox: [ ] Страна: right\nbox: [ ] Имя\n"
      "window: Флажки\n  0\tСтрана: | Перезаписывать:\n  1\tИмя\n"
      "box: [ ] Страна: left\nbox: [x] Страна: right\nbox: [ ] Имя\n",
      out_.str());
  // Box 0 was clicked once (1 to 2), box 1 once (2 to 1), and box 2 twice, back to 2. Only the
  // first two boxes call count_box, which gives 2 calls.
  EXPECT_EQ(2, boxes[0].state);
  EXPECT_EQ(1, boxes[1].state);
  EXPECT_EQ(2, boxes[2].state);
  EXPECT_EQ(2, box_calls) << "each click calls the box's procedure (none for the third)";

  // An unknown label fails, and so does expecting "clear" on a box that starts ticked.
  EXPECT_FALSE(run("choose Boxes\nclick box Пол: left\n"));
  EXPECT_NE(std::string::npos, error_.find("no check box \"Пол: left\"")) << error_;
  EXPECT_FALSE(run("choose Boxes\nexpect box Страна: left clear\nkey escape\n"));
  EXPECT_NE(std::string::npos, error_.find("\"Страна: left\" is ticked")) << error_;
}
