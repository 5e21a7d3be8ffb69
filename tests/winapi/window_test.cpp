// Windows: creation and destruction messages, the procedure and its
// replacement, window longs, geometry and texts.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Messages seen by the logging procedure, with the window they were sent to.
std::vector<std::pair<HWND, UINT>> seen;
// Returning -1 here makes CreateWindowExW destroy the new window and return null.
LRESULT create_result = 0;  // what WM_CREATE answers
// Taken from CREATESTRUCTW::lpCreateParams, so a test can check that the last argument of
// CreateWindowExW reaches WM_CREATE.
LPVOID create_param = nullptr;

// Only creation, destruction, geometry, show and user messages are logged, so the expected
// sequences do not depend on other traffic.
bool is_logged(UINT msg) {
  return msg == WM_NCCREATE || msg == WM_CREATE || msg == WM_DESTROY || msg == WM_NCDESTROY ||
         msg == WM_SIZE || msg == WM_MOVE || msg == WM_SHOWWINDOW || msg >= WM_USER;
}

LRESULT CALLBACK logging_proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (is_logged(msg)) seen.emplace_back(wnd, msg);
  if (msg == WM_CREATE) {
    create_param = reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams;
    return create_result;
  }
  // The answer encodes wparam (5 gives 1005), which shows both that this procedure answered and
  // that wparam got through.
  if (msg == WM_USER) return 1000 + static_cast<LRESULT>(wparam);
  return DefWindowProcW(wnd, msg, wparam, lparam);
}

// Refusing WM_NCCREATE makes creation fail before WM_CREATE.
LRESULT CALLBACK refusing_proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) return FALSE;
  return DefWindowProcW(wnd, msg, wparam, lparam);
}

void register_class(const WCHAR* name, WNDPROC proc) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  // Every test registers again, so ERROR_CLASS_ALREADY_EXISTS is accepted; any other failure ends
  // the test at the ASSERT.
  if (!RegisterClassW(&wc)) {
    ASSERT_EQ(static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS), GetLastError());
  }
}

class WindowTest : public testing::Test {
 protected:
  // The logged messages and the WM_CREATE answer are globals, so each test starts them afresh.
  void SetUp() override {
    register_class(u"winapi_test_log", logging_proc);
    seen.clear();
    create_result = 0;
  }
  HWND make(HWND parent, DWORD style, int x, int y, int w, int h, const WCHAR* title = u"T") {
    return CreateWindowExW(0, u"winapi_test_log", title, style, x, y, w, h, parent, nullptr,
                           nullptr, nullptr);
  }
};

TEST_F(WindowTest, CreationSendsItsMessagesInOrder) {
  int param = 0;
  HWND wnd = CreateWindowExW(0, u"WINAPI_TEST_LOG", u"Title", WS_POPUP | WS_VISIBLE, 10, 20, 300,
                             200, nullptr, nullptr, nullptr, &param);  // class names ignore case
  ASSERT_NE(nullptr, wnd);
  // WS_VISIBLE adds WM_SHOWWINDOW after the size and move that follow WM_CREATE.
  std::vector<std::pair<HWND, UINT>> expected = {
      {wnd, WM_NCCREATE}, {wnd, WM_CREATE}, {wnd, WM_SIZE}, {wnd, WM_MOVE}, {wnd, WM_SHOWWINDOW}};
  EXPECT_EQ(expected, seen);
  EXPECT_EQ(&param, create_param);
  WCHAR title[16];
  // The count returned leaves out the terminator.
  EXPECT_EQ(5, GetWindowTextW(wnd, title, 16));
  EXPECT_EQ(u"Title", std::u16string(title));
  EXPECT_TRUE(DestroyWindow(wnd));
}

TEST_F(WindowTest, CreationFailures) {
  // WM_CREATE answering -1 destroys the window again.
  create_result = -1;
  EXPECT_EQ(nullptr, make(nullptr, WS_POPUP, 0, 0, 10, 10));
  // WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY: four entries, all for the handle that
  // briefly existed, which seen[0] still holds.
  ASSERT_EQ(4u, seen.size());
  EXPECT_EQ(static_cast<UINT>(WM_DESTROY), seen[2].second);
  EXPECT_EQ(static_cast<UINT>(WM_NCDESTROY), seen[3].second);
  EXPECT_FALSE(IsWindow(seen[0].first));

  register_class(u"winapi_test_refuse", refusing_proc);
  EXPECT_EQ(nullptr, CreateWindowExW(0, u"winapi_test_refuse", u"", 0, 0, 0, 1, 1, nullptr, nullptr,
                                     nullptr, nullptr));
  SetLastError(0);
  EXPECT_EQ(nullptr, CreateWindowExW(0, u"no such class", u"", 0, 0, 0, 1, 1, nullptr, nullptr,
                                     nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS), GetLastError());
  // WS_CHILD with no parent fails with ERROR_TLW_WITH_WSCHILD.
  EXPECT_EQ(nullptr, make(nullptr, WS_CHILD, 0, 0, 1, 1));  // a child needs a parent
  EXPECT_EQ(static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD), GetLastError());
}

TEST_F(WindowTest, DestroyTakesTheChildrenWithIt) {
  HWND parent = make(nullptr, WS_POPUP, 0, 0, 100, 100);
  HWND child = make(parent, WS_CHILD, 0, 0, 10, 10);
  ASSERT_NE(nullptr, child);
  EXPECT_EQ(parent, GetParent(child));
  EXPECT_EQ(nullptr, GetParent(make(nullptr, WS_OVERLAPPED, 0, 0, 5, 5)));
  seen.clear();
  EXPECT_TRUE(DestroyWindow(parent));
  // WM_DESTROY goes parent first and then child; WM_NCDESTROY goes child first and then parent, so
  // children are fully gone before the parent finishes.
  std::vector<std::pair<HWND, UINT>> expected = {
      {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
  EXPECT_EQ(expected, seen);
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  SetLastError(0);
  // The child died with its parent, so destroying it again reports an invalid handle.
  EXPECT_FALSE(DestroyWindow(child));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
}

// Replacement procedure: counts what it sees and hands everything on.
WNDPROC previous_proc = nullptr;
int replacement_calls = 0;

LRESULT CALLBACK replacement_proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  ++replacement_calls;
  if (msg == WM_USER + 1) return 77;
  // Everything but WM_USER + 1 is handed to the procedure stored when it was replaced; without
  // that, logging_proc would never see messages.
  return CallWindowProcW(previous_proc, wnd, msg, wparam, lparam);
}

TEST_F(WindowTest, ReplacedProcedureChainsToTheOldOne) {
  HWND wnd = make(nullptr, WS_POPUP, 0, 0, 10, 10);
  auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC));
  EXPECT_EQ(&logging_proc, original);
  // SetWindowLongPtrW returns the old procedure, which replacement_proc needs for chaining.
  previous_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&replacement_proc)));
  EXPECT_EQ(&logging_proc, previous_proc);
  replacement_calls = 0;
  seen.clear();
  EXPECT_EQ(77, SendMessageW(wnd, WM_USER + 1, 0, 0));
  EXPECT_EQ(1005, SendMessageW(wnd, WM_USER, 5, 0));  // passed on to the old procedure
  EXPECT_EQ(2, replacement_calls);
  // Only WM_USER reached logging_proc, since the replacement answered WM_USER + 1 itself.
  EXPECT_EQ(1u, seen.size());

  // Restoring hands back the replacement; then messages skip it.
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(&replacement_proc),
            SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_proc)));
  // After the restore the count stays at 2: the replacement is no longer called.
  EXPECT_EQ(1006, SendMessageW(wnd, WM_USER, 6, 0));
  EXPECT_EQ(2, replacement_calls);
  DestroyWindow(wnd);
}

TEST_F(WindowTest, WindowLongs) {
  HWND wnd = make(nullptr, WS_POPUP | WS_BORDER, 0, 0, 10, 10);
  // The previous user data is returned, which is 0 on a new window.
  EXPECT_EQ(0, SetWindowLongPtrW(wnd, GWLP_USERDATA, 1234));
  EXPECT_EQ(1234, GetWindowLongPtrW(wnd, GWLP_USERDATA));
  EXPECT_EQ(static_cast<LONG>(WS_POPUP | WS_BORDER), GetWindowLongW(wnd, GWL_STYLE));
  // As on Win64, a 32-bit long cannot carry a procedure.
  if (sizeof(void*) == 8) {
    SetLastError(0);
    // On 64-bit builds SetWindowLongW refuses GWL_WNDPROC with ERROR_INVALID_INDEX and leaves the
    // procedure unchanged.
    EXPECT_EQ(0, SetWindowLongW(wnd, GWL_WNDPROC, 1));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_INDEX), GetLastError());
    EXPECT_EQ(&logging_proc, reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC)));
  }
  SetLastError(0);
  // register_class leaves cbWndExtra at 0, so offset 8 is out of range.
  EXPECT_EQ(0, GetWindowLongPtrW(wnd, 8));  // no extra bytes
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_INDEX), GetLastError());
  DestroyWindow(wnd);
  // The destroyed handle gives 0 with ERROR_INVALID_WINDOW_HANDLE.
  EXPECT_EQ(0, GetWindowLongPtrW(wnd, GWLP_USERDATA));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
}

TEST_F(WindowTest, GeometryAndText) {
  HWND parent = make(nullptr, WS_POPUP, 100, 50, 400, 300);
  HWND child = make(parent, WS_CHILD, 10, 20, 30, 40);
  RECT r;
  // The child's rectangle is in screen coordinates: parent origin (100,50) plus (10,20) gives
  // (110,70), and the 30x40 size gives (140,110).
  ASSERT_TRUE(GetWindowRect(child, &r));
  EXPECT_EQ(110, r.left);
  EXPECT_EQ(70, r.top);
  EXPECT_EQ(140, r.right);
  EXPECT_EQ(110, r.bottom);
  // A borderless popup's client area is its whole 400x300, with origin 0.
  ASSERT_TRUE(GetClientRect(parent, &r));
  EXPECT_EQ(0, r.left);
  EXPECT_EQ(400, r.right);
  EXPECT_EQ(300, r.bottom);

  EXPECT_TRUE(SetWindowTextW(child, u"Привет"));
  WCHAR buf[4];
  // Four units hold three characters plus the terminator.
  EXPECT_EQ(3, GetWindowTextW(child, buf, 4));  // cut to fit, terminated
  EXPECT_EQ(u"При", std::u16string(buf));
  // WM_GETTEXTLENGTH still reports all six units, since the text was stored whole.
  EXPECT_EQ(6, SendMessageW(child, WM_GETTEXTLENGTH, 0, 0));
  DestroyWindow(parent);
  // The child went with its parent, so its rectangle can no longer be read.
  EXPECT_FALSE(GetWindowRect(child, &r));
}

}  // namespace
