// Message waiting with idle work, and window pictures read from the screen.
#include "host/winhost.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace {

idle_work idle = nullptr;

// BMP file and bitmap headers, written field by field (little-endian).
void put16(std::vector<char>& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void put32(std::vector<char>& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v & 0xFFFF));
  put16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

void set_idle_work(idle_work work) {
  idle = work;
}

bool next_message(MSG& msg) {
  for (;;) {
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Windows hands out WM_TIMER only when nothing else waits in the
      // queue, so a tick is a moment of idleness too: the idle work runs
      // before it. Otherwise a window whose ticks take longer than its
      // timer's interval (the batch's 1 ms timer) never lets it run, and a
      // script waiting for the progress bar misses it.
      if (msg.message == WM_TIMER && idle && !idle()) return false;
      return msg.message != WM_QUIT;
    }
    if (!idle) {
      WaitMessage();
      continue;
    }
    if (!idle()) return false;
  }
}

void wait_for_input(DWORD ms) {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
}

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
  uint32_t row = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;  // rows padded to 4 bytes
  uint32_t image = row * static_cast<uint32_t>(height);
  std::vector<char> file;
  file.push_back('B');
  file.push_back('M');
  put32(file, 14 + 40 + image);
  put32(file, 0);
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
  std::memcpy(file.data() + header, bits, image);
  DeleteObject(bitmap);
  std::ofstream out(path, std::ios::binary);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  if (!out.flush()) {
    message = path + ": cannot write the picture";
    return false;
  }
  return true;
}

HWND window_under(HWND wnd, POINT& pt) {
  HWND child = ChildWindowFromPointEx(wnd, pt, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
  if (!child || child == wnd) return wnd;
  MapWindowPoints(wnd, child, &pt, 1);
  return child;
}
