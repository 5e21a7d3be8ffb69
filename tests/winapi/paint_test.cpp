// Painting and GDI: objects and their counts, text metrics, the drawing
// record, WM_PAINT, showing and placing windows, the work area, cursors and
// ShellExecuteA.
#include <shellapi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "winapi_ext.h"

namespace {

std::vector<UINT> seen;           // messages the test window got, in order
std::vector<WPARAM> show_params;  // wParam of each WM_SHOWWINDOW
bool paint_validates = true;      // whether WM_PAINT goes to DefWindowProcW

LRESULT CALLBACK test_proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_PAINT || msg == WM_SHOWWINDOW || msg == WM_SIZE || msg == WM_MOVE)
    seen.push_back(msg);
  if (msg == WM_SHOWWINDOW) show_params.push_back(wparam);
  if (msg == WM_PAINT && !paint_validates) return 0;
  return DefWindowProcW(wnd, msg, wparam, lparam);
}

LOGFONTA font(LONG height, LONG weight = FW_NORMAL, BYTE underline = 0) {
  LOGFONTA f{};
  f.lfHeight = height;
  f.lfWeight = weight;
  f.lfUnderline = underline;
  f.lfCharSet = RUSSIAN_CHARSET;
  std::strcpy(f.lfFaceName, "Tahoma");
  return f;
}

class Paint : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = test_proc;
    wc.lpszClassName = u"paint_test";
    RegisterClassW(&wc);
    seen.clear();
    show_params.clear();
    paint_validates = true;
    before_ = winapi_gdi_live();
    wnd_ = CreateWindowExW(0, u"paint_test", u"P", WS_POPUP, 100, 50, 200, 120, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_NE(nullptr, wnd_);
    seen.clear();  // only what follows creation
  }
  void TearDown() override {
    DestroyWindow(wnd_);
    EXPECT_EQ(before_, winapi_gdi_live()) << "a test leaked GDI objects or device contexts";
  }
  // Drains the queue as a message loop would, stopping at the first WM_QUIT
  // (which an empty queue reports).
  void pump() {
    MSG m;
    for (int i = 0; i < 100 && GetMessageW(&m, nullptr, 0, 0); ++i) DispatchMessageW(&m);
  }
  std::vector<winapi_drawn> drawing() { return winapi_window_drawing(wnd_); }

  HWND wnd_ = nullptr;
  winapi_gdi_count before_;
};

TEST_F(Paint, SelectObjectReturnsThePreviousAndSelectedObjectsCannotBeDeleted) {
  LOGFONTA lf = font(-13);
  HDC dc = GetDC(wnd_);
  HFONT f = CreateFontIndirectA(&lf);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(183, 189, 197));
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  winapi_gdi_count live = winapi_gdi_live();
  EXPECT_EQ(before_.fonts + 1, live.fonts);
  EXPECT_EQ(before_.pens + 1, live.pens);
  EXPECT_EQ(before_.brushes + 1, live.brushes);
  EXPECT_EQ(before_.dcs + 1, live.dcs);

  HGDIOBJ old_font = SelectObject(dc, f);
  EXPECT_EQ(GetStockObject(SYSTEM_FONT), old_font);  // the default font
  HGDIOBJ old_pen = SelectObject(dc, pen);
  EXPECT_EQ(GetStockObject(BLACK_PEN), old_pen);
  EXPECT_EQ(f, SelectObject(dc, f));  // selecting again gives the same back

  EXPECT_FALSE(DeleteObject(f));  // still selected: refused, stays alive
  EXPECT_EQ(live.fonts, winapi_gdi_live().fonts);
  SelectObject(dc, old_font);
  SelectObject(dc, old_pen);
  EXPECT_TRUE(DeleteObject(f));
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));                        // FillRect never selects a brush
  EXPECT_FALSE(DeleteObject(f));                           // already gone
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));  // harmless for stock objects
  EXPECT_EQ(nullptr, SelectObject(dc, f));
  EXPECT_EQ(1, ReleaseDC(wnd_, dc));
  EXPECT_EQ(0, ReleaseDC(wnd_, dc));
}

TEST_F(Paint, TextExtentFollowsTheFontHeightAndTheCharacters) {
  struct {
    LONG height;
    LONG weight;
    const WCHAR* text;
    LONG cx, cy;
  } cases[] = {
      {-13, FW_NORMAL, u"", 0, 16},            // 13 + a fifth of internal leading
      {-13, FW_NORMAL, u"ab", 12, 16},         // two average characters of 6
      {-13, FW_NORMAL, u"il", 6, 16},          // narrow: half
      {-13, FW_NORMAL, u"Mж", 18, 16},         // wide: one and a half
      {-13, FW_BOLD, u"ab", 14, 16},           // bold adds a pixel each
      {20, FW_NORMAL, u"Пропустить", 80, 20},  // positive: the cell height
      {0, FW_NORMAL, u"x", 6, 16},             // 0: the default height
  };
  HDC dc = GetDC(wnd_);
  for (const auto& c : cases) {
    LOGFONTA lf = font(c.height, c.weight);
    HFONT f = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(dc, f);
    SIZE size{};
    std::u16string text(c.text);
    EXPECT_TRUE(GetTextExtentPoint32W(dc, c.text, static_cast<int>(text.size()), &size));
    EXPECT_EQ(c.cx, size.cx) << c.height << " " << winapi_utf16_to_utf8(text);
    EXPECT_EQ(c.cy, size.cy) << c.height << " " << winapi_utf16_to_utf8(text);
    SelectObject(dc, old);
    DeleteObject(f);
  }
  SIZE size;
  EXPECT_FALSE(GetTextExtentPoint32W(dc, u"x", -1, &size));
  // Measured again where it lies, a text changed in place or in another
  // font is measured anew.
  std::u16string buffer = u"ii";
  LOGFONTA lf = font(-13, FW_NORMAL);
  HFONT normal = CreateFontIndirectA(&lf);
  lf.lfWeight = FW_BOLD;
  HFONT bold = CreateFontIndirectA(&lf);
  HGDIOBJ old = SelectObject(dc, normal);
  SIZE narrow{}, wide{}, wide_bold{};
  GetTextExtentPoint32W(dc, buffer.data(), 2, &narrow);
  buffer = u"MM";
  GetTextExtentPoint32W(dc, buffer.data(), 2, &wide);
  SelectObject(dc, bold);
  GetTextExtentPoint32W(dc, buffer.data(), 2, &wide_bold);
  EXPECT_EQ(6, narrow.cx);
  EXPECT_EQ(18, wide.cx);
  EXPECT_EQ(20, wide_bold.cx);
  SelectObject(dc, old);
  DeleteObject(normal);
  DeleteObject(bold);
  ReleaseDC(wnd_, dc);
}

TEST_F(Paint, TheRecordHoldsTextsFillsAndLinesInWindowCoordinates) {
  LOGFONTA lf = font(-13, FW_NORMAL, 1);
  HDC dc = GetDC(wnd_);
  HFONT f = CreateFontIndirectA(&lf);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(183, 189, 197));
  HBRUSH brush = CreateSolidBrush(RGB(0x31, 0x6A, 0xC5));
  HGDIOBJ old_font = SelectObject(dc, f);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  SetBkMode(dc, TRANSPARENT);
  RECT row = {8, 20, 150, 44};
  EXPECT_NE(0, FillRect(dc, &row, brush));
  EXPECT_EQ(RGB(0, 0, 0), SetTextColor(dc, RGB(255, 255, 255)));
  EXPECT_TRUE(TextOutW(dc, 30, 24, u"Пропустить!", 10));  // only the count is drawn
  POINT old_pos;
  EXPECT_TRUE(MoveToEx(dc, 8, 44, &old_pos));
  EXPECT_EQ(0, old_pos.x);
  EXPECT_TRUE(LineTo(dc, 150, 44));  // along the row's bottom edge, which is not filled
  RECT empty = {5, 5, 5, 30};
  EXPECT_NE(0, FillRect(dc, &empty, brush));  // fills nothing

  std::vector<winapi_drawn> d = drawing();
  ASSERT_EQ(3u, d.size());
  EXPECT_EQ(winapi_drawn_kind::fill, d[0].kind);
  EXPECT_EQ(RGB(0x31, 0x6A, 0xC5), d[0].colour);
  EXPECT_EQ(20, d[0].box.top);
  EXPECT_EQ(44, d[0].box.bottom);
  EXPECT_EQ(winapi_drawn_kind::text, d[1].kind);
  EXPECT_EQ(u"Пропустить", d[1].text);
  EXPECT_EQ(30, d[1].box.left);
  EXPECT_EQ(24, d[1].box.top);
  EXPECT_EQ(30 + 60, d[1].box.right);
  EXPECT_EQ(24 + 16, d[1].box.bottom);
  EXPECT_EQ(RGB(255, 255, 255), d[1].colour);
  EXPECT_EQ(1, d[1].font.lfUnderline);
  EXPECT_FALSE(d[1].opaque);
  EXPECT_EQ(winapi_drawn_kind::line, d[2].kind);
  EXPECT_EQ(8, d[2].box.left);
  EXPECT_EQ(150, d[2].box.right);
  EXPECT_EQ(RGB(183, 189, 197), d[2].colour);

  // Painting the row over drops what lay wholly inside it; the line below
  // stays, and drawing it again does not double it.
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  FillRect(dc, &row, white);
  d = drawing();
  ASSERT_EQ(2u, d.size());
  EXPECT_EQ(winapi_drawn_kind::line, d[0].kind);
  EXPECT_EQ(winapi_drawn_kind::fill, d[1].kind);
  EXPECT_EQ(RGB(255, 255, 255), d[1].colour);
  MoveToEx(dc, 8, 44, nullptr);
  LineTo(dc, 150, 44);
  EXPECT_EQ(2u, drawing().size());
  RECT below = {8, 44, 150, 45};
  FillRect(dc, &below, white);
  EXPECT_EQ(2u, drawing().size());  // now the line is painted over

  SelectObject(dc, old_font);
  SelectObject(dc, old_pen);
  DeleteObject(f);
  DeleteObject(pen);
  DeleteObject(brush);
  ReleaseDC(wnd_, dc);
}

TEST_F(Paint, APaintStartsTheRecordAfresh) {
  HDC dc = GetDC(wnd_);
  TextOutW(dc, 0, 0, u"old", 3);
  TextOutW(dc, 0, 20, u"kept", 4);
  ASSERT_EQ(2u, drawing().size());
  // The first drawing after an invalidation starts a new record.
  InvalidateRect(wnd_, nullptr, TRUE);
  TextOutW(dc, 0, 40, u"new", 3);
  TextOutW(dc, 0, 60, u"more", 4);
  ASSERT_EQ(2u, drawing().size());
  EXPECT_EQ(u"new", drawing()[0].text);
  ReleaseDC(wnd_, dc);
  // So does BeginPaint, which also validates.
  PAINTSTRUCT ps;
  HDC paint_dc = BeginPaint(wnd_, &ps);
  ASSERT_NE(nullptr, paint_dc);
  EXPECT_TRUE(ps.fErase);
  EXPECT_EQ(200, ps.rcPaint.right);
  EXPECT_TRUE(drawing().empty());
  EXPECT_FALSE(winapi_needs_paint(wnd_));
  TextOutW(paint_dc, 1, 1, u"p", 1);
  EXPECT_EQ(0, ReleaseDC(wnd_, paint_dc));  // a paint DC is ended by EndPaint only
  EXPECT_TRUE(EndPaint(wnd_, &ps));
  EXPECT_EQ(1u, drawing().size());
}

TEST_F(Paint, WmPaintComesWhileAVisibleWindowIsInvalid) {
  InvalidateRect(wnd_, nullptr, FALSE);
  pump();  // hidden: nothing to paint
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(ShowWindow(wnd_, SW_SHOW));  // was hidden
  EXPECT_TRUE(ShowWindow(wnd_, SW_SHOW));   // no change: no second WM_SHOWWINDOW
  EXPECT_EQ(std::vector<WPARAM>{TRUE}, show_params);
  EXPECT_TRUE(IsWindowVisible(wnd_));
  EXPECT_TRUE(winapi_needs_paint(wnd_));

  // A window proc that does not validate gets WM_PAINT again and again.
  paint_validates = false;
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_PAINT), m.message);
  EXPECT_EQ(wnd_, m.hwnd);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
  EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  // Posted messages come first.
  PostMessageW(wnd_, WM_USER, 0, 0);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_USER), m.message);
  // DefWindowProcW validates.
  paint_validates = true;
  seen.clear();
  pump();
  EXPECT_EQ(std::vector<UINT>{WM_PAINT}, seen);

  // UpdateWindow sends WM_PAINT at once, only when the window is invalid.
  seen.clear();
  UpdateWindow(wnd_);
  RedrawWindow(wnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(std::vector<UINT>{WM_PAINT}, seen);
  EXPECT_FALSE(winapi_needs_paint(wnd_));
}

TEST_F(Paint, MovingAndSizingWindows) {
  ShowWindow(wnd_, SW_SHOW);
  pump();
  seen.clear();
  EXPECT_TRUE(MoveWindow(wnd_, 300, 200, 250, 90, TRUE));
  RECT r;
  GetWindowRect(wnd_, &r);
  EXPECT_EQ(300, r.left);
  EXPECT_EQ(200, r.top);
  EXPECT_EQ(550, r.right);
  EXPECT_EQ(290, r.bottom);
  GetClientRect(wnd_, &r);
  EXPECT_EQ(250, r.right);
  EXPECT_EQ((std::vector<UINT>{WM_SIZE, WM_MOVE}), seen);
  EXPECT_TRUE(winapi_needs_paint(wnd_));
  pump();

  seen.clear();
  EXPECT_TRUE(SetWindowPos(wnd_, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW));
  GetWindowRect(wnd_, &r);
  EXPECT_EQ(10, r.left);
  EXPECT_EQ(260, r.right);
  EXPECT_EQ(std::vector<UINT>{WM_MOVE}, seen);
  EXPECT_FALSE(winapi_needs_paint(wnd_));
  SetWindowPos(wnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW);
  EXPECT_FALSE(IsWindowVisible(wnd_));
  EXPECT_FALSE(MoveWindow(reinterpret_cast<HWND>(12345), 0, 0, 1, 1, TRUE));
}

TEST(Screen, WorkAreaAndCursors) {
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(1024, work.right);
  EXPECT_EQ(728, work.bottom);
  winapi_set_screen(RECT{0, 0, 800, 600}, RECT{0, 30, 800, 600});
  SetCursorPos(1000, 700);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(799, p.x);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(30, work.top);
  winapi_set_screen(RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 728});
  EXPECT_FALSE(SystemParametersInfoW(0x1234, 0, &work, 0));

  HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  ASSERT_NE(nullptr, hand);
  EXPECT_NE(hand, arrow);
  EXPECT_EQ(hand, LoadCursorW(nullptr, IDC_HAND));
  SetCursor(arrow);
  EXPECT_EQ(arrow, SetCursor(hand));
  EXPECT_EQ(hand, winapi_current_cursor());
  EXPECT_EQ(nullptr, LoadCursorW(nullptr, MAKEINTRESOURCEW(1)));
}

TEST(Shell, ExecuteGoesToTheHandler) {
  auto result = [](const char* file) {
    return reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", file, "", "", SW_SHOW));
  };
  EXPECT_EQ(SE_ERR_NOASSOC, result("https://example.org/"));  // no handler
  std::string got;
  winapi_set_shell_handler([&](HWND, const std::string& op, const std::string& file) {
    got = op + " " + file;
    return INT_PTR{42};
  });
  EXPECT_EQ(42, result("https://example.org/?q=\xC8\xE2"));  // 1251 bytes of "Ив"
  EXPECT_EQ("open https://example.org/?q=Ив", got);
  winapi_set_shell_handler([](HWND, const std::string&, const std::string&) -> INT_PTR {
    throw std::runtime_error("boom");
  });
  EXPECT_EQ(SE_ERR_ACCESSDENIED, result("x"));  // nothing escapes to the caller
  winapi_set_shell_handler(nullptr);
  // The show command of each call is kept for tests.
  for (INT show : {SW_SHOWNORMAL, SW_SHOW}) {
    ShellExecuteA(nullptr, "open", "x", "", "", show);
    EXPECT_EQ(show, winapi_last_shell_show_command());
  }
}

// While the record is paused, drawing leaves every record as it was; the
// line's pen still moves.
TEST_F(Paint, APausedRecordKeepsWhatWasDrawnBefore) {
  HDC dc = GetDC(wnd_);
  TextOutW(dc, 10, 10, u"kept", 4);
  std::vector<winapi_drawn> before = drawing();
  ASSERT_EQ(1u, before.size());
  winapi_pause_drawing_record(true);
  EXPECT_TRUE(winapi_drawing_record_paused());
  RECT all = {0, 0, 200, 120};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  TextOutW(dc, 10, 40, u"dropped", 7);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 50, 0);
  winapi_pause_drawing_record(false);
  EXPECT_FALSE(winapi_drawing_record_paused());
  std::vector<winapi_drawn> after = drawing();
  ASSERT_EQ(1u, after.size());
  EXPECT_EQ(u"kept", after[0].text);
  ASSERT_EQ(1u, winapi_window_drawing_view(wnd_).size());  // the same record, not copied
  EXPECT_EQ(u"kept", winapi_window_drawing_view(wnd_)[0].text);
  POINT at{};
  MoveToEx(dc, 0, 0, &at);
  EXPECT_EQ(50, at.x);
  ReleaseDC(wnd_, dc);
}

}  // namespace
