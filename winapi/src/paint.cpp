// Painting: which windows wait for WM_PAINT (their update rectangle),
// BeginPaint/EndPaint, and each window's drawing record.
#include "internal.h"
#include "winapi_ext.h"

#include <algorithm>
#include <map>

using namespace winapi;

namespace {

// One per window handle, made on first use by state_of. invalidate sets restart_record rather than
// clearing the record, so the old drawing stays readable until the first new item is recorded.
struct paint_state {
  bool invalid = false;         // waits for WM_PAINT
  bool erase = false;           // the background must be erased by the painter
  bool restart_record = false;  // the next drawing starts the record afresh
  RECT update = {0, 0, 0, 0};   // bounding box of the invalidated parts
  std::vector<winapi_drawn> record;
};

// Keyed by the handle value. Any call through state_of adds an entry; only forget_painting removes
// one.
std::map<uintptr_t, paint_state> states;

paint_state& state_of(HWND wnd) {
  return states[reinterpret_cast<uintptr_t>(wnd)];
}

RECT client_rect(HWND wnd) {
  RECT r{};
  GetClientRect(wnd, &r);
  return r;
}

RECT bounding(const RECT& a, const RECT& b) {
  // An empty first box yields the second unchanged, so the first invalidation after validate takes
  // its rectangle as is. With update {0,0,0,0} and rect {10,10,20,20} the result is {10,10,20,20},
  // not {0,0,20,20}. The second box is not checked for emptiness.
  if (a.right <= a.left || a.bottom <= a.top) return b;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// The pixels an item covers, as a rectangle without its right and bottom
// edges. A line covers its pixel rows and columns but for its end point.
RECT covered(const winapi_drawn& item) {
  const RECT& b = item.box;
  if (item.kind != winapi_drawn_kind::line) return b;
  // A vertical line with box {5,3,5,9} gives left 5, top 3, right max(5,6) = 6 and bottom max(9,4)
  // = 9. That is {5,3,6,9}: one column wide, with row 9 (the end point) left out.
  LONG left = std::min(b.left, b.right), top = std::min(b.top, b.bottom);
  return RECT{left, top, std::max(std::max(b.left, b.right), left + 1),
              std::max(std::max(b.top, b.bottom), top + 1)};
}

bool inside(const winapi_drawn& item, const RECT& area) {
  RECT r = covered(item);
  return r.left >= area.left && r.right <= area.right && r.top >= area.top &&
         r.bottom <= area.bottom;
}

// Every field is compared, so only an exact repeat counts as the same item.
bool same(const winapi_drawn& a, const winapi_drawn& b) {
  return a.kind == b.kind && a.box.left == b.box.left && a.box.top == b.box.top &&
         a.box.right == b.box.right && a.box.bottom == b.box.bottom && a.colour == b.colour &&
         a.text == b.text && a.pen_width == b.pen_width;
}

// The record and restart_record are left alone, so a validated window keeps showing its last
// drawing.
void validate(HWND wnd) {
  paint_state& s = state_of(wnd);
  s.invalid = false;
  s.erase = false;
  s.update = RECT{0, 0, 0, 0};
}

bool send_paint_if_needed(HWND wnd) {
  if (!window_exists(wnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  // WM_PAINT is sent straight to the procedure and does not go through the queue. A hidden window
  // stays invalid.
  if (state_of(wnd).invalid && IsWindowVisible(wnd)) SendMessageW(wnd, WM_PAINT, 0, 0);
  return true;
}

}  // namespace

namespace winapi {

bool drawing_record_paused = false;

// The erase request is ORed in and stays set until validate clears it.
void invalidate(HWND wnd, const RECT* rect, bool erase) {
  paint_state& s = state_of(wnd);
  RECT whole = client_rect(wnd);
  s.update = bounding(s.update, rect != nullptr ? *rect : whole);
  s.invalid = true;
  s.erase = s.erase || erase;
  s.restart_record = true;
}

// Items are appended, so the record keeps drawing order. Redrawing an identical item moves it to
// the end rather than doubling it.
void record_drawing(HWND wnd, winapi_drawn item) {
  if (drawing_record_paused || !window_exists(wnd)) return;
  paint_state& s = state_of(wnd);
  if (s.restart_record) {
    s.record.clear();
    s.restart_record = false;
  }
  // A fill removes every earlier item it wholly covers. A fill {0,0,100,100} removes a line
  // {10,10,50,10}, which covers {10,10,50,11}.
  std::erase_if(s.record, [&](const winapi_drawn& old) {
    return same(old, item) || (item.kind == winapi_drawn_kind::fill && inside(old, item.box));
  });
  s.record.push_back(std::move(item));
}

// Entries are scanned in handle-value order and the first invalid, visible match wins. Nothing is
// removed here, so the same window comes back until it is validated.
bool pending_paint(HWND filter, HWND* wnd) {
  for (const auto& [value, s] : states) {
    auto candidate = reinterpret_cast<HWND>(value);
    if (!s.invalid || (filter != nullptr && filter != candidate)) continue;
    if (!IsWindowVisible(candidate)) continue;
    *wnd = candidate;
    return true;
  }
  return false;
}

void forget_painting(HWND wnd) {
  states.erase(reinterpret_cast<uintptr_t>(wnd));
}

}  // namespace winapi

extern "C" {

WINAPI_EXPORT BOOL WINAPI InvalidateRect(HWND wnd, const RECT* rect, BOOL erase) {
  // With a null window the rect is ignored and each window's whole client area is invalidated.
  if (wnd == nullptr) {  // every window
    for (HWND w : all_windows()) invalidate(w, nullptr, erase != FALSE);
    return TRUE;
  }
  if (!window_exists(wnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  invalidate(wnd, rect, erase != FALSE);
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI ValidateRect(HWND wnd, const RECT* /*rect*/) {
  if (!window_exists(wnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  validate(wnd);  // any part validates the whole window: there is no region
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI UpdateWindow(HWND wnd) {
  return send_paint_if_needed(wnd) ? TRUE : FALSE;
}

WINAPI_EXPORT BOOL WINAPI RedrawWindow(HWND wnd, const RECT* update, HRGN /*region*/, UINT flags) {
  if (wnd == nullptr) return TRUE;  // the desktop has nothing to draw
  if (!window_exists(wnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // RDW_VALIDATE is applied after invalidating, so both flags together leave the window valid. The
  // paint below then sends nothing.
  if (flags & (RDW_INVALIDATE | RDW_INTERNALPAINT)) invalidate(wnd, update, flags & RDW_ERASE);
  if (flags & RDW_VALIDATE) validate(wnd);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) send_paint_if_needed(wnd);
  return TRUE;
}

WINAPI_EXPORT HDC WINAPI BeginPaint(HWND wnd, LPPAINTSTRUCT paint) {
  if (!window_exists(wnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (paint == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  paint_state& s = state_of(wnd);
  *paint = PAINTSTRUCT{};
  paint->hdc = open_dc(wnd, true);
  paint->fErase = s.erase ? TRUE : FALSE;
  paint->rcPaint = s.invalid ? s.update : client_rect(wnd);
  s.record.clear();
  s.restart_record = false;
  validate(wnd);
  return paint->hdc;
}

WINAPI_EXPORT BOOL WINAPI EndPaint(HWND wnd, const PAINTSTRUCT* paint) {
  // TRUE is returned whatever close_dc reports.
  if (paint != nullptr) close_dc(wnd, paint->hdc, true);
  return TRUE;
}

}  // extern "C"

WINAPI_EXPORT void winapi_pause_drawing_record(bool paused) {
  drawing_record_paused = paused;
}

WINAPI_EXPORT bool winapi_drawing_record_paused() {
  return drawing_record_paused;
}

WINAPI_EXPORT std::vector<winapi_drawn> winapi_window_drawing(HWND wnd) {
  return winapi_window_drawing_view(wnd);
}

// The reference points into the live record; a later record_drawing or forget_painting changes it.
// Unknown or destroyed windows get the static empty vector.
WINAPI_EXPORT const std::vector<winapi_drawn>& winapi_window_drawing_view(HWND wnd) {
  static const std::vector<winapi_drawn> nothing;
  auto it = states.find(reinterpret_cast<uintptr_t>(wnd));
  if (it == states.end() || !window_exists(wnd)) return nothing;
  return it->second.record;
}

// Existence and visibility are not checked here, unlike pending_paint.
WINAPI_EXPORT bool winapi_needs_paint(HWND wnd) {
  auto it = states.find(reinterpret_cast<uintptr_t>(wnd));
  return it != states.end() && it->second.invalid;
}
