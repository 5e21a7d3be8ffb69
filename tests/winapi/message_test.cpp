// The message queue: order, filters, WM_QUIT, dispatching, translation.
#include <windows.h>
#include <winapi_ext.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// What recording_proc received, shared by all tests; SetUp clears it after draining the queue.
std::vector<MSG> dispatched;

LRESULT CALLBACK recording_proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Only user messages and WM_CHAR are recorded; returning twice wParam lets a test check that
  // DispatchMessageW returns the procedure's result, 1 giving 2.
  if (msg >= WM_USER || msg == WM_CHAR) {
    dispatched.push_back(MSG{wnd, msg, wparam, lparam, 0, {}});
    return static_cast<LRESULT>(wparam) * 2;
  }
  return DefWindowProcW(wnd, msg, wparam, lparam);
}

class MessageTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = recording_proc;
    wc.lpszClassName = u"winapi_test_queue";
    // The result is not checked; the windows only need the class to exist.
    RegisterClassW(&wc);
    a_ = CreateWindowExW(0, u"winapi_test_queue", u"a", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                         nullptr, nullptr);
    b_ = CreateWindowExW(0, u"winapi_test_queue", u"b", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                         nullptr, nullptr);
    // Creating the windows can queue messages, so the queue is emptied and the record cleared
    // before each test.
    drain();
    dispatched.clear();
  }
  void TearDown() override {
    DestroyWindow(a_);
    DestroyWindow(b_);
    drain();
    // The idle handler is global, so clearing it keeps it out of other tests.
    winapi_set_idle_handler(nullptr);
  }
  static void drain() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  HWND a_ = nullptr;
  HWND b_ = nullptr;
};

TEST_F(MessageTest, PostedMessagesKeepTheirOrderAndFilters) {
  ASSERT_TRUE(PostMessageW(a_, WM_USER + 1, 1, 0));
  ASSERT_TRUE(PostMessageW(b_, WM_USER + 2, 2, 0));
  ASSERT_TRUE(PostMessageW(a_, WM_USER + 3, 3, 0));
  // Posted to no window, it is a thread message whose hwnd stays null.
  ASSERT_TRUE(PostMessageW(nullptr, WM_USER + 4, 4, 0));  // a thread message
  MSG m;
  // PM_NOREMOVE looks without taking.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_USER + 1), m.message);
  // A window filter; then a range filter.
  ASSERT_TRUE(PeekMessageW(&m, b_, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_USER + 2), m.message);
  // The range filter skips WM_USER + 1, still queued for a_, and takes WM_USER + 3, the older of
  // the two in range.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 3, WM_USER + 4, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_USER + 3), m.message);
  // b_ has nothing left in the queue.
  EXPECT_FALSE(PeekMessageW(&m, b_, 0, 0, PM_REMOVE));
  // (HWND)-1: thread messages only.
  ASSERT_TRUE(PeekMessageW(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_USER + 4), m.message);
  EXPECT_EQ(nullptr, m.hwnd);
  // Without a filter the oldest message comes first: WM_USER + 1, which PM_NOREMOVE left in place.
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(a_, m.hwnd);
  EXPECT_EQ(static_cast<UINT>(WM_USER + 1), m.message);
  EXPECT_EQ(2, DispatchMessageW(&m));
  ASSERT_EQ(1u, dispatched.size());
  EXPECT_EQ(1u, dispatched[0].wParam);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, QuitComesAfterThePostedMessages) {
  // Posted first, yet the quit is delivered only after the posted message.
  PostQuitMessage(3);
  PostMessageW(a_, WM_USER, 1, 0);
  MSG m;
  EXPECT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(static_cast<UINT>(WM_USER), m.message);
  // A filter on one window never sees WM_QUIT; a range filter does.
  EXPECT_FALSE(PeekMessageW(&m, a_, 0, 0, PM_NOREMOVE));
  // GetMessageW returns FALSE when it takes WM_QUIT, with the exit code in wParam.
  EXPECT_EQ(FALSE, GetMessageW(&m, nullptr, WM_USER, WM_USER));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), m.message);
  EXPECT_EQ(3u, m.wParam);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, GetMessageOnAnEmptyQueueDoesNotBlock) {
  MSG m;
  // With an empty queue and no idle handler, a WM_QUIT with code 0 comes back instead of a wait.
  EXPECT_EQ(FALSE, GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), m.message);
  EXPECT_EQ(0u, m.wParam);
  // An idle handler can feed the loop until it has nothing more.
  int calls = 0;
  winapi_set_idle_handler([&] {
    // The third call returns false, which ends the loop; it still counts, so calls ends at 3.
    if (++calls > 2) return false;
    PostMessageW(b_, WM_USER, static_cast<WPARAM>(calls), 0);
    return true;
  });
  std::vector<WPARAM> got;
  while (GetMessageW(&m, nullptr, 0, 0)) got.push_back(m.wParam);
  EXPECT_EQ((std::vector<WPARAM>{1, 2}), got);
  EXPECT_EQ(3, calls);
}

TEST_F(MessageTest, MessagesOfADestroyedWindowAreDropped) {
  PostMessageW(a_, WM_USER, 1, 0);
  PostMessageW(b_, WM_USER, 2, 0);
  DestroyWindow(a_);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(b_, m.hwnd);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  SetLastError(0);
  EXPECT_FALSE(PostMessageW(a_, WM_USER, 0, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
  // Sending to a destroyed window returns 0 and never reaches the procedure.
  EXPECT_EQ(0, SendMessageW(a_, WM_USER, 5, 0));
  EXPECT_TRUE(dispatched.empty());
  // Waiting for the messages of a window that is gone is an error (-1).
  EXPECT_EQ(-1, GetMessageW(&m, a_, 0, 0));
}

TEST_F(MessageTest, TranslateMessageTypesCharacters) {
  // A marker posted first, so it shows whether TranslateMessage put a character ahead of it.
  PostMessageW(a_, WM_USER, 9, 0);
  struct {
    WPARAM key;
    WPARAM ch;  // 0: no WM_CHAR
  } cases[] = {{'A', 'a'}, {'7', '7'}, {VK_RETURN, '\r'}, {VK_LEFT, 0}};
  for (const auto& c : cases) {
    MSG key = {a_, WM_KEYDOWN, c.key, 0, 0, {}};
    // TranslateMessage returns TRUE for any WM_KEYDOWN, even a key that gives no character.
    EXPECT_TRUE(TranslateMessage(&key));
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    // The character comes before what was posted earlier.
    EXPECT_EQ(c.ch ? static_cast<UINT>(WM_CHAR) : static_cast<UINT>(WM_USER), m.message);
    if (c.ch)
      EXPECT_EQ(c.ch, m.wParam);
    else
      PostMessageW(a_, WM_USER, 9, 0);
  }
  // With Shift held 'B' types 'B', unlike the plain 'A' that typed 'a'; the character is already
  // queued when Shift is released.
  MSG shift = {a_, WM_KEYDOWN, VK_SHIFT, 0, 0, {}};
  TranslateMessage(&shift);
  MSG key = {a_, WM_KEYDOWN, 'B', 0, 0, {}};
  TranslateMessage(&key);
  shift.message = WM_KEYUP;
  TranslateMessage(&shift);
  MSG m;
  // The range filter reaches the WM_CHAR past the marker still queued.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE));
  EXPECT_EQ(static_cast<WPARAM>('B'), m.wParam);
  MSG other = {a_, WM_USER, 0, 0, 0, {}};
  // A message that is not a key message is not translated.
  EXPECT_FALSE(TranslateMessage(&other));
}

}  // namespace
