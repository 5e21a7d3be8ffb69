// Timers on the virtual clock: when WM_TIMER comes, what it calls, how the
// interval is kept, and the end of a timer.
#include <windows.h>
#include <winapi_ext.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the test window and the timer procedure saw, in order: "P" for
// WM_PAINT, "U<n>" for WM_USER + n, "W<id>" for WM_TIMER at the window
// procedure, "T<id>@<time>" for a timer procedure call.
std::vector<std::string> seen;

LRESULT CALLBACK timer_test_proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_PAINT) seen.push_back("P");
  if (msg >= WM_USER) seen.push_back("U" + std::to_string(msg - WM_USER));
  if (msg == WM_TIMER) seen.push_back("W" + std::to_string(wparam));
  return DefWindowProcW(wnd, msg, wparam, lparam);
}

void CALLBACK tick(HWND, UINT msg, UINT_PTR id, DWORD time) {
  EXPECT_EQ(static_cast<UINT>(WM_TIMER), msg);
  seen.push_back("T" + std::to_string(id) + "@" + std::to_string(time));
}

class Timers : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = timer_test_proc;
    wc.lpszClassName = u"timer_test";
    RegisterClassW(&wc);
    wnd_ = CreateWindowExW(0, u"timer_test", u"T", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                           nullptr, nullptr);
    seen.clear();
    start_ = winapi_clock();
  }
  void TearDown() override {
    DestroyWindow(wnd_);
    winapi_set_idle_handler(nullptr);
  }
  // Dispatches what GetMessageW gives until it has nothing (no idle handler).
  static void run() {
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
  }
  std::string at(DWORD ms) const { return std::to_string(start_ + ms); }

  HWND wnd_ = nullptr;
  DWORD start_ = 0;
};

TEST_F(Timers, TicksComeOnlyWhenTheClockHasPassedTheirTimeAfterPostedMessagesAndPaint) {
  ASSERT_EQ(7u, SetTimer(wnd_, 7, 30, nullptr));
  run();
  EXPECT_TRUE(seen.empty()) << "the clock has not moved";
  winapi_advance_clock(29);
  run();
  EXPECT_TRUE(seen.empty());
  winapi_advance_clock(1);
  ShowWindow(wnd_, SW_SHOW);  // waits for WM_PAINT
  PostMessageW(wnd_, WM_USER + 1, 0, 0);
  run();
  EXPECT_EQ((std::vector<std::string>{"U1", "P", "W7"}), seen);
}

TEST_F(Timers, TheProcedureIsCalledInsteadOfTheWindowProcedureWithTheClockTime) {
  SetTimer(wnd_, 1, 20, tick);
  winapi_advance_clock(25);
  EXPECT_EQ(start_ + 25, GetTickCount());
  run();
  EXPECT_EQ((std::vector<std::string>{"T1@" + at(25)}), seen);
}

TEST_F(Timers, IntervalsBelowTheMinimumAreRaisedAndTicksDoNotPileUp) {
  SetTimer(wnd_, 1, 1, tick);  // 1 ms is raised to USER_TIMER_MINIMUM
  DWORD ms = 0;
  ASSERT_TRUE(winapi_time_to_next_timer(&ms));
  EXPECT_EQ(static_cast<DWORD>(USER_TIMER_MINIMUM), ms);
  winapi_advance_clock(100);  // ten intervals: one tick
  run();
  winapi_advance_clock(9);  // the next interval counts from that tick
  run();
  winapi_advance_clock(1);
  run();
  EXPECT_EQ((std::vector<std::string>{"T1@" + at(100), "T1@" + at(110)}), seen);
}

TEST_F(Timers, TheRequestedIntervalIsKeptBesideTheOneInForce) {
  SetTimer(wnd_, 1, 1, tick);
  SetTimer(wnd_, 2, 250, tick);
  UINT ms = 0;
  ASSERT_TRUE(winapi_timer_requested_interval(wnd_, 1, &ms));
  EXPECT_EQ(1u, ms);
  ASSERT_TRUE(winapi_timer_requested_interval(wnd_, 2, &ms));
  EXPECT_EQ(250u, ms);
  KillTimer(wnd_, 1);
  EXPECT_FALSE(winapi_timer_requested_interval(wnd_, 1, &ms));
}

// The performance counter is real time: it moves while the virtual clock
// stands still; with a step set it moves exactly that step per read.
TEST(PerformanceCounter, RunsOnRealTimeOrByAFixedStep) {
  LARGE_INTEGER frequency{}, a{}, b{}, c{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(10'000'000, frequency.QuadPart);
  const DWORD clock = winapi_clock();
  QueryPerformanceCounter(&a);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  QueryPerformanceCounter(&b);
  EXPECT_GE(b.QuadPart - a.QuadPart, frequency.QuadPart / 50);  // at least the 20 ms slept
  EXPECT_EQ(clock, winapi_clock());

  winapi_set_counter_step(1500);
  QueryPerformanceCounter(&a);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  QueryPerformanceCounter(&c);
  winapi_set_counter_step(0);
  EXPECT_GE(a.QuadPart, b.QuadPart);  // never back
  EXPECT_EQ(15'000, c.QuadPart - a.QuadPart);
  QueryPerformanceCounter(&b);
  EXPECT_GE(b.QuadPart, c.QuadPart);  // real time again (5 ms passed, 3 ms counted)
}

TEST_F(Timers, EarlierDueTimersComeFirstAndSettingAgainRestartsTheInterval) {
  SetTimer(wnd_, 1, 50, nullptr);
  SetTimer(wnd_, 2, 20, nullptr);
  winapi_advance_clock(40);
  SetTimer(wnd_, 2, 20, nullptr);  // replaced: due at 60 now
  winapi_advance_clock(20);
  run();
  EXPECT_EQ((std::vector<std::string>{"W1", "W2"}), seen);
}

TEST_F(Timers, KillTimerAndDestroyWindowEndTimers) {
  SetTimer(wnd_, 1, 10, nullptr);
  EXPECT_TRUE(KillTimer(wnd_, 1));
  EXPECT_FALSE(KillTimer(wnd_, 1));
  EXPECT_FALSE(winapi_time_to_next_timer(nullptr));
  SetTimer(wnd_, 2, 10, nullptr);
  DestroyWindow(wnd_);
  EXPECT_FALSE(winapi_time_to_next_timer(nullptr));
  EXPECT_EQ(0u, SetTimer(wnd_, 3, 10, nullptr));  // no such window any more
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
}

TEST_F(Timers, ThreadTimersGetTheirOwnIdsAndFilters) {
  UINT_PTR id = SetTimer(nullptr, 0, 10, tick);
  ASSERT_NE(0u, id);
  EXPECT_EQ(id, SetTimer(nullptr, id, 20, tick));  // an existing id is kept
  winapi_advance_clock(20);
  MSG m;
  EXPECT_FALSE(PeekMessageW(&m, wnd_, 0, 0, PM_NOREMOVE)) << "a window filter sees no thread timer";
  ASSERT_TRUE(PeekMessageW(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(nullptr, m.hwnd);
  DispatchMessageW(&m);
  EXPECT_EQ((std::vector<std::string>{"T" + std::to_string(id) + "@" + at(20)}), seen);
  KillTimer(nullptr, id);
}

// A tick whose procedure opens a nested loop keeps getting ticks there, as a
// modal window inside a timer step does; a busy flag turns them away.
int steps = 0, turned_away = 0;
bool busy = false;
void CALLBACK nested_step(HWND wnd, UINT, UINT_PTR, DWORD) {
  if (busy) {
    ++turned_away;
    return;
  }
  busy = true;
  ++steps;
  int idle_calls = 0;
  winapi_set_idle_handler([&] {
    // Nobody acts: the time passes to the next tick, three times.
    DWORD ms;
    if (++idle_calls > 3 || !winapi_time_to_next_timer(&ms)) return false;
    winapi_advance_clock(ms);
    return true;
  });
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
  winapi_set_idle_handler(nullptr);
  KillTimer(wnd, 1);
  busy = false;
}

TEST_F(Timers, TicksKeepComingInANestedLoop) {
  steps = turned_away = 0;
  SetTimer(wnd_, 1, 1, nested_step);
  winapi_advance_clock(10);
  run();
  EXPECT_EQ(1, steps);
  EXPECT_EQ(3, turned_away);
  EXPECT_EQ(start_ + 40, winapi_clock());
}

}  // namespace
