// The player search window, run by the fake host and checked against what it
// drew: geometry, highlighting, links, keyboard and mouse.
#include "windows/plsearchwnd.h"

#include <gtest/gtest.h>
#include <winapi_ext.h>

#include <functional>
#include <string>
#include <vector>

#include "host/hostapi.h"
#include "shell/player_info.h"
#include "public/siteinfo.h"
#include "support/fake_host.h"

namespace {

// Rows that are not highlighted, and every link cell, are filled with this colour. The layout test
// counts these fills.
const COLORREF WHITE = RGB(255, 255, 255);
const COLORREF BLUE = RGB(0, 0, 255);
const COLORREF SEPARATOR = RGB(183, 189, 197);

// Builds n candidates named "Player " plus i % 4 + 1 letters x plus i, with identifier 1000 + i.
// For example, i = 1 gives "Player xx1" with 1001, and i = 5 gives "Player xx5" with 1005, so the
// rows differ in width.
std::vector<fidenam> candidates(int n) {
  std::vector<fidenam> rows;
  for (int i = 0; i < n; ++i) {
    rows.push_back(
        {utf16("Player " + std::string(size_t(i % 4 + 1), 'x') + std::to_string(i)), 1000 + i});
  }
  return rows;
}

// What a window drew, sorted out by kind.
struct drawing {
  // A snapshot taken once, at construction. After any key or mouse message, a new drawing must be
  // built to see the repaint.
  std::vector<winapi_drawn> items;
  explicit drawing(HWND wnd) : items(winapi_window_drawing(wnd)) {}

  // Keeps the items of the given kind that pass f, in drawing order. When f is left out, every
  // item of that kind is kept.
  std::vector<winapi_drawn> of(
      winapi_drawn_kind kind,
      std::function<bool(const winapi_drawn&)> f = [](const winapi_drawn&) { return true; }) const {
    std::vector<winapi_drawn> out;
    for (const auto& d : items)
      if (d.kind == kind && f(d)) out.push_back(d);
    return out;
  }
  // The row texts (not the links), top to bottom.
  std::vector<winapi_drawn> texts() const {
    // Link cells draw the text "GameArchive", so every other text item is a row label.
    return of(winapi_drawn_kind::text, [](const auto& d) { return d.text != u"GameArchive"; });
  }
  std::vector<winapi_drawn> links() const {
    return of(winapi_drawn_kind::text, [](const auto& d) { return d.text == u"GameArchive"; });
  }
  // The text drawn on the highlight, as UTF-8 ("" when none).
  std::string highlighted(COLORREF back) const {
    // Needs exactly one fill in the highlight colour. Otherwise it returns a string such as "<2
    // highlights>", which then shows in the failure message. With one fill, it returns the first
    // row label whose box lies vertically inside that fill.
    std::vector<winapi_drawn> fills =
        of(winapi_drawn_kind::fill, [&](const auto& d) { return d.colour == back; });
    if (fills.size() != 1) return "<" + std::to_string(fills.size()) + " highlights>";
    for (const auto& t : texts()) {
      if (t.box.top >= fills[0].box.top && t.box.bottom <= fills[0].box.bottom) return utf8(t.text);
    }
    return "";
  }
};

class SearchWindowTest : public ::testing::Test {
 protected:
  fake_host fake;
  // Acts on the open window; the test's checks go here.
  std::function<void(HWND)> user = [](HWND) {};

  void SetUp() override {
    // Binds the fake host as the plug-in's services. Sets a 1024x768 screen whose work area ends
    // at 728, and puts the anchor at (500, 400), the point the window is centred on.
    ASSERT_TRUE(bind_start_services(fake_host::resolve));
    bind_other_services(fake_host::resolve);
    winapi_set_screen(RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 728});
    fake.screen_x = 500;
    fake.screen_y = 400;
    // Every modal window the plug-in asks the host for is run by the fake, which hands its handle
    // to user while it is open.
    fake.on_modal_window = [this](const fake_host::modal_window_call& call) {
      return fake.run_window(call, user);
    };
    // The window reads its rows from the global search_list: three candidates unless a test
    // changes it.
    search_list = candidates(3);
  }
  void TearDown() override {
    // Drops the handler the link test installs, so later tests record no page openings through it.
    winapi_set_shell_handler(nullptr);
    unbind_services();
  }

  // Rows are the candidates, then "Расширенный поиск..." when extended, then "Пропустить", then
  // "Остановить" when stop. The result is the chosen row's index, or -1 on Escape. With three
  // candidates and extended, "Пропустить" is 4 and "Остановить" is 5.
  INT show(bool extended = true, bool stop = false) {
    return show_search_window(fake.main_window, u"Поиск в FIDE для Player", extended, stop);
  }

  static RECT window_rect(HWND wnd) {
    RECT r;
    GetWindowRect(wnd, &r);
    return r;
  }
  // Row pitch of the fake host's text font (20 pixels high).
  static constexpr int H = 31;
  // The middle of row k's text area, as a mouse lParam.
  LPARAM row_point(int k) const {
    // x lies 20 pixels into the label area. y lies 10 pixels into row k, the middle of its
    // 20-pixel text. MAKELPARAM packs both as a mouse message expects.
    return MAKELPARAM(fake.appearance.left + 20, fake.appearance.top + k * H + 10);
  }
  // lParam comes before wParam here, so a key code goes in the last argument, as in send(wnd,
  // WM_KEYDOWN, 0, VK_DOWN).
  static void send(HWND wnd, UINT msg, LPARAM at, WPARAM w = 0) { SendMessageW(wnd, msg, w, at); }
};

TEST_F(SearchWindowTest, LaysOutAndPaintsItsRows) {
  auto& a = fake.appearance;
  a.caption_font.lfHeight = 10;  // the rows decide the width
  user = [&](HWND wnd) {
    RECT r = window_rect(wnd);
    const int width = r.right - r.left, height = r.bottom - r.top;
    const int right = width - a.right;
    drawing d(wnd);
    std::vector<winapi_drawn> texts = d.texts(), links = d.links();

    // Three candidates, "Расширенный поиск..." and "Пропустить", in order.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(utf8(texts[3].text), "Расширенный поиск...");
    EXPECT_EQ(utf8(texts[4].text), "Пропустить");
    ASSERT_EQ(links.size(), 3u);  // command rows have no link
    // Link text starts 10 pixels right of the column line and ends 10 pixels left of the right
    // inset.
    const int link_left = links[0].box.left - 10;
    const int link_width = right - link_left;
    EXPECT_EQ(links[0].box.right, right - 10);

    // Size and place: centred on the anchor.
    EXPECT_EQ(height, a.top + a.bottom + 5 * H - 1);
    // The width is the widest row label, the link column, and a.left + 10 counted once on each
    // side.
    int widest = 0;
    for (const auto& t : texts) widest = std::max<int>(widest, t.box.right - t.box.left);
    EXPECT_EQ(width, 2 * (a.left + 10) + widest + link_width);
    // Centred with integer halving: a width of 301 puts the left edge at 500 - 150 = 350.
    EXPECT_EQ(r.left, 500 - width / 2);
    EXPECT_EQ(r.top, 400 - height / 2);

    for (int k = 0; k < 5; ++k) {
      // Row k starts at a.top + k * 31, so row 2 runs from a.top + 62 and its separator lies on
      // a.top + 92. Five rows span 5 * 31 - 1 = 154 pixels between the insets.
      const int top = a.top + k * H;
      const RECT& box = texts[size_t(k)].box;
      EXPECT_EQ(box.top, top + 5) << k;  // a quarter of the text height down
      // Centred between the left inset and the link column.
      EXPECT_LE(std::abs((box.left - a.left) - (link_left - box.right)), 1) << k;
      if (k < 3) {
        EXPECT_EQ(links[size_t(k)].box.top, top + 5) << k;
        EXPECT_EQ(links[size_t(k)].colour, BLUE) << k;
        // Links are underlined only while hovered, and the mouse has not moved yet.
        EXPECT_EQ(links[size_t(k)].font.lfUnderline, 0) << k;
      }
    }
    // Row 0 is highlighted, in the host's colours.
    EXPECT_EQ(d.highlighted(a.highlight_back), "Player x0");
    EXPECT_EQ(texts[0].colour, a.highlight_text);
    EXPECT_EQ(texts[1].colour, RGB(0, 0, 0));
    // The highlight fill starts at the top-left inset, stops at the column line, and ends one
    // pixel above the first separator.
    auto fills = d.of(winapi_drawn_kind::fill,
                      [&](const auto& f) { return f.box.left == a.left && f.box.top == a.top; });
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].box.right, link_left);
    EXPECT_EQ(fills[0].box.bottom, a.top + H - 1);
    // Rows 1 to 4 and all five link cells, including the highlighted row's, are white: 4 + 5 = 9.
    EXPECT_EQ(d.of(winapi_drawn_kind::fill, [](const auto& f) { return f.colour == WHITE; }).size(),
              9u);  // four rows and five link cells

    // Separators between the rows, and the column line down to the last row.
    auto lines = d.of(winapi_drawn_kind::line);
    // Four horizontal separators, then the vertical column line from a.top down to a.top + 5 * H.
    ASSERT_EQ(lines.size(), 5u);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(lines[size_t(k)].box.left, a.left) << k;
      EXPECT_EQ(lines[size_t(k)].box.right, right) << k;
      EXPECT_EQ(lines[size_t(k)].box.top, a.top + (k + 1) * H - 1) << k;
      EXPECT_EQ(lines[size_t(k)].colour, SEPARATOR) << k;
    }
    EXPECT_EQ(lines[4].box.left, link_left);
    EXPECT_EQ(lines[4].box.right, link_left);
    EXPECT_EQ(lines[4].box.top, a.top);
    EXPECT_EQ(lines[4].box.bottom, a.top + 5 * H);
  };
  // The callback returns without ending the window, so no row is chosen.
  EXPECT_EQ(show(), fake_host::NO_RESULT);
  ASSERT_EQ(fake.modal_windows.size(), 1u);
  const auto& call = fake.modal_windows[0];
  EXPECT_EQ(utf8(call.caption), "Поиск в FIDE для Player");
  EXPECT_EQ(call.zero1, 0);
  EXPECT_EQ(call.zero2, 0);
  // The host is asked for a 10-by-10 window. The size checked in the callback is set afterwards by
  // the window itself.
  EXPECT_EQ(call.width, 10);
  EXPECT_EQ(call.height, 10);
  EXPECT_EQ(call.parent, fake.main_window);
  // Painting goes through the host's paint service at least once.
  EXPECT_GE(fake.host_paint_calls, 1);
}

TEST_F(SearchWindowTest, StaysInsideTheWorkAreaWithoutNegativeCoordinates) {
  struct place_case {
    const char* what;
    int candidates;
    int anchor_x, anchor_y;
    RECT work;
    bool right_edge, bottom_edge;  // pushed against the work area's edge; else at 0
  };
  // Near the bottom right, both far edges are pushed onto the work area's edges. Near the top
  // left, centring would go negative and is clamped to 0. Twenty candidates need 22 rows, more
  // than 300 pixels, so the window starts at 0 and runs past the work area. A work area starting
  // at 200 still clamps left at 0, not 200, so anchor 210 gives max(0, 210 - width / 2).
  const place_case cases[] = {
      {"near the bottom right", 3, 1010, 720, {0, 0, 1024, 728}, true, true},
      {"near the top left", 3, 5, 5, {0, 0, 1024, 728}, false, false},
      {"taller than the work area", 20, 500, 700, {0, 0, 1024, 300}, false, false},
      {"work area starting right of 0", 3, 210, 100, {200, 0, 1024, 728}, false, false},
  };
  for (const auto& c : cases) {
    winapi_set_screen(RECT{0, 0, 1024, 768}, c.work);
    search_list = candidates(c.candidates);
    fake.screen_x = c.anchor_x;
    fake.screen_y = c.anchor_y;
    user = [&](HWND wnd) {
      RECT r = window_rect(wnd);
      EXPECT_GE(r.left, 0) << c.what;
      EXPECT_GE(r.top, 0) << c.what;
      if (c.right_edge) {
        EXPECT_EQ(r.right, c.work.right) << c.what;
      } else {
        EXPECT_EQ(r.left, std::max<int>(0, c.anchor_x - (r.right - r.left) / 2)) << c.what;
      }
      if (c.bottom_edge) {
        EXPECT_EQ(r.bottom, c.work.bottom) << c.what;
      }
      if (r.bottom > c.work.bottom) {
        EXPECT_EQ(r.top, 0) << c.what;
      }
      if (!c.bottom_edge && r.bottom <= c.work.bottom) {
        EXPECT_EQ(r.top, std::max<int>(0, c.anchor_y - (r.bottom - r.top) / 2)) << c.what;
      }
      // Nothing scrolls: every candidate is drawn.
      EXPECT_EQ(drawing(wnd).links().size(), size_t(c.candidates)) << c.what;
      // The height always counts every row: the candidates plus "Расширенный поиск..." and
      // "Пропустить".
      EXPECT_EQ(r.bottom - r.top,
                fake.appearance.top + fake.appearance.bottom + (c.candidates + 2) * H - 1);
    };
    show();
  }
}

TEST_F(SearchWindowTest, ALongCaptionWidensTheWindow) {
  // 60 letters of the caption font (24 pixels, bold): 11 pixels each.
  user = [&](HWND wnd) {
    RECT r = window_rect(wnd);
    // 60 caption letters at 11 pixels make 660, and the window is 695 pixels wide.
    EXPECT_EQ(r.right - r.left, 60 * 11 + 35);
  };
  show_search_window(fake.main_window, wstr(60, u'a'), true, false);
}

TEST_F(SearchWindowTest, KeyboardMovesTheHighlightAndChooses) {
  struct key_case {
    const char* what;
    bool extended, stop;
    std::vector<WPARAM> keys;
    std::string highlighted;  // before the last key
    INT result;
  };
  // Up from row 0 wraps to the last row. Without extended but with stop there are five rows, so
  // five Downs come back to row 0 and Enter gives 0. Escape gives -1. Letters and Left leave the
  // highlight where it is.
  const key_case cases[] = {
      {"Escape", true, false, {VK_DOWN, VK_ESCAPE}, "Player xx1", -1},
      {"Enter on row 0", true, false, {VK_RETURN}, "Player x0", 0},
      {"Up from row 0 to Пропустить", true, false, {VK_UP, VK_RETURN}, "Пропустить", 4},
      {"Up from row 0 to Остановить", true, true, {VK_UP, VK_RETURN}, "Остановить", 5},
      {"Пропустить without the extended row", false, false, {VK_UP, VK_RETURN}, "Пропустить", 3},
      {"Down wraps from the last row",
       false,
       true,
       {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN},
       "Player x0",
       0},
      {"Up, Up", true, false, {VK_UP, VK_UP, VK_RETURN}, "Расширенный поиск...", 3},
      {"other keys do nothing", true, false, {'A', VK_LEFT, VK_RETURN}, "Player x0", 0},
  };
  for (const auto& c : cases) {
    user = [&](HWND wnd) {
      // Every key but the last is sent first. The window must still be open and show the expected
      // highlight before the last key decides the result.
      for (size_t i = 0; i + 1 < c.keys.size(); ++i) send(wnd, WM_KEYDOWN, 0, c.keys[i]);
      EXPECT_FALSE(fake.window_ended()) << c.what;
      EXPECT_EQ(drawing(wnd).highlighted(fake.appearance.highlight_back), c.highlighted) << c.what;
      send(wnd, WM_KEYDOWN, 0, c.keys.back());
    };
    EXPECT_EQ(show(c.extended, c.stop), c.result) << c.what;
  }
}

TEST_F(SearchWindowTest, ARowIsChosenByPressAndReleaseOnIt) {
  user = [&](HWND wnd) {
    const COLORREF back = fake.appearance.highlight_back;
    // A release with no press on this window, such as the end of the click that opened it, chooses
    // nothing.
    send(wnd, WM_LBUTTONUP, row_point(0));  // the release of the click that opened it
    EXPECT_FALSE(fake.window_ended());
    send(wnd, WM_LBUTTONDOWN, row_point(1));
    EXPECT_EQ(drawing(wnd).highlighted(back), "Player xx1");
    // A release chooses only the row the press was on. Released elsewhere, it ends nothing and the
    // highlight stays on the pressed row.
    send(wnd, WM_LBUTTONUP, row_point(2));  // released on another row
    EXPECT_FALSE(fake.window_ended());
    EXPECT_EQ(drawing(wnd).highlighted(back), "Player xx1");
    // A press at y = a.top leaves the highlight on row 1.
    send(wnd, WM_LBUTTONDOWN, MAKELPARAM(fake.appearance.left + 20, fake.appearance.top));
    EXPECT_EQ(drawing(wnd).highlighted(back), "Player xx1");  // above the rows
    // Press and release both on row 4, "Пропустить", so show returns 4.
    send(wnd, WM_LBUTTONDOWN, row_point(4));
    send(wnd, WM_LBUTTONUP, row_point(4));
  };
  EXPECT_EQ(show(), 4);  // "Пропустить"
}

TEST_F(SearchWindowTest, ALinkOpensThePlayersPageOnlyWithinItsText) {
  std::vector<std::string> opened;
  // Records each shell open and returns 33, above 32, the ShellExecute success range.
  winapi_set_shell_handler([&](HWND owner, const std::string& operation, const std::string& file) {
    EXPECT_EQ(owner, plugin_owner_window());
    opened.push_back(operation + " " + file);
    return INT_PTR(33);
  });
  user = [&](HWND wnd) {
    drawing d(wnd);
    // Row 1's link belongs to "Player xx1", identifier 1001, which the click below opens.
    const RECT link = d.links()[1].box;  // row 1
    const int column = link.left - 10;
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    struct move_case {
      int x, y;
      bool hot;
    };
    const int text_height = link.bottom - link.top;
    // The hot area is the link text's box with its right and bottom edges included. (link.right,
    // link.bottom) is hot, while link.right + 1 and one pixel above link.top are not. The extended
    // row at the same x has no link.
    const move_case moves[] = {
        {link.left, link.top, true},
        {link.right, int(link.bottom), true},
        {(link.left + link.right) / 2, link.top - 1, false},  // above the text box
        {column + 5, link.top + 2, false},                    // in the column, left of the text
        {link.right + 1, link.top + 2, false},
        {link.left, link.top + H, true},       // candidate row 2
        {link.left, link.top + 2 * H, false},  // the same place on the extended row
        {fake.appearance.left + 20, link.top, false},
    };
    ASSERT_EQ(text_height, 20);
    for (const auto& m : moves) {
      send(wnd, WM_MOUSEMOVE, MAKELPARAM(m.x, m.y));
      // Over a hot spot the hand cursor shows and a link is underlined. Elsewhere the arrow shows
      // and no link is underlined.
      EXPECT_EQ(winapi_current_cursor(), m.hot ? hand : arrow) << m.x << "," << m.y;
      bool underlined = false;
      for (const auto& l : drawing(wnd).links()) underlined |= l.font.lfUnderline != 0;
      EXPECT_EQ(underlined, m.hot) << m.x << "," << m.y;
    }
    // Pointing at the link, then pressing and releasing on it, opens the page once and keeps the
    // window open.
    send(wnd, WM_MOUSEMOVE, MAKELPARAM(link.left + 1, link.top + 1));
    send(wnd, WM_LBUTTONDOWN, MAKELPARAM(link.left + 1, link.top + 1));
    send(wnd, WM_LBUTTONUP, MAKELPARAM(link.left + 1, link.top + 1));
    EXPECT_FALSE(fake.window_ended());
  };
  show();
  // Only the click opened a page; none of the moves did.
  EXPECT_EQ(opened, std::vector<std::string>{
                        "open https://gamearchive.example.org/public/pinfo.jsp?id=1001"});
}

TEST_F(SearchWindowTest, WhileTheHostTakesTheMouseOnlyPressesAreHandled) {
  // While mouse_pass is set, moves leave the cursor alone, a press still moves the highlight, and
  // a release chooses nothing.
  fake.mouse_pass = 1;
  user = [&](HWND wnd) {
    HCURSOR before = winapi_current_cursor();
    const RECT link = drawing(wnd).links()[0].box;
    send(wnd, WM_MOUSEMOVE, MAKELPARAM(link.left + 1, link.top + 1));
    EXPECT_EQ(winapi_current_cursor(), before);
    send(wnd, WM_LBUTTONDOWN, row_point(2));
    EXPECT_EQ(drawing(wnd).highlighted(fake.appearance.highlight_back), "Player xxx2");
    send(wnd, WM_LBUTTONUP, row_point(2));
    EXPECT_FALSE(fake.window_ended());
    // Once the host lets go, a release on row 2 chooses the row pressed earlier, so show returns
    // 2.
    fake.mouse_pass = 0;
    send(wnd, WM_LBUTTONUP, row_point(2));
  };
  EXPECT_EQ(show(), 2);
}

TEST_F(SearchWindowTest, LayoutAndPaintingLeaveNoGdiObjectBehind) {
  // The count of live GDI objects must stay the same while the window is open, after a key, a
  // hover and a full repaint, and after it closes.
  const winapi_gdi_count before = winapi_gdi_live();
  user = [&](HWND wnd) {
    EXPECT_EQ(winapi_gdi_live(), before);
    send(wnd, WM_KEYDOWN, 0, VK_DOWN);
    const RECT link = drawing(wnd).links()[0].box;
    send(wnd, WM_MOUSEMOVE, MAKELPARAM(link.left + 1, link.top + 1));
    InvalidateRect(wnd, nullptr, TRUE);
    UpdateWindow(wnd);
    EXPECT_EQ(winapi_gdi_live(), before);
  };
  show(true, true);
  EXPECT_EQ(winapi_gdi_live(), before);
}

TEST(PlayerPageAddress, IsTheSitesPlayerPage) {
  // The address is the site's player page with the identifier as its id parameter.
  EXPECT_EQ(player_page_address(1503014),
            "https://gamearchive.example.org/public/pinfo.jsp?id=1503014");
}

}  // namespace
