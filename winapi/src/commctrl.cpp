// Common controls: InitCommonControlsEx and the progress bar class
// "msctls_progress32". The bar keeps its range (0..100 at first), position
// and step, repaints itself when they change, and paints a light frame with
// the done part filled from the left; its state is read back with
// PBM_GETRANGE and PBM_GETPOS, its look from its drawing record.
#include <commctrl.h>

#include "internal.h"

#include <algorithm>
#include <map>
#include <utility>

using namespace winapi;

namespace {

struct progress {
  int low = 0;
  int high = 100;
  int pos = 0;
  int step = 10;
};

std::map<uintptr_t, progress> bars;

constexpr COLORREF BAR_BACKGROUND = RGB(0xE6, 0xE6, 0xE6);
constexpr COLORREF BAR_FRAME = RGB(0xBC, 0xBC, 0xBC);
constexpr COLORREF BAR_DONE = RGB(0x06, 0xB0, 0x25);

progress& bar_of(HWND wnd) {
  return bars[reinterpret_cast<uintptr_t>(wnd)];
}

// The old range as two 16-bit halves, as PBM_SETRANGE and PBM_SETRANGE32 give it.
LRESULT packed_range(const progress& p) {
  return static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(p.low, p.high)));
}

// Sets the position (kept within the range) and repaints when it changed.
// Returns the old position.
LRESULT move_to(HWND wnd, progress& p, long long pos) {
  int old = p.pos;
  p.pos = static_cast<int>(
      std::clamp<long long>(pos, std::min(p.low, p.high), std::max(p.low, p.high)));
  if (p.pos != old) InvalidateRect(wnd, nullptr, TRUE);
  return old;
}

void fill(HDC dc, RECT r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void paint(HWND wnd, const progress& p) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(wnd, &ps);
  if (dc == nullptr) return;
  RECT r{};
  GetClientRect(wnd, &r);
  fill(dc, r, BAR_FRAME);
  RECT inner = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  fill(dc, inner, BAR_BACKGROUND);
  long long span = static_cast<long long>(p.high) - p.low;
  if (span > 0 && p.pos > p.low) {
    long long width = inner.right - inner.left;
    RECT done = inner;
    done.right = inner.left + static_cast<LONG>(width * (p.pos - p.low) / span);
    fill(dc, done, BAR_DONE);
  }
  EndPaint(wnd, &ps);
}

LRESULT CALLBACK progress_proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_NCCREATE:
      bar_of(wnd) = progress{};
      return DefWindowProcW(wnd, msg, wparam, lparam);
    case WM_NCDESTROY:
      bars.erase(reinterpret_cast<uintptr_t>(wnd));
      return 0;
    case WM_PAINT:
      paint(wnd, bar_of(wnd));
      return 0;
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      progress& p = bar_of(wnd);
      LRESULT old = packed_range(p);
      if (msg == PBM_SETRANGE) {
        p.low = LOWORD(lparam);
        p.high = HIWORD(lparam);
      } else {
        p.low = static_cast<int>(wparam);
        p.high = static_cast<int>(lparam);
      }
      move_to(wnd, p, p.pos);
      InvalidateRect(wnd, nullptr, TRUE);
      return old;
    }
    case PBM_SETPOS:
      return move_to(wnd, bar_of(wnd), static_cast<int>(wparam));
    case PBM_DELTAPOS: {
      progress& p = bar_of(wnd);
      return move_to(wnd, p, static_cast<long long>(p.pos) + static_cast<int>(wparam));
    }
    case PBM_SETSTEP: {
      progress& p = bar_of(wnd);
      return std::exchange(p.step, static_cast<int>(wparam));
    }
    case PBM_STEPIT: {
      // Stepping past the end starts again from the beginning.
      progress& p = bar_of(wnd);
      long long next = static_cast<long long>(p.pos) + p.step;
      if (next > p.high) next = p.low + (next - p.high);
      return move_to(wnd, p, next);
    }
    case PBM_GETRANGE: {
      const progress& p = bar_of(wnd);
      if (auto* range = reinterpret_cast<PBRANGE*>(lparam)) *range = PBRANGE{p.low, p.high};
      return wparam ? p.low : p.high;
    }
    case PBM_GETPOS:
      return bar_of(wnd).pos;
    default:
      return DefWindowProcW(wnd, msg, wparam, lparam);
  }
}

}  // namespace

extern "C" {

WINAPI_EXPORT BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
  if (icc == nullptr || icc->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  static bool progress_registered = false;
  if ((icc->dwICC & ICC_PROGRESS_CLASS) && !progress_registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = progress_proc;
    wc.lpszClassName = PROGRESS_CLASSW;
    progress_registered = RegisterClassW(&wc) != 0;
    if (!progress_registered) return FALSE;
  }
  return TRUE;
}

}  // extern "C"
