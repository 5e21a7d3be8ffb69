// The test window of pick_window.h.
#include "support/pick_window.h"

#include <shellapi.h>

#include <algorithm>
#include <map>
#include <string>

// When a chosen row equals this, a nested pick window runs first; -1 matches no row.
int pick_nested_row = -1;
INT pick_inner_result = 0;

namespace {

// Set by pick_bind, which must run before pick_show.
TModalWindow modal_service;
TDefaultHandling default_service;
THostPaint paint_service;
THostValue appearance;
THostValue host_object;

struct pick_state {
  std::vector<wstr> rows;
  int selected = 0;
  bool pressed = false;
  int link_width = 0;
  int text_height = 16;
};
std::map<HWND, pick_state> windows;
// pick_show fills this, and the first message of a new window moves it into windows under that
// handle.
pick_state next_window;  // taken by the next window that gets a message

const WCHAR LINK[] = U16("page");

int32_t value(INT n) {
  return *static_cast<int32_t*>(appearance(n));
}

pick_state& state_of(HWND wnd) {
  auto it = windows.find(wnd);
  if (it == windows.end()) it = windows.emplace(wnd, std::move(next_window)).first;
  return it->second;
}

// The height of one row, a line included: 16-pixel text gives 16*3/2+1 = 25.
int pitch(const pick_state& s) {
  return s.text_height * 3 / 2 + 1;
}

int right_edge(HWND wnd) {
  RECT r;
  GetWindowRect(wnd, &r);
  // Window width less the appearance value 23, used as the right margin.
  return r.right - r.left - value(23);
}

// The row under window point (x, y) in the text area, or -1.
int row_at(HWND wnd, const pick_state& s, int x, int y) {
  // Points at or above the top margin, or in the link column at the right, give -1. So does a row
  // index past the last row.
  if (y <= value(20) || x >= right_edge(wnd) - s.link_width) return -1;
  int k = (y - value(20)) / pitch(s);
  return k < static_cast<int>(s.rows.size()) ? k : -1;
}

// Widens the window to the widest row plus margins and link column, at least 100 pixels. Its
// height is the margins plus one pitch per row, and it is centred in the work area. Example: top
// 30, bottom 12 and two 16-pixel rows give 30+12-1+2*25 = 91. text_height ends as the last row's
// height.
void layout(HWND wnd, pick_state& s) {
  HDC dc = GetDC(wnd);
  HFONT font = CreateFontIndirectA(static_cast<LOGFONTA*>(appearance(37)));
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size;
  GetTextExtentPoint32W(dc, LINK, 4, &size);
  s.link_width = 20 + size.cx;
  int width = 100, height = value(20) + value(21) - 1;
  for (const wstr& row : s.rows) {
    GetTextExtentPoint32W(dc, row.data(), static_cast<int>(row.size()), &size);
    width = std::max<int>(width, 2 * (value(22) + 10) + size.cx + s.link_width);
    s.text_height = size.cy;
    height += pitch(s);
  }
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  MoveWindow(wnd, std::max<int>(0, (work.right - width) / 2),
             std::max<int>(0, (work.bottom - height) / 2), width, height, TRUE);
  s.selected = 0;
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(wnd, dc);
}

void WINAPI paint(HWND wnd, HDC dc) {
  // The host paint runs first, then each row over it.
  paint_service(wnd, dc);
  pick_state& s = state_of(wnd);
  HFONT font = CreateFontIndirectA(static_cast<LOGFONTA*>(appearance(37)));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(183, 189, 197));
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  HBRUSH highlight = CreateSolidBrush(*static_cast<COLORREF*>(appearance(18)));
  HGDIOBJ old_font = SelectObject(dc, font);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  SetBkMode(dc, TRANSPARENT);
  int right = right_edge(wnd), y = value(20);
  for (size_t i = 0; i < s.rows.size(); ++i) {
    const wstr& text = s.rows[i];
    SIZE size;
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    bool selected = static_cast<int>(i) == s.selected;
    RECT row = {value(22), y, right - s.link_width, y + size.cy * 3 / 2};
    FillRect(dc, &row, selected ? highlight : white);
    SetTextColor(dc, selected ? *static_cast<COLORREF*>(appearance(19)) : RGB(0, 0, 0));
    TextOutW(dc, value(22) + (row.right - value(22) - size.cx) / 2, y + size.cy / 4, text.data(),
             static_cast<int>(text.size()));
    SetTextColor(dc, RGB(0, 0, 255));
    // Every row but the last gets a link, which matches the k < last test on button release.
    if (i + 1 < s.rows.size()) TextOutW(dc, row.right + 10, y + size.cy / 4, LINK, 4);
    SetTextColor(dc, RGB(0, 0, 0));
    y += size.cy * 3 / 2 + 1;
    MoveToEx(dc, value(22), y - 1, nullptr);
    LineTo(dc, right, y - 1);
  }
  SelectObject(dc, old_font);
  SelectObject(dc, old_pen);
  DeleteObject(font);
  DeleteObject(pen);
  DeleteObject(white);
  DeleteObject(highlight);
}

void repaint(HWND wnd) {
  HDC dc = GetDC(wnd);
  paint(wnd, dc);
  ReleaseDC(wnd, dc);
}

// The result is stored only after a nested pick_show returns, so this window ends after the inner
// one.
void choose(HWND wnd, int row) {
  if (row == pick_nested_row)
    pick_inner_result = pick_show(wnd, U16("Inner"), {U16("x"), U16("y")});
  *static_cast<int32_t*>(host_object(OBJ_RESULT_CELL)) = row;
}

LRESULT CALLBACK pick_proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  pick_state& s = state_of(wnd);
  int last = static_cast<int>(s.rows.size()) - 1;
  int x = LOWORD(lparam), y = HIWORD(lparam);
  switch (msg) {
    case WM_SHOWWINDOW:
      if (wparam) layout(wnd, s);
      break;
    case WM_KEYDOWN:
      if (wparam == VK_RETURN) choose(wnd, s.selected);
      if (wparam == VK_ESCAPE) *static_cast<int32_t*>(host_object(OBJ_RESULT_CELL)) = -1;
      // Up from row 0 wraps to the last row, and down from the last row wraps to 0.
      if (wparam == VK_UP) s.selected = s.selected == 0 ? last : s.selected - 1;
      if (wparam == VK_DOWN) s.selected = s.selected == last ? 0 : s.selected + 1;
      if (wparam == VK_UP || wparam == VK_DOWN) repaint(wnd);
      return 0;
    case WM_LBUTTONDOWN:
      // A press only selects; the choice is made on release.
      if (int k = row_at(wnd, s, x, y); k >= 0 && k != s.selected) {
        s.selected = k;
        repaint(wnd);
      }
      s.pressed = true;
      return 0;
    case WM_LBUTTONUP: {
      int right = right_edge(wnd);
      int k = (y - value(20)) / pitch(s);
      // The release counts as a link click only inside the link column, 10 pixels in from each
      // side, and only on a row other than the last.
      if (y > value(20) && x >= right - s.link_width + 10 && x <= right - 10 && k < last) {
        std::string page = "https://example.org/page?row=" + std::to_string(k);
        ShellExecuteA(nullptr, "open", page.c_str(), "", "", SW_SHOW);
      }
      k = row_at(wnd, s, x, y);
      // Choosing needs an earlier press in this window and a release over the row already
      // selected.
      if (k >= 0 && k == s.selected && s.pressed) choose(wnd, k);
      return 0;
    }
    case WM_NCDESTROY:
      // Drops the window's state once it is destroyed.
      windows.erase(wnd);
      return default_service(wnd, msg, wparam, lparam);
  }
  return default_service(wnd, msg, wparam, lparam);
}

}  // namespace

void pick_bind(THostResolver resolver) {
  modal_service = reinterpret_cast<TModalWindow>(resolver(SVC_MODAL_WINDOW));
  default_service = reinterpret_cast<TDefaultHandling>(resolver(SVC_DEFAULT_HANDLING));
  paint_service = reinterpret_cast<THostPaint>(resolver(SVC_HOST_PAINT));
  appearance = reinterpret_cast<THostValue>(resolver(SVC_APPEARANCE));
  host_object = reinterpret_cast<THostValue>(resolver(SVC_HOST_OBJECT));
}

INT pick_show(HWND parent, const wstr& caption, const std::vector<wstr>& rows) {
  next_window = pick_state{rows};
  // The window is asked for at 10 by 10; layout resizes it when it is first shown.
  return modal_service(caption.c_str(), 0, 0, 10, 10, parent, pick_proc, paint);
}
