// The message queue of the one user-interface thread. Posted messages wait
// in order; sent messages call the procedure at once. There is no other
// thread, so a message can only come from the program itself (or from the
// idle handler that drives it): GetMessageW never blocks.
#include "internal.h"
#include "winapi_ext.h"

#include <cstdio>
#include <deque>

using namespace winapi;

namespace {

std::deque<MSG> queue;
bool quit_posted = false;
int quit_code = 0;
winapi_idle_handler idle_handler;
bool in_idle_handler = false;

// The shift key as TranslateMessage last saw it.
bool shift_down = false;

bool matches(const MSG& m, HWND wnd, UINT filter_min, UINT filter_max) {
  // (HWND)-1 asks for thread messages only; null for any message.
  if (wnd == reinterpret_cast<HWND>(-1)) {
    if (m.hwnd != nullptr) return false;
  } else if (wnd != nullptr && m.hwnd != wnd) {
    return false;
  }
  if (filter_min == 0 && filter_max == 0) return true;
  return m.message >= filter_min && m.message <= filter_max;
}

// Finds the next message for the filter: posted messages first, in order,
// then a pending WM_QUIT once no posted message is left for the filter, then
// WM_PAINT.
bool next_message(MSG* msg, HWND wnd, UINT filter_min, UINT filter_max, bool remove) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!matches(*it, wnd, filter_min, filter_max)) continue;
    *msg = *it;
    if (remove) queue.erase(it);
    return true;
  }
  // WM_QUIT belongs to no window: it passes any message range, but a filter
  // on one window never sees it.
  if (quit_posted && (wnd == nullptr || wnd == reinterpret_cast<HWND>(-1))) {
    *msg =
        MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quit_code), 0, message_time(), cursor_position()};
    if (remove) quit_posted = false;
    return true;
  }
  // Then WM_PAINT for a visible window that waits for it. It is not queued:
  // it comes again and again until the window is painted (validated).
  bool paint_wanted =
      (filter_min == 0 && filter_max == 0) || (WM_PAINT >= filter_min && WM_PAINT <= filter_max);
  HWND painted = nullptr;
  if (paint_wanted && wnd != reinterpret_cast<HWND>(-1) && pending_paint(wnd, &painted)) {
    *msg = MSG{painted, WM_PAINT, 0, 0, message_time(), cursor_position()};
    return true;
  }
  // Last, WM_TIMER for a timer whose time has come.
  return next_timer_message(msg, wnd, filter_min, filter_max, remove);
}

// Character of a key for WM_CHAR, or 0 for a key that types none.
WCHAR key_char(WPARAM key) {
  if (key >= 'A' && key <= 'Z') return static_cast<WCHAR>(shift_down ? key : key + ('a' - 'A'));
  if (key >= '0' && key <= '9' && !shift_down) return static_cast<WCHAR>(key);
  switch (key) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE:
      return static_cast<WCHAR>(key);
    default:
      return 0;
  }
}

}  // namespace

namespace winapi {

void discard_messages(HWND wnd) {
  std::erase_if(queue, [wnd](const MSG& m) { return m.hwnd == wnd; });
}

}  // namespace winapi

extern "C" {

WINAPI_EXPORT BOOL WINAPI PostMessageW(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (wnd != nullptr && !window_exists(wnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  queue.push_back(MSG{wnd, msg, wparam, lparam, message_time(), cursor_position()});
  return TRUE;
}

WINAPI_EXPORT LRESULT WINAPI SendMessageW(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  WNDPROC proc = window_proc(wnd);
  if (proc == nullptr) return 0;
  return proc(wnd, msg, wparam, lparam);
}

WINAPI_EXPORT BOOL WINAPI PeekMessageW(LPMSG msg, HWND wnd, UINT filter_min, UINT filter_max,
                                       UINT remove_msg) {
  if (msg == nullptr) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  return next_message(msg, wnd, filter_min, filter_max, (remove_msg & PM_REMOVE) != 0) ? TRUE
                                                                                       : FALSE;
}

WINAPI_EXPORT BOOL WINAPI GetMessageW(LPMSG msg, HWND wnd, UINT filter_min, UINT filter_max) {
  if (msg == nullptr) {
    SetLastError(ERROR_NOACCESS);
    return -1;
  }
  if (wnd != nullptr && wnd != reinterpret_cast<HWND>(-1) && !window_exists(wnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  for (;;) {
    if (next_message(msg, wnd, filter_min, filter_max, true)) return msg->message != WM_QUIT;
    // Nothing is waiting. Only the idle handler can still produce a message;
    // without one the wait would last forever, so the loop is ended instead.
    bool more = false;
    if (idle_handler && !in_idle_handler) {
      in_idle_handler = true;
      try {
        more = idle_handler();
      } catch (...) {
        more = false;
      }
      in_idle_handler = false;
    }
    if (!more) {
      *msg = MSG{nullptr, WM_QUIT, 0, 0, message_time(), cursor_position()};
      return FALSE;
    }
  }
}

WINAPI_EXPORT LRESULT WINAPI DispatchMessageW(const MSG* msg) {
  if (msg == nullptr) return 0;
  // A timer's procedure is called instead of the window procedure.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  if (msg->hwnd == nullptr) return 0;  // thread messages have no procedure
  WNDPROC proc = window_proc(msg->hwnd);
  if (proc == nullptr) return 0;
  return proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

WINAPI_EXPORT BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (msg == nullptr) return FALSE;
  if (msg->message == WM_KEYUP) {
    if (msg->wParam == VK_SHIFT) shift_down = false;
    return TRUE;
  }
  if (msg->message != WM_KEYDOWN) return FALSE;
  if (msg->wParam == VK_SHIFT) shift_down = true;
  // The character is read next, before anything posted earlier.
  if (WCHAR c = key_char(msg->wParam))
    queue.push_front(MSG{msg->hwnd, WM_CHAR, c, msg->lParam, message_time(), cursor_position()});
  return TRUE;
}

WINAPI_EXPORT void WINAPI PostQuitMessage(int exit_code) {
  quit_posted = true;
  quit_code = exit_code;
}

}  // extern "C"

WINAPI_EXPORT void winapi_set_idle_handler(winapi_idle_handler handler) {
  idle_handler = std::move(handler);
}
