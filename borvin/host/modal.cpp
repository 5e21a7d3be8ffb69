// Modal plug-in windows, their default handling and the host's painting, and
// reading a window's rows back from what it drew.
#include "host/modal.h"

#include <algorithm>
#include <iostream>

#include <commctrl.h>

#include "host/buttons.h"
#include "host/checkbox.h"
#include "host/services.h"

#ifdef _WIN32
#include "host/windraw.h"
#include "host/winhost.h"
#else
#include "winapi_ext.h"
#endif

namespace {

// What a window drew: borvin-host.exe keeps its own record of the plug-in's
// drawing, winapi keeps one of every window's.
// `kept` holds the drawing where the record must be copied.
// drawing_kept() is false while the record is paused (winapi's, when the
// command line reads a window and nobody looks at what it draws meanwhile);
// borvin-host.exe's own record is never paused.
#ifdef _WIN32
using drawn = drawn_item;
const std::vector<drawn>& drawing_of(HWND wnd, std::vector<drawn>& kept) {
  kept = window_drawing(wnd);
  return kept;
}
bool drawing_kept() {
  return true;
}
#else
using drawn = winapi_drawn;
using drawn_kind = winapi_drawn_kind;
const std::vector<drawn>& drawing_of(HWND wnd, std::vector<drawn>& /*kept*/) {
  return winapi_window_drawing_view(wnd);
}
bool drawing_kept() {
  return !winapi_drawing_record_paused();
}
#endif

const WCHAR* const PLUGIN_CLASS = U16("TBorvinPluginForm");

// One open window, innermost last.
struct open_window {
  HWND wnd;
  TPaintProc paint;
};
std::vector<open_window> open_windows;
window_end_hook end_hook = nullptr;

const open_window* find_open(HWND wnd) {
  for (const open_window& w : open_windows)
    if (w.wnd == wnd) return &w;
  return nullptr;
}

LRESULT CALLBACK plugin_class_proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(wnd, msg, wparam, lparam);
}

bool register_plugin_class() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = plugin_class_proc;
    wc.lpszClassName = PLUGIN_CLASS;
    registered = RegisterClassW(&wc) != 0;
  }
  return registered;
}

int32_t& result_cell() {
  return *static_cast<int32_t*>(host_object_address(OBJ_RESULT_CELL));
}

int32_t value(INT n) {
  return *static_cast<const int32_t*>(appearance_value(n));
}

// Ends a window however its loop ends: forgets it, destroys it, and gives
// the cell back to the window outside it.
struct window_scope {
  HWND wnd = nullptr;
  int32_t outer_cell;
  ~window_scope() {
    std::erase_if(open_windows, [this](const open_window& w) { return w.wnd == wnd; });
    try {
      if (wnd && IsWindow(wnd)) DestroyWindow(wnd);
    } catch (...) {  // a window procedure that throws while it is destroyed
    }
    // An outer window still waits: it must not see this window's result.
    // Otherwise the cell keeps the result, -1 for a window that got none.
    if (outer_cell == RESULT_NOT_WRITTEN)
      result_cell() = RESULT_NOT_WRITTEN;
    else if (result_cell() == RESULT_NOT_WRITTEN)
      result_cell() = -1;
  }
};

wstr window_caption(HWND wnd) {
  WCHAR text[512];
  int n = GetWindowTextW(wnd, text, 512);
  return wstr(text, static_cast<size_t>(std::max(n, 0)));
}

// Gives each check box its row (the first whose band its middle lies in) and
// its label.
void label_boxes(window_view& view, const std::vector<check_box_view>& boxes) {
  for (const check_box_view& b : boxes) {
    window_box box{b.wnd, b.box, b.ticked, -1, {}};
    LONG middle = (b.box.top + b.box.bottom) / 2;
    for (size_t i = 0; i < view.rows.size() && box.row < 0; ++i)
      if (view.rows[i].box.top <= middle && middle < view.rows[i].box.bottom)
        box.row = static_cast<int>(i);
    view.boxes.push_back(box);
  }
  for (size_t i = 0; i < view.boxes.size(); ++i) {
    window_box& box = view.boxes[i];
    if (box.row < 0) {
      box.label = '#';  // appended, not concatenated: g++ 12 warns wrongly on "#" + ...
      box.label += std::to_string(i);
      continue;
    }
    int in_row = 0, before = 0;
    for (const window_box& other : view.boxes)
      if (other.row == box.row) {
        ++in_row;
        if (other.box.left < box.box.left) ++before;
      }
    box.label = utf16_to_utf8(view.rows[static_cast<size_t>(box.row)].texts.front());
    if (in_row == 2) box.label += before == 0 ? " left" : " right";
    if (in_row > 2) box.label.append(1, ' ').append(std::to_string(before));
  }
}

}  // namespace

INT run_modal_window(LPCWSTR caption, INT width, INT height, HWND parent, WNDPROC proc,
                     TPaintProc paint) {
  if (!register_plugin_class() || proc == nullptr) {
    std::cerr << "borvin-host: cannot create the plug-in's window\n";
    return -1;
  }
  window_scope scope{nullptr, result_cell()};
  result_cell() = RESULT_NOT_WRITTEN;
  // Placed in the middle of the work area; the plug-in moves it as it likes.
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  int x = (work.left + work.right - width) / 2, y = (work.top + work.bottom - height) / 2;
  scope.wnd = CreateWindowExW(WS_EX_TOOLWINDOW, PLUGIN_CLASS, caption, WS_POPUP, x, y, width,
                              height, parent, nullptr, nullptr, nullptr);
  if (!scope.wnd) {
    std::cerr << "borvin-host: cannot create the plug-in's window\n";
    return -1;
  }
  SetWindowLongPtrW(scope.wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
  open_windows.push_back({scope.wnd, paint});
  ShowWindow(scope.wnd, SW_SHOW);  // WM_SHOWWINDOW: the plug-in lays the window out

  MSG msg;
  while (result_cell() == RESULT_NOT_WRITTEN && IsWindow(scope.wnd)) {
#ifdef _WIN32
    if (!next_message(msg)) break;  // no input will come any more
#else
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;  // no input will come any more
#endif
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  int32_t result = result_cell();
  if (end_hook && IsWindow(scope.wnd)) end_hook(scope.wnd);
  if (result == RESULT_NOT_WRITTEN) {
    std::cerr << "borvin-host: the plug-in's window \"" << utf16_to_utf8(window_caption(scope.wnd))
              << "\" got no answer; it counts as cancelled\n";
    result = -1;
  }
  return result;
}

LRESULT plugin_default_handling(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  const open_window* w = find_open(wnd);
  if (w && msg == WM_PAINT) {
#ifdef _WIN32
    start_window_drawing(wnd);
#endif
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    if (dc && w->paint) w->paint(wnd, dc);
    EndPaint(wnd, &ps);
    return 0;
  }
  if (w && msg == WM_CLOSE) return 0;
  return DefWindowProcW(wnd, msg, wparam, lparam);
}

void paint_plugin_frame(HWND wnd, HDC dc) {
  // The frame only draws, and leaves the device context as it found it:
  // while the drawing is not kept, there is nothing to do.
  if (!drawing_kept()) return;
  RECT client{};
  GetClientRect(wnd, &client);
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  FillRect(dc, &client, white);
  // The caption band fills the top inset but for a gap above the first row.
  RECT band = {client.left, client.top, client.right,
               client.top + std::max(value(APV_TOP_INSET) - 6, 0)};
  HBRUSH band_brush = CreateSolidBrush(RGB(0xDC, 0xE4, 0xF0));
  FillRect(dc, &band, band_brush);
  DeleteObject(band_brush);

  draw_host_text(dc, APV_CAPTION_FONT, window_caption(wnd), RGB(0, 0, 0),
                 RECT{value(APV_LEFT_INSET), band.top, band.right, band.bottom}, false);

  HPEN pen =
      CreatePen(PS_SOLID, 1, *static_cast<const COLORREF*>(appearance_value(APV_SEPARATOR_COLOUR)));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  POINT old_pos;
  MoveToEx(dc, client.left, client.top, &old_pos);
  LineTo(dc, client.right - 1, client.top);
  LineTo(dc, client.right - 1, client.bottom - 1);
  LineTo(dc, client.left, client.bottom - 1);
  LineTo(dc, client.left, client.top);
  MoveToEx(dc, old_pos.x, old_pos.y, nullptr);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

void draw_host_text(HDC dc, INT font_value, wstr_view text, COLORREF colour, const RECT& box,
                    bool centre) {
  HFONT font = CreateFontIndirectA(static_cast<const LOGFONTA*>(appearance_value(font_value)));
  HGDIOBJ old_font = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  int old_mode = SetBkMode(dc, TRANSPARENT);
  COLORREF old_colour = SetTextColor(dc, colour);
  int x = centre ? box.left + (box.right - box.left - size.cx) / 2 : box.left;
  TextOutW(dc, x, box.top + (box.bottom - box.top - size.cy) / 2, text.data(),
           static_cast<int>(text.size()));
  SetTextColor(dc, old_colour);
  SetBkMode(dc, old_mode);
  SelectObject(dc, old_font);
  DeleteObject(font);
}

void fill_solid(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void set_window_end_hook(window_end_hook hook) {
  end_hook = hook;
}

HWND top_plugin_window() {
  return open_windows.empty() ? nullptr : open_windows.back().wnd;
}

bool is_class(HWND wnd, wstr_view cls) {
  WCHAR name[32];
  int n = GetClassNameW(wnd, name, 32);
  return n > 0 && wstr_view(name, static_cast<size_t>(n)) == cls;
}

namespace {

// Stops at the first progress bar among the children, noting it.
BOOL CALLBACK find_progress(HWND child, LPARAM lparam) {
  if (!is_class(child, PROGRESS_CLASSW)) return TRUE;
  *reinterpret_cast<bool*>(lparam) = true;
  return FALSE;
}

// Reads a child of a plug-in window into the view: its "knop" buttons and
// its first progress bar.
BOOL CALLBACK read_child(HWND child, LPARAM lparam) {
  auto* v = reinterpret_cast<window_view*>(lparam);
  if (is_class(child, U16("knop"))) v->buttons.push_back(button_caption(child));
  if (!v->has_progress && is_class(child, PROGRESS_CLASSW)) {
    v->has_progress = true;
    PBRANGE range{};
    SendMessageW(child, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    v->progress_low = range.iLow;
    v->progress_high = range.iHigh;
    v->progress_pos = static_cast<int>(SendMessageW(child, PBM_GETPOS, 0, 0));
    RECT screen{}, parent{};
    GetWindowRect(child, &screen);
    GetWindowRect(GetParent(child), &parent);
    v->progress_box = RECT{screen.left - parent.left, screen.top - parent.top,
                           screen.right - parent.left, screen.bottom - parent.top};
  }
  return TRUE;
}

}  // namespace

bool has_progress_bar(HWND wnd) {
  bool found = false;
  if (wnd && IsWindow(wnd)) EnumChildWindows(wnd, find_progress, reinterpret_cast<LPARAM>(&found));
  return found;
}

window_view read_window(HWND wnd) {
  window_view view;
  if (!wnd || !IsWindow(wnd)) return view;
  view.caption = window_caption(wnd);
  std::vector<drawn> kept;
  const std::vector<drawn>& drawing = drawing_of(wnd, kept);
  std::vector<const drawn*> texts;
  const LONG top = value(APV_TOP_INSET);
  for (const drawn& d : drawing)
    if (d.kind == drawn_kind::text && d.box.top >= top) texts.push_back(&d);
  std::stable_sort(texts.begin(), texts.end(),
                   [](auto* a, auto* b) { return a->box.top < b->box.top; });
  // A text whose box overlaps the current row's band vertically joins it.
  // Each band is a run of `texts`: its first text's index.
  std::vector<size_t> bands;
  view.rows.reserve(texts.size());
  for (size_t k = 0; k < texts.size(); ++k) {
    const drawn* t = texts[k];
    if (bands.empty() || t->box.top >= view.rows.back().box.bottom) {
      bands.push_back(k);
      view.rows.push_back(window_row{{}, {}, false, t->box});
    }
    RECT& box = view.rows.back().box;
    box = RECT{std::min(box.left, t->box.left), box.top, std::max(box.right, t->box.right),
               std::max(box.bottom, t->box.bottom)};
  }
  // The fills in the highlight colour (a window has one or none), found in
  // one pass rather than once a row.
  COLORREF highlight = *static_cast<const COLORREF*>(appearance_value(APV_HIGHLIGHT_BACK));
  std::vector<RECT> highlights;
  for (const drawn& d : drawing)
    if (d.kind == drawn_kind::fill && d.colour == highlight) highlights.push_back(d.box);
  for (size_t i = 0; i < bands.size(); ++i) {
    auto first = texts.begin() + static_cast<std::ptrdiff_t>(bands[i]);
    auto last = i + 1 < bands.size() ? texts.begin() + static_cast<std::ptrdiff_t>(bands[i + 1])
                                     : texts.end();
    // Left to right, equal ones in drawing order: a band holds a text or
    // two, which an insertion sort puts in order without a buffer.
    for (auto t = first + 1; t < last; ++t)
      for (auto u = t; u != first && (*u)->box.left < (*(u - 1))->box.left; --u)
        std::iter_swap(u, u - 1);
    window_row& row = view.rows[i];
    row.texts.reserve(static_cast<size_t>(last - first));
    row.text_left.reserve(static_cast<size_t>(last - first));
    for (auto t = first; t != last; ++t) {
      row.texts.push_back((*t)->text);
      row.text_left.push_back((*t)->box.left);
    }
    const RECT& main = (*first)->box;
    for (const RECT& box : highlights)
      if (box.top <= main.top && box.bottom >= main.bottom && box.left < main.right &&
          box.right > main.left)
        row.highlighted = true;
    if (row.highlighted && view.highlighted < 0) view.highlighted = static_cast<int>(i);
  }
  EnumChildWindows(wnd, read_child, reinterpret_cast<LPARAM>(&view));
  label_boxes(view, read_check_boxes(wnd));
  return view;
}

void print_window(std::ostream& out, const window_view& view) {
  out << "window: " << utf16_to_utf8(view.caption) << '\n';
  for (size_t i = 0; i < view.rows.size(); ++i) {
    out << (view.rows[i].highlighted ? "* " : "  ") << i;
    const char* separator = "\t";
    for (const wstr& text : view.rows[i].texts) {
      out << separator << utf16_to_utf8(text);
      separator = " | ";
    }
    out << '\n';
  }
  if (view.has_progress)
    out << "progress: " << view.progress_pos << '/' << view.progress_high << '\n';
  for (const wstr& button : view.buttons) out << "button: " << utf16_to_utf8(button) << '\n';
  for (const window_box& box : view.boxes)
    out << "box: " << (box.ticked ? "[x] " : "[ ] ") << box.label << '\n';
  out.flush();
}

int find_window_box(const window_view& view, std::string_view name) {
  for (size_t i = 0; i < view.boxes.size(); ++i)
    if (view.boxes[i].label == name) return static_cast<int>(i);
  if (name.empty() || name.size() > 4) return -1;
  int index = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return -1;
    index = index * 10 + (c - '0');
  }
  return index < static_cast<int>(view.boxes.size()) ? index : -1;
}
