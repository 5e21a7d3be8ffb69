// Window classes and windows: creation and destruction with their messages,
// the window procedure and its replacement, geometry, texts, the cursor.
#include "internal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

using namespace winapi;

namespace {

// A registered class. find_class identifies it by its atom or by its name, and CreateWindowExW
// copies its procedure and extra-byte count into each window made from it. Each class lives in its
// own heap block and is never taken out of `classes`, so window::cls stays valid even as the
// vector grows.
struct window_class {
  ATOM atom;
  std::u16string name;
  WNDPROC proc;
  int wnd_extra;
  HINSTANCE instance;
};

// One window's state, owned by the windows map. proc starts as the class procedure and can be
// replaced through SetWindowLongPtrW. extra holds cbWndExtra zeroed bytes, which the
// Get/SetWindowLong calls read and write at nonnegative indexes.
struct window {
  HWND handle;
  const window_class* cls;
  WNDPROC proc;
  DWORD style;
  DWORD ex_style;
  HWND parent;  // the parent of a child window, the owner of any other
  HMENU menu;   // the menu of a top-level window (a child has an id instead)
  LONG_PTR id;
  HINSTANCE instance;
  LONG_PTR user_data = 0;
  RECT rect;  // relative to the parent's client area for a child, else the screen
  std::u16string text;
  std::vector<unsigned char> extra;
  HRGN region = nullptr;  // owned by the window (SetWindowRgn)
  // Set on entry to destroy, so a WM_DESTROY or WM_NCDESTROY handler that calls DestroyWindow on
  // this same window returns at once instead of recursing.
  bool destroying = false;
};

std::vector<std::unique_ptr<window_class>> classes;
// Atoms are given out one per registered class, counting up from here, and are never reused.
ATOM next_atom = 0xC000;
// Keyed by the handle value. std::map iterates in ascending handle order, and dependents,
// all_windows and EnumChildWindows all see windows in that order.
std::map<uintptr_t, std::unique_ptr<window>> windows;

// Defaults until winapi_set_screen replaces them. The work area is the screen less its bottom 40
// pixels.
RECT screen = {0, 0, 1024, 768};
RECT work_area = {0, 0, 1024, 728};
POINT cursor = {0, 0};
// Only recorded: SetCursor swaps it and winapi_current_cursor reports it.
HCURSOR current_cursor = nullptr;

// Folds only A–Z, so "Button" matches "BUTTON", but letters outside ASCII must match exactly.
// Different lengths fail before any unit is compared.
bool same_class_name(const std::u16string& a, const WCHAR* b) {
  size_t n = unit_length(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    WCHAR x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y) return false;
  }
  return true;
}

// A class by name or by atom (a "name" pointer below 0x10000).
const window_class* find_class(LPCWSTR name) {
  // Below 0x10000 the pointer is an atom and is never dereferenced. Classes are searched in
  // registration order.
  auto value = reinterpret_cast<uintptr_t>(name);
  for (const auto& c : classes) {
    if (value < 0x10000 ? c->atom == value : same_class_name(c->name, name)) return c.get();
  }
  return nullptr;
}

// Sets ERROR_INVALID_WINDOW_HANDLE on a miss, so callers that return after a failed lookup leave
// that error for GetLastError. window_exists sets no error.
window* find_window(HWND wnd) {
  auto it = windows.find(reinterpret_cast<uintptr_t>(wnd));
  if (it == windows.end()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return it->second.get();
}

bool is_child(const window* w) {
  return (w->style & WS_CHILD) != 0;
}

// Screen position of a window's client area (there is no non-client area).
POINT client_origin(const window* w) {
  // Recurses up the chain of WS_CHILD windows, adding each parent's origin. Example: parent at
  // (100,50) on the screen and child rect starting at (10,20) gives (110,70). If a parent is
  // missing, the sum stops at that level.
  POINT p = {w->rect.left, w->rect.top};
  if (is_child(w)) {
    if (window* parent = find_window(w->parent)) {
      POINT q = client_origin(parent);
      p.x += q.x;
      p.y += q.y;
    }
  }
  return p;
}

// Calls the current procedure directly and synchronously, with no queue. For an unknown window it
// returns 0, which CreateWindowExW treats as a refused WM_NCCREATE.
LRESULT send(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  WNDPROC proc = window_proc(wnd);
  return proc != nullptr ? proc(wnd, msg, wparam, lparam) : 0;
}

// Windows whose parent or owner is wnd, in creation order.
std::vector<HWND> dependents(HWND wnd) {
  // Matches the parent field, which holds an owner for non-child windows, so destroying an owner
  // also destroys the popups it owns.
  std::vector<HWND> out;
  for (const auto& [value, w] : windows)
    if (w->parent == wnd) out.push_back(w->handle);
  return out;
}

void destroy(HWND wnd) {
  window* w = find_window(wnd);
  if (w == nullptr || w->destroying) return;
  w->destroying = true;
  // WM_DESTROY goes to the window first and then to its children as they are
  // destroyed; WM_NCDESTROY comes last, after the children are gone.
  send(wnd, WM_DESTROY, 0, 0);
  // The list is a snapshot taken before any child is destroyed. A child already gone by its turn
  // is skipped by find_window inside destroy.
  for (HWND child : dependents(wnd)) destroy(child);
  send(wnd, WM_NCDESTROY, 0, 0);
  // Pending messages, paint state and timers are dropped only after WM_NCDESTROY, so handlers
  // running until then can still use them.
  discard_messages(wnd);
  forget_painting(wnd);
  forget_timers(wnd);
  // Looked up again instead of reusing w, because procedures ran in between.
  if ((w = find_window(wnd)) != nullptr) {
    if (!is_child(w) && w->menu != nullptr) destroy_menu(w->menu);
    // The region is only marked as no longer owned, not freed here.
    if (w->region != nullptr) set_region_owned(w->region, false);
    windows.erase(reinterpret_cast<uintptr_t>(wnd));
  }
}

// Offset of a value in a window's extra bytes; -1 when it does not fit.
int extra_offset(const window* w, int index, size_t size) {
  // Example: with 8 extra bytes and size 8, index 0 fits, but index 4 needs bytes up to 12 and
  // gets -1. Negative indexes always fail here.
  if (index < 0 || static_cast<size_t>(index) + size > w->extra.size()) return -1;
  return index;
}

}  // namespace

namespace winapi {

// Returns the replacement procedure, if one was set, rather than the class procedure.
WNDPROC window_proc(HWND wnd) {
  window* w = find_window(wnd);
  return w != nullptr ? w->proc : nullptr;
}

bool window_exists(HWND wnd) {
  return windows.count(reinterpret_cast<uintptr_t>(wnd)) != 0;
}

POINT cursor_position() {
  return cursor;
}

std::vector<HWND> all_windows() {
  std::vector<HWND> out;
  for (const auto& [value, w] : windows) out.push_back(w->handle);
  return out;
}

}  // namespace winapi

extern "C" {

// The class name must be a real string; an atom-valued pointer is refused. The duplicate check is
// the same case-insensitive match find_class uses.
WINAPI_EXPORT ATOM WINAPI RegisterClassW(const WNDCLASSW* wnd_class) {
  if (wnd_class == nullptr || wnd_class->lpfnWndProc == nullptr ||
      wnd_class->lpszClassName == nullptr ||
      reinterpret_cast<uintptr_t>(wnd_class->lpszClassName) < 0x10000 ||
      wnd_class->cbWndExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (find_class(wnd_class->lpszClassName) != nullptr) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_unique<window_class>();
  c->atom = next_atom++;
  c->name.assign(wnd_class->lpszClassName, unit_length(wnd_class->lpszClassName));
  c->proc = wnd_class->lpfnWndProc;
  c->wnd_extra = wnd_class->cbWndExtra;
  c->instance = wnd_class->hInstance;
  classes.push_back(std::move(c));
  return classes.back()->atom;
}

WINAPI_EXPORT HWND WINAPI CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name,
                                          DWORD style, int x, int y, int width, int height,
                                          HWND parent, HMENU menu, HINSTANCE instance,
                                          LPVOID param) {
  const window_class* cls = class_name != nullptr ? find_class(class_name) : nullptr;
  if (cls == nullptr) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if ((style & WS_CHILD) && parent == nullptr) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  // find_window has already set ERROR_INVALID_WINDOW_HANDLE.
  if (parent != nullptr && find_window(parent) == nullptr) return nullptr;
  // CW_USEDEFAULT: a top-level window goes to the screen's corner with a
  // default size; a child gets zeros.
  bool child = (style & WS_CHILD) != 0;
  // CW_USEDEFAULT in x resets y as well, whatever y held.
  if (x == CW_USEDEFAULT) x = y = 0;
  // Example: on the default 1024×768 screen, a top-level window gets 768×576. The height argument
  // is ignored whenever width is CW_USEDEFAULT.
  if (width == CW_USEDEFAULT) {
    width = child ? 0 : (screen.right - screen.left) * 3 / 4;
    height = child ? 0 : (screen.bottom - screen.top) * 3 / 4;
  }
  auto w = std::make_unique<window>();
  w->handle = reinterpret_cast<HWND>(new_handle_value());
  w->cls = cls;
  w->proc = cls->proc;
  w->style = style;
  w->ex_style = ex_style;
  w->parent = parent;
  // For a child, the menu argument is its id.
  w->menu = child ? nullptr : menu;
  w->id = child ? reinterpret_cast<LONG_PTR>(menu) : 0;
  w->instance = instance;
  w->rect = RECT{x, y, x + width, y + height};
  w->extra.assign(static_cast<size_t>(cls->wnd_extra), 0);
  HWND wnd = w->handle;
  // The window is stored before any message is sent, so its procedure can already query it during
  // WM_NCCREATE.
  windows[reinterpret_cast<uintptr_t>(wnd)] = std::move(w);

  // Fields follow CREATESTRUCTW order (params, instance, menu, parent, cy, cx, y, x, style, name,
  // class, exstyle) and carry the geometry after the defaults were applied.
  CREATESTRUCTW cs = {
      param,       instance,   menu,    parent, height, width, y, x, static_cast<LONG>(style),
      window_name, class_name, ex_style};
  // A zero reply goes through full destruction, so the procedure still sees WM_DESTROY and
  // WM_NCDESTROY. The window text is set only if the procedure passes WM_NCCREATE on to
  // DefWindowProcW.
  if (!send(wnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    destroy(wnd);
    return nullptr;
  }
  // Each step checks existence again, because the procedure may have destroyed the window during
  // the message.
  if (!window_exists(wnd)) return nullptr;
  if (send(wnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    destroy(wnd);
    return nullptr;
  }
  if (!window_exists(wnd)) return nullptr;
  // Sent once with the initial geometry. MAKELPARAM keeps only the low 16 bits of each value.
  send(wnd, WM_SIZE, 0, MAKELPARAM(width, height));
  send(wnd, WM_MOVE, 0, MAKELPARAM(x, y));
  if ((style & WS_VISIBLE) && window_exists(wnd)) {
    invalidate(wnd, nullptr, true);
    send(wnd, WM_SHOWWINDOW, TRUE, 0);
  }
  return window_exists(wnd) ? wnd : nullptr;
}

WINAPI_EXPORT BOOL WINAPI DestroyWindow(HWND wnd) {
  if (find_window(wnd) == nullptr) return FALSE;
  destroy(wnd);
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI IsWindow(HWND wnd) {
  return window_exists(wnd) ? TRUE : FALSE;
}

WINAPI_EXPORT LRESULT WINAPI DefWindowProcW(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  window* w = find_window(wnd);
  if (w == nullptr) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      if (cs != nullptr && cs->lpszName != nullptr)
        w->text.assign(cs->lpszName, unit_length(cs->lpszName));
      return TRUE;
    }
    case WM_SETTEXT: {
      auto* text = reinterpret_cast<const WCHAR*>(lparam);
      if (text == nullptr)
        w->text.clear();
      else
        w->text.assign(text, unit_length(text));
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<WCHAR*>(lparam);
      if (wparam == 0 || out == nullptr) return 0;
      // Leaves room for the terminator. Example: a 5-unit buffer and the text "Hello!" (6 units)
      // copy 4 units and a 0, and return 4.
      size_t n = std::min<size_t>(w->text.size(), wparam - 1);
      std::copy(w->text.begin(), w->text.begin() + n, out);
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
      DestroyWindow(wnd);
      return 0;
    // The BeginPaint/EndPaint pair clears the window's invalid area, so WM_PAINT is not left
    // pending.
    case WM_PAINT: {  // validates the window
      PAINTSTRUCT ps;
      if (BeginPaint(wnd, &ps)) EndPaint(wnd, &ps);
      return 0;
    }
    default:
      return 0;
  }
}

// Lets a replacement procedure forward messages to the one it replaced, which is the value
// SetWindowLongPtrW returned.
WINAPI_EXPORT LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND wnd, UINT msg, WPARAM wparam,
                                             LPARAM lparam) {
  return proc != nullptr ? proc(wnd, msg, wparam, lparam) : 0;
}

WINAPI_EXPORT LONG_PTR WINAPI GetWindowLongPtrW(HWND wnd, int index) {
  window* w = find_window(wnd);
  if (w == nullptr) return 0;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA:
      return w->user_data;
    case GWL_STYLE:
      // Going through LONG sign-extends, so a style with the top bit set (WS_POPUP) reads back as
      // a negative value.
      return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(w->ex_style);
    case GWLP_ID:
      return w->id;
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w->parent);
  }
  // Any other negative index fails here with ERROR_INVALID_INDEX.
  int at = extra_offset(w, index, sizeof(LONG_PTR));
  if (at < 0) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  LONG_PTR value;
  std::memcpy(&value, w->extra.data() + at, sizeof value);
  return value;
}

WINAPI_EXPORT LONG_PTR WINAPI SetWindowLongPtrW(HWND wnd, int index, LONG_PTR value) {
  window* w = find_window(wnd);
  if (w == nullptr) return 0;
  LONG_PTR old;
  switch (index) {
    // The new procedure is used by the very next send, including messages sent while a call is
    // still running.
    case GWLP_WNDPROC:
      // A null procedure would leave the window unable to answer anything.
      if (value == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_USERDATA:
      old = w->user_data;
      w->user_data = value;
      return old;
    case GWL_STYLE:
      old = static_cast<LONG>(w->style);
      w->style = static_cast<DWORD>(value);
      return old;
    case GWL_EXSTYLE:
      old = static_cast<LONG>(w->ex_style);
      w->ex_style = static_cast<DWORD>(value);
      return old;
    case GWLP_ID:
      old = w->id;
      w->id = value;
      return old;
  }
  // Indexes not handled above, such as GWLP_HINSTANCE or GWLP_HWNDPARENT, arrive here with a
  // negative value, and extra_offset refuses them.
  int at = extra_offset(w, index, sizeof(LONG_PTR));
  if (at < 0) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  std::memcpy(&old, w->extra.data() + at, sizeof old);
  std::memcpy(w->extra.data() + at, &value, sizeof value);
  return old;
}

namespace {

// The 32-bit window value at `index`: the window and the offset of an extra
// value (index >= 0) into the window's extra bytes, or -1 with the last
// error set. A 32-bit value cannot hold a procedure of a 64-bit process: as
// on Win64, GWL_WNDPROC is refused and only the ...LongPtrW calls give it.
window* long_slot(HWND wnd, int index, int& at) {
  at = -1;
  // Applies only where pointers are wider than LONG, as in 64-bit builds.
  if (sizeof(void*) > sizeof(LONG) && index == GWL_WNDPROC) {
    // For an unknown window, find_window has already set ERROR_INVALID_WINDOW_HANDLE.
    if (find_window(wnd) != nullptr) SetLastError(ERROR_INVALID_INDEX);
    return nullptr;
  }
  window* w = find_window(wnd);
  // A negative index returns the window with at still -1; the callers then forward to the LongPtr
  // calls.
  if (w == nullptr || index < 0) return w;
  // Checks against a 4-byte value. Example: with 4 extra bytes, index 0 fits here, while
  // GetWindowLongPtrW at index 0 needs 8 bytes and fails.
  at = extra_offset(w, index, sizeof(LONG));
  if (at < 0) {
    SetLastError(ERROR_INVALID_INDEX);
    return nullptr;
  }
  return w;
}

}  // namespace

WINAPI_EXPORT LONG WINAPI GetWindowLongW(HWND wnd, int index) {
  int at;
  window* w = long_slot(wnd, index, at);
  if (w == nullptr) return 0;
  if (index >= 0) {
    LONG value;
    std::memcpy(&value, w->extra.data() + at, sizeof value);
    return value;
  }
  // The pointer-sized result is truncated to LONG.
  return static_cast<LONG>(GetWindowLongPtrW(wnd, index));
}

WINAPI_EXPORT LONG WINAPI SetWindowLongW(HWND wnd, int index, LONG value) {
  int at;
  window* w = long_slot(wnd, index, at);
  if (w == nullptr) return 0;
  if (index >= 0) {
    LONG old;
    std::memcpy(&old, w->extra.data() + at, sizeof old);
    std::memcpy(w->extra.data() + at, &value, sizeof value);
    return old;
  }
  return static_cast<LONG>(SetWindowLongPtrW(wnd, index, value));
}

WINAPI_EXPORT BOOL WINAPI GetWindowRect(HWND wnd, LPRECT rect) {
  window* w = find_window(wnd);
  if (w == nullptr) return FALSE;
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // There is no non-client area, so the window rect is the client rect placed on the screen.
  // Example: a child rect (10,20,110,70) under a parent at (100,50) gives (110,70,210,120).
  POINT origin = client_origin(w);
  *rect = RECT{origin.x, origin.y, origin.x + (w->rect.right - w->rect.left),
               origin.y + (w->rect.bottom - w->rect.top)};
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI GetClientRect(HWND wnd, LPRECT rect) {
  window* w = find_window(wnd);
  if (w == nullptr) return FALSE;
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  return TRUE;
}

WINAPI_EXPORT HWND WINAPI GetParent(HWND wnd) {
  window* w = find_window(wnd);
  if (w == nullptr) return nullptr;
  // A child's parent, or a popup's owner; an overlapped window has none.
  if (is_child(w) || (w->style & WS_POPUP)) return w->parent;
  return nullptr;
}

WINAPI_EXPORT BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC func, LPARAM lparam) {
  if (func == nullptr) return FALSE;
  // Children first found, then each child's own children after it.
  std::vector<HWND> children;
  // Only WS_CHILD windows are collected. CreateWindowExW refuses a WS_CHILD window without a
  // parent, so a null parent finds none. The snapshot is taken before any callback runs.
  for (const auto& [value, w] : windows)
    if (is_child(w.get()) && w->parent == parent) children.push_back(w->handle);
  for (HWND child : children) {
    if (!window_exists(child)) continue;
    if (!func(child, lparam)) return FALSE;
    // Depth-first: each child's descendants are visited right after it. A FALSE from the callback
    // at any depth stops the whole walk.
    if (!EnumChildWindows(child, func, lparam)) return FALSE;
  }
  return TRUE;
}

WINAPI_EXPORT int WINAPI GetClassNameW(HWND wnd, LPWSTR class_name, int max_count) {
  window* w = find_window(wnd);
  if (w == nullptr) return 0;
  if (class_name == nullptr || max_count <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Truncates the same way as WM_GETTEXT and returns the number of units copied, without the
  // terminator.
  size_t n = std::min<size_t>(w->cls->name.size(), static_cast<size_t>(max_count) - 1);
  std::copy(w->cls->name.begin(), w->cls->name.begin() + n, class_name);
  class_name[n] = 0;
  return static_cast<int>(n);
}

WINAPI_EXPORT BOOL WINAPI SetWindowTextW(HWND wnd, LPCWSTR text) {
  if (find_window(wnd) == nullptr) return FALSE;
  // Goes through WM_SETTEXT so the procedure can intercept the change.
  return send(wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

WINAPI_EXPORT int WINAPI GetWindowTextW(HWND wnd, LPWSTR text, int max_count) {
  if (find_window(wnd) == nullptr) return 0;
  if (text == nullptr || max_count <= 0) return 0;
  // The buffer holds an empty string even if the procedure writes nothing.
  text[0] = 0;
  return static_cast<int>(
      send(wnd, WM_GETTEXT, static_cast<WPARAM>(max_count), reinterpret_cast<LPARAM>(text)));
}

WINAPI_EXPORT BOOL WINAPI IsWindowVisible(HWND wnd) {
  window* w = find_window(wnd);
  if (w == nullptr || !(w->style & WS_VISIBLE)) return FALSE;
  // A child is visible only while its parents are.
  return is_child(w) ? IsWindowVisible(w->parent) : TRUE;
}

WINAPI_EXPORT BOOL WINAPI ShowWindow(HWND wnd, int cmd_show) {
  window* w = find_window(wnd);
  if (w == nullptr) return FALSE;
  bool was_visible = (w->style & WS_VISIBLE) != 0;
  // Every command other than SW_HIDE shows the window. The return value is the visibility before
  // the call.
  bool show = cmd_show != SW_HIDE;
  if (show != was_visible) {
    // WM_SHOWWINDOW comes before the change, as on Windows.
    send(wnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // The procedure may have destroyed the window while handling WM_SHOWWINDOW.
    if ((w = find_window(wnd)) == nullptr) return was_visible ? TRUE : FALSE;
    if (show) {
      w->style |= WS_VISIBLE;
      invalidate(wnd, nullptr, true);
    } else {
      w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    }
  }
  return was_visible ? TRUE : FALSE;
}

WINAPI_EXPORT BOOL WINAPI SetWindowPos(HWND wnd, HWND /*insert_after*/, int x, int y, int cx,
                                       int cy, UINT flags) {
  window* w = find_window(wnd);
  if (w == nullptr) return FALSE;
  RECT old = w->rect;
  RECT now = old;
  // A move keeps the old size. insert_after is ignored, so the order among windows never changes.
  if (!(flags & SWP_NOMOVE))
    now = RECT{x, y, x + (old.right - old.left), y + (old.bottom - old.top)};
  if (!(flags & SWP_NOSIZE)) {
    // Negative sizes become zero.
    now.right = now.left + std::max(cx, 0);
    now.bottom = now.top + std::max(cy, 0);
  }
  w->rect = now;
  bool moved = now.left != old.left || now.top != old.top;
  bool sized = (now.right - now.left) != (old.right - old.left) ||
               (now.bottom - now.top) != (old.bottom - old.top);
  // Messages go out only for what changed, WM_SIZE before WM_MOVE, each after the rect is already
  // stored.
  if (sized) send(wnd, WM_SIZE, 0, MAKELPARAM(now.right - now.left, now.bottom - now.top));
  if (moved && window_exists(wnd)) send(wnd, WM_MOVE, 0, MAKELPARAM(now.left, now.top));
  if (!window_exists(wnd)) return TRUE;
  // Shown or hidden after the geometry change, so the WM_SHOWWINDOW handler sees the new position.
  if (flags & SWP_SHOWWINDOW) ShowWindow(wnd, SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(wnd, SW_HIDE);
  if ((moved || sized) && !(flags & SWP_NOREDRAW) && window_exists(wnd))
    invalidate(wnd, nullptr, true);
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI MoveWindow(HWND wnd, int x, int y, int width, int height, BOOL repaint) {
  // repaint FALSE maps to SWP_NOREDRAW, which skips the invalidation at the end of SetWindowPos.
  return SetWindowPos(wnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

WINAPI_EXPORT BOOL WINAPI SystemParametersInfoW(UINT action, UINT /*ui_param*/, PVOID pv_param,
                                                UINT /*win_ini*/) {
  // SPI_GETWORKAREA is the only action supported; every other action fails.
  if (action != SPI_GETWORKAREA || pv_param == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *static_cast<RECT*>(pv_param) = work_area;
  return TRUE;
}

WINAPI_EXPORT int WINAPI SetWindowRgn(HWND wnd, HRGN region, BOOL redraw) {
  window* w = find_window(wnd);
  if (w == nullptr) return 0;
  // A new region is taken only if free_region accepts it. Otherwise the window keeps its current
  // region. Setting the same region again skips this check.
  if (region != nullptr && region != w->region && !free_region(region)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // The previous region is released back to its unowned state, not freed.
  if (w->region != nullptr && w->region != region) set_region_owned(w->region, false);
  w->region = region;
  if (region != nullptr) set_region_owned(region, true);
  if (redraw) invalidate(wnd, nullptr, true);
  return 1;
}

WINAPI_EXPORT HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR cursor_name) {
  // The system's cursors are shared: one handle per cursor, always the same.
  static std::map<uintptr_t, HCURSOR> system_cursors;
  auto id = reinterpret_cast<uintptr_t>(cursor_name);
  // Only these four ids are known, and only with a null instance.
  bool known = id == 32512 || id == 32513 || id == 32514 || id == 32649;
  if (instance != nullptr || !known) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Each id gets one handle, created on first use and cached in the static map, so repeated loads
  // compare equal.
  HCURSOR& cursor_handle = system_cursors[id];
  if (cursor_handle == nullptr) cursor_handle = reinterpret_cast<HCURSOR>(new_handle_value());
  return cursor_handle;
}

WINAPI_EXPORT HCURSOR WINAPI SetCursor(HCURSOR cursor_handle) {
  // Returns the previous cursor. The new one is not validated.
  return std::exchange(current_cursor, cursor_handle);
}

WINAPI_EXPORT BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (point == nullptr) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  *point = cursor;
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI SetCursorPos(int x, int y) {
  // The cursor stays on the screen, as on Windows.
  cursor.x = std::max<LONG>(screen.left, std::min<LONG>(x, screen.right - 1));
  cursor.y = std::max<LONG>(screen.top, std::min<LONG>(y, screen.bottom - 1));
  return TRUE;
}

}  // extern "C"

WINAPI_EXPORT void winapi_set_screen(const RECT& new_screen, const RECT& new_work_area) {
  screen = new_screen;
  work_area = new_work_area;
  // Clamps the existing cursor position to the new screen.
  SetCursorPos(cursor.x, cursor.y);
}

WINAPI_EXPORT bool winapi_window_region(HWND wnd, RECT* box, SIZE* corner) {
  // Looks in the map directly rather than through find_window, so an unknown window sets no last
  // error.
  auto it = windows.find(reinterpret_cast<uintptr_t>(wnd));
  if (it == windows.end() || it->second->region == nullptr) return false;
  return region_shape(it->second->region, box, corner);
}

WINAPI_EXPORT HCURSOR winapi_current_cursor() {
  return current_cursor;
}
