// Message waiting with idle work, and window pictures read from the screen.
#include "winhost.h"

#include <cstring>
#include <fstream>
#include <vector>

#include "services.h"

namespace {

// next_message calls this whenever the queue is empty. When it returns false, next_message returns
// false.
idle_work idle = nullptr;

const WCHAR* const CHECK_CLASS = L"TBorvinCheckBox";
constexpr BYTE TICKED = 1, CLEAR = 2;
// Cleared on every button release, so a press on one box and a release on another toggles neither.
HWND pressed_box = nullptr;  // the box the left button went down on

// Reads the record that create_check_box_window stores in GWLP_USERDATA. It is null for messages
// that arrive before that store.
TCheckInf* record_of(HWND wnd) {
  return reinterpret_cast<TCheckInf*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
}

void fill(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Fills the border colour over the whole client area, then white one pixel inside it. Only a
// TICKED state draws the tick. On a 16x16 box the tick runs from (4,8) to (6,12) to (12,4).
void OnCheckPaint(HWND wnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(wnd, &ps);
  // With no device context the paint ends here, without EndPaint.
  if (!dc) return;
  RECT r{};
  GetClientRect(wnd, &r);
  fill(dc, r, RGB(0x7A, 0x8C, 0xA8));
  fill(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, RGB(0xFF, 0xFF, 0xFF));
  const TCheckInf* box = record_of(wnd);
  if (box && box->state == TICKED) {
    int w = r.right - r.left, h = r.bottom - r.top;
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    MoveToEx(dc, w / 4, h / 2, nullptr);
    LineTo(dc, w * 2 / 5, h * 3 / 4);
    LineTo(dc, w * 3 / 4, h / 4);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
  }
  EndPaint(wnd, &ps);
}

// A release on the box that the button went down on toggles it.
void OnCheckButton(HWND wnd, bool down, LPARAM lparam) {
  if (down) {
    pressed_box = wnd;
    return;
  }
  bool was_pressed = pressed_box == wnd;
  pressed_box = nullptr;
  TCheckInf* box = record_of(wnd);
  RECT r{};
  GetClientRect(wnd, &r);
  // The cast to SHORT keeps positions left of or above the box negative, so they fail PtInRect.
  POINT pt{static_cast<SHORT>(LOWORD(lparam)), static_cast<SHORT>(HIWORD(lparam))};
  if (!was_pressed || !box || !PtInRect(&r, pt)) return;
  // Any state other than TICKED becomes TICKED.
  box->state = box->state == TICKED ? CLEAR : TICKED;
  InvalidateRect(wnd, nullptr, TRUE);
  // The procedure runs after the state has changed, so it reads the new state.
  if (box->proc) box->proc();
}

LRESULT CALLBACK check_proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  try {
    switch (msg) {
      case WM_PAINT:
        OnCheckPaint(wnd);
        return 0;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
        OnCheckButton(wnd, msg == WM_LBUTTONDOWN, lparam);
        return 0;
    }
    return DefWindowProcW(wnd, msg, wparam, lparam);
  } catch (...) {  // nothing thrown leaves a window procedure
    // 0 is returned as if the message had been handled.
    return 0;
  }
}

// BMP file and bitmap headers, written field by field (little-endian).
void put16(std::vector<char>& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

// Low half first, giving four little-endian bytes.
void put32(std::vector<char>& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v & 0xFFFF));
  put16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

void set_idle_work(idle_work work) {
  idle = work;
}

// Returns false on WM_QUIT or when the idle work returns false. Nothing here waits while idle work
// is set, so work that returns at once keeps the loop polling without rest.
bool next_message(MSG& msg) {
  for (;;) {
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return msg.message != WM_QUIT;
    if (!idle) {
      WaitMessage();
      continue;
    }
    if (!idle()) return false;
  }
}

void wait_for_input(DWORD ms) {
  // No handles are passed, so this returns when any input is queued or after ms milliseconds.
  MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
}

// Reads the window's rectangle from the screen, so anything covering the window at that moment is
// in the picture too.
bool save_window_picture(HWND wnd, const std::string& path, std::string& message) {
  RECT r{};
  if (!wnd || !GetWindowRect(wnd, &r) || r.right <= r.left || r.bottom <= r.top) {
    message = "the window has no area on the screen";
    return false;
  }
  int width = r.right - r.left, height = r.bottom - r.top;
  // Everything drawn so far reaches the screen before it is read.
  UpdateWindow(wnd);
  GdiFlush();
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as BMP files store rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool copied = false;
  if (bitmap && memory) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The source position is in screen coordinates, taken from GetWindowRect.
    copied = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY) != 0;
    GdiFlush();
    SelectObject(memory, old);
  }
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (!copied) {
    if (bitmap) DeleteObject(bitmap);
    message = "the screen could not be read (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // A width of 10 needs 30 bytes per row, which are padded to 32.
  uint32_t row = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;  // rows padded to 4 bytes
  uint32_t image = row * static_cast<uint32_t>(height);
  std::vector<char> file;
  file.push_back('B');
  file.push_back('M');
  // The 14-byte file header plus the 40-byte info header plus the pixels. For 10x5 this is 54 +
  // 160 = 214.
  put32(file, 14 + 40 + image);
  // Two reserved 16-bit fields, both zero.
  put32(file, 0);
  // The pixels begin right after the two headers.
  put32(file, 14 + 40);
  put32(file, 40);
  put32(file, static_cast<uint32_t>(width));
  put32(file, static_cast<uint32_t>(height));
  put16(file, 1);
  put16(file, 24);
  put32(file, BI_RGB);
  put32(file, image);
  for (int i = 0; i < 4; ++i) put32(file, 0);  // resolution and palette: none
  size_t header = file.size();
  file.resize(header + image);
  // The section's rows have the same 4-byte padding, so the pixels are copied as one block.
  std::memcpy(file.data() + header, bits, image);
  DeleteObject(bitmap);
  std::ofstream out(path, std::ios::binary);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  // An output file that failed to open also fails here, so the same message covers it.
  if (!out.flush()) {
    message = path + ": cannot write the picture";
    return false;
  }
  return true;
}

// Registration is tried again on each call until it succeeds. The box's width and height come from
// appearance values 33 and 32.
void create_check_box_window(TCheckInf* box, INT x, INT y, HWND parent) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = check_proc;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    wc.lpszClassName = CHECK_CLASS;
    registered = RegisterClassW(&wc) != 0;
  }
  if (!box || !parent || !registered) return;
  auto value = [](INT n) { return *static_cast<const int32_t*>(appearance_value(n)); };
  HWND wnd = CreateWindowExW(0, CHECK_CLASS, L"", WS_CHILD | WS_VISIBLE, x, y, value(33), value(32),
                             parent, nullptr, nullptr, nullptr);
  // The record is attached only after creation, which is why record_of may return null and paint
  // checks for it.
  if (wnd) SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(box));
}

// pt starts in wnd's client coordinates and is converted to the child's when a visible, enabled
// child is found. Otherwise wnd itself is returned and pt is unchanged.
HWND window_under(HWND wnd, POINT& pt) {
  HWND child = ChildWindowFromPointEx(wnd, pt, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
  if (!child || child == wnd) return wnd;
  MapWindowPoints(wnd, child, &pt, 1);
  return child;
}
