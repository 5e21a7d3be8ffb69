// The host's check-box class and host service 40.
#include "host/checkbox.h"

#include "host/buttons.h"
#include "host/modal.h"
#include "host/services.h"

#ifndef _WIN32
#include "winapi_ext.h"
#endif

namespace {

const WCHAR* const CHECK_CLASS = U16("TBorvinCheckBox");
// Any state other than TICKED draws clear, and a click turns it into TICKED: a state of 0 becomes
// 1.
constexpr BYTE TICKED = 1;
constexpr BYTE CLEAR = 2;

TCheckInf* record_of(HWND wnd) {
  // The record pointer that create_check_box stores; it is null before that.
  return reinterpret_cast<TCheckInf*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
}

// Frame, white face and, when ticked, a tick of two strokes.
void OnPaint(HWND wnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(wnd, &ps);
  if (!dc) return;
  RECT r{};
  GetClientRect(wnd, &r);
  fill_solid(dc, r, RGB(0x7A, 0x8C, 0xA8));
  fill_solid(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, RGB(0xFF, 0xFF, 0xFF));
  const TCheckInf* box = record_of(wnd);
  if (box && box->state == TICKED) {
    int w = r.right - r.left, h = r.bottom - r.top;
    // The pen is created on every paint, and the old pen is selected back before the new one is
    // deleted, because a pen still selected into the DC should not be deleted.
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    // Tick points as fractions of the size. For a 16x16 box the stroke runs from (4,8) to (6,12)
    // and then to (12,4).
    MoveToEx(dc, w / 4, h / 2, nullptr);
    LineTo(dc, w * 2 / 5, h * 3 / 4);
    LineTo(dc, w * 3 / 4, h / 4);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
  }
  EndPaint(wnd, &ps);
}

// A press and a release on the box toggle it and call its procedure; a
// release elsewhere does not.
void OnButton(HWND wnd, bool down, LPARAM lparam) {
  // A single pressed window is shared by all boxes, so a press on one box and a release on another
  // toggles neither.
  static HWND pressed = nullptr;
  if (down) {
    pressed = wnd;
    return;
  }
  bool was_pressed = pressed == wnd;
  pressed = nullptr;
  TCheckInf* box = record_of(wnd);
  if (!was_pressed || !box || !mouse_inside(wnd, lparam)) return;
  // The state is toggled before the procedure runs, so the procedure sees the new state.
  box->state = box->state == TICKED ? CLEAR : TICKED;
  InvalidateRect(wnd, nullptr, TRUE);
  if (box->proc) box->proc();
}

LRESULT CALLBACK check_proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  try {
    switch (msg) {
      case WM_PAINT:
        OnPaint(wnd);
        return 0;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
        OnButton(wnd, msg == WM_LBUTTONDOWN, lparam);
        return 0;
    }
    return DefWindowProcW(wnd, msg, wparam, lparam);
  } catch (...) {  // nothing thrown leaves a window procedure
    return 0;
  }
}

bool register_check_class() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = check_proc;
    wc.lpszClassName = CHECK_CLASS;
    registered = RegisterClassW(&wc) != 0;
  }
  return registered;
}

int32_t value(INT n) {
  // Reads the host value as a 32-bit integer, so the appearance values used here must be stored
  // that way.
  return *static_cast<const int32_t*>(appearance_value(n));
}

bool is_check_box(HWND wnd) {
  return is_class(wnd, CHECK_CLASS);
}

struct box_list {
  HWND parent;
  std::vector<check_box_view>* boxes;
};

BOOL CALLBACK collect_box(HWND child, LPARAM lparam) {
  auto* list = reinterpret_cast<box_list*>(lparam);
  // EnumChildWindows also visits grandchildren; only boxes whose direct parent is `parent` are
  // collected.
  if (!is_check_box(child) || GetParent(child) != list->parent) return TRUE;
  check_box_view view;
  view.wnd = child;
  RECT screen{}, parent{};
  GetWindowRect(child, &screen);
  GetWindowRect(list->parent, &parent);
  // The offset from the top-left of the parent's window rectangle. A child at screen x 110 inside
  // a parent at x 100 gets left 10.
  view.box = RECT{screen.left - parent.left, screen.top - parent.top, screen.right - parent.left,
                  screen.bottom - parent.top};
#ifndef _WIN32
  // Here `ticked` comes from what was actually drawn: pending paints run first, and any drawn line
  // counts as the tick.
  if (winapi_needs_paint(child)) UpdateWindow(child);
  for (const winapi_drawn& d : winapi_window_drawing(child))
    if (d.kind == winapi_drawn_kind::line) view.ticked = true;
#else
  const TCheckInf* box = record_of(child);
  // On Windows the drawing cannot be read back, so the record's state stands in for it.
  view.ticked = box && box->state == TICKED;
#endif
  list->boxes->push_back(view);
  return TRUE;
}

}  // namespace

void create_check_box(TCheckInf* box, INT x, INT y, HWND parent) {
  // Nothing is created when the record or the parent is null, or when the class cannot be
  // registered.
  if (!box || !parent || !register_check_class()) return;
  HWND wnd =
      CreateWindowExW(0, CHECK_CLASS, U16(""), WS_CHILD | WS_VISIBLE, x, y, value(APV_CHECK_WIDTH),
                      value(APV_CHECK_HEIGHT), parent, nullptr, nullptr, nullptr);
  if (!wnd) return;
  // The record is attached only after creation, so messages handled before this point see no
  // record: the box draws clear and ignores clicks. The invalidation that follows repaints it with
  // the record.
  SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(box));
  InvalidateRect(wnd, nullptr, TRUE);
}

std::vector<check_box_view> read_check_boxes(HWND parent) {
  std::vector<check_box_view> boxes;
  box_list list{parent, &boxes};
  // A null parent gives an empty list.
  if (parent) EnumChildWindows(parent, collect_box, reinterpret_cast<LPARAM>(&list));
  return boxes;
}
