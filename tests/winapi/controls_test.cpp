// The progress bar of the common controls, and window regions.
#include <commctrl.h>
#include <windows.h>
#include <winapi_ext.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Window procedure that handles nothing itself, so the parent and the region test's child get
// default behaviour only.
LRESULT CALLBACK plain_proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(wnd, msg, wparam, lparam);
}

class Controls : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = plain_proc;
    wc.lpszClassName = u"controls_test";
    RegisterClassW(&wc);
    // before_ is sampled after the class is registered but before the parent exists, so TearDown's
    // comparison covers every GDI object the windows and the test make; TearDown destroys the
    // parent before counting again.
    before_ = winapi_gdi_live();
    parent_ = CreateWindowExW(0, u"controls_test", u"P", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100,
                              nullptr, nullptr, nullptr, nullptr);
  }
  // Destroying the parent also destroys its children, so bars made by bar() need no cleanup of
  // their own.
  void TearDown() override {
    DestroyWindow(parent_);
    EXPECT_EQ(before_, winapi_gdi_live());
  }
  // Paints whatever waits, as a message loop would.
  static void run() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
  // Each call makes a new progress bar child of parent_ at (10, 20), 102 by 12 pixels;
  // InitCommonControlsEx with ICC_PROGRESS_CLASS has to succeed first.
  HWND bar() {
    return CreateWindowExW(0, PROGRESS_CLASSW, u"", WS_CHILD | WS_VISIBLE, 10, 20, 102, 12, parent_,
                           nullptr, nullptr, nullptr);
  }

  HWND parent_ = nullptr;
  winapi_gdi_count before_;
};

TEST_F(Controls, TheProgressBarKeepsItsPositionWithinItsRangeAndDrawsIt) {
  // A zero dwSize is rejected, so the progress class is only registered through the correctly
  // sized struct below.
  INITCOMMONCONTROLSEX bad{0, ICC_PROGRESS_CLASS};
  EXPECT_FALSE(InitCommonControlsEx(&bad));
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS};
  ASSERT_TRUE(InitCommonControlsEx(&icc));
  HWND wnd = bar();
  ASSERT_NE(nullptr, wnd);
  EXPECT_EQ(parent_, GetParent(wnd));
  // Found among the parent's children by its class.
  HWND found = nullptr;
  EnumChildWindows(
      parent_,
      [](HWND child, LPARAM out) {
        WCHAR name[32];
        // Comparing the length 17 first skips other classes before a string is built; returning
        // TRUE keeps the enumeration going over all children.
        if (GetClassNameW(child, name, 32) == 17 && std::u16string(name) == u"msctls_progress32")
          *reinterpret_cast<HWND*>(out) = child;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  EXPECT_EQ(wnd, found);

  PBRANGE range{};
  // The default range is 0..100: PBM_GETRANGE returns the high end and fills iLow in the struct.
  EXPECT_EQ(100, SendMessageW(wnd, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range)));
  EXPECT_EQ(0, range.iLow);
  // PBM_SETRANGE32 returns the previous range packed as MAKELONG(low, high), here 0 and 100; the
  // new range is 0..4.
  EXPECT_EQ(MAKELONG(0, 100), SendMessageW(wnd, PBM_SETRANGE32, 0, 4));
  EXPECT_EQ(0, SendMessageW(wnd, PBM_SETPOS, 3, 0));
  // PBM_SETPOS returns the previous position, 3; the requested 9 is clamped to 4, as PBM_GETPOS
  // then shows.
  EXPECT_EQ(3, SendMessageW(wnd, PBM_SETPOS, 9, 0));  // beyond the range: its end
  EXPECT_EQ(4, SendMessageW(wnd, PBM_GETPOS, 0, 0));
  SendMessageW(wnd, PBM_SETPOS, 2, 0);
  // Painting happens only when queued messages are dispatched, so the drawing is read after run().
  run();
  // A frame, the inside, and the done half of the inside.
  auto drawing = winapi_window_drawing(wnd);
  ASSERT_EQ(3u, drawing.size());
  EXPECT_EQ(winapi_drawn_kind::fill, drawing[2].kind);
  EXPECT_EQ(1, drawing[2].box.left);
  // Position 2 in 0..4 is half; the inside is 102 minus one frame pixel on each side, 100 wide, so
  // the fill runs from 1 to 1 + 50.
  EXPECT_EQ(1 + 50, drawing[2].box.right);
  EXPECT_EQ(1, drawing[2].box.top);

  DestroyWindow(parent_);  // takes the bar with it
  EXPECT_FALSE(IsWindow(wnd));
  // Cleared so that TearDown does not get the destroyed handle.
  parent_ = nullptr;
}

TEST_F(Controls, StepsWrapAroundAndDeltasStopAtTheRange) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
  ASSERT_TRUE(InitCommonControlsEx(&icc));
  ASSERT_TRUE(InitCommonControlsEx(&icc));  // again: harmless
  HWND wnd = bar();
  // PBM_SETRANGE packs the low and high ends into lParam: the range is 0..25.
  SendMessageW(wnd, PBM_SETRANGE, 0, MAKELPARAM(0, 25));
  SendMessageW(wnd, PBM_SETPOS, 20, 0);
  // PBM_STEPIT returns the old position, 20; stepping past 25 wraps instead of clamping, and 5 is
  // what 20 plus a step of 10, less the range width 25, gives.
  EXPECT_EQ(20, SendMessageW(wnd, PBM_STEPIT, 0, 0));
  EXPECT_EQ(5, SendMessageW(wnd, PBM_GETPOS, 0, 0));
  // PBM_DELTAPOS also returns the old position, 5; 5 - 10 would be -5 but is clamped to the low
  // end 0, unlike a step.
  EXPECT_EQ(5, SendMessageW(wnd, PBM_DELTAPOS, static_cast<WPARAM>(-10), 0));
  EXPECT_EQ(0, SendMessageW(wnd, PBM_GETPOS, 0, 0));
}

TEST_F(Controls, AWindowOwnsItsRegionUntilItIsDestroyed) {
  HWND child = CreateWindowExW(0, u"controls_test", u"knop", WS_CHILD | WS_VISIBLE, 5, 5, 105, 28,
                               parent_, nullptr, nullptr, nullptr);
  // The region runs from -1 to 107 and -1 to 30, a pixel past the child's 105 by 28 on each side,
  // with 28-pixel corners.
  HRGN first = CreateRoundRectRgn(-1, -1, 107, 30, 28, 28);
  HRGN second = CreateRoundRectRgn(0, 0, 10, 10, 4, 4);
  // Each CreateRoundRectRgn adds one live region to the count.
  EXPECT_EQ(before_.regions + 2, winapi_gdi_live().regions);
  ASSERT_TRUE(SetWindowRgn(child, first, TRUE));
  EXPECT_FALSE(DeleteObject(first)) << "the window owns it";
  EXPECT_FALSE(SetWindowRgn(parent_, first, TRUE)) << "one owner only";
  RECT box{};
  SIZE corner{};
  ASSERT_TRUE(winapi_window_region(child, &box, &corner));
  EXPECT_EQ(-1, box.left);
  EXPECT_EQ(30, box.bottom);
  EXPECT_EQ(28, corner.cx);
  // Replacing the region deletes the previous one, so only second stays live; destroying the child
  // then deletes second too.
  ASSERT_TRUE(SetWindowRgn(child, second, FALSE));  // the first is deleted
  EXPECT_EQ(before_.regions + 1, winapi_gdi_live().regions);
  DestroyWindow(child);
  EXPECT_EQ(before_.regions, winapi_gdi_live().regions);
}

}  // namespace
