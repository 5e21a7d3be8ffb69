// The test batch window of batch_window.h.
#include "batch_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <utility>

int batch_ticks_turned_away = 0;

namespace {

TModalWindow modal_service;
TDefaultHandling default_service;
THostPaint paint_service;
TRegisterButton button_service;
THostValue appearance;
THostValue host_object;

std::vector<std::string> names;
batch_step step;
size_t pos = 0;
int skipped = 0, complete = 0;
bool running = false;
HWND window = nullptr, bar = nullptr;
TButInf stop_button{};

int32_t value(INT n) {
  return *static_cast<int32_t*>(appearance(n));
}

wstr number(size_t n) {
  std::string digits = std::to_string(n);
  return wstr(digits.begin(), digits.end());
}

std::vector<wstr> lines() {
  return {
      number(pos) + U16("/") + number(names.size()) + U16(" имён рассмотрено"),
      number(static_cast<size_t>(skipped)) + U16(" имён пропущено"),
      U16("Для ") + number(static_cast<size_t>(complete)) + U16(" имён вся информация уже есть")};
}

void WINAPI stop() {
  *static_cast<int32_t*>(host_object(OBJ_RESULT_CELL)) = 1;
  KillTimer(window, 1);
}

void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
  if (running) {
    ++batch_ticks_turned_away;
    return;
  }
  if (pos >= names.size()) return stop();
  running = true;
  int code = step(names[pos]);
  running = false;
  if (code == 1) ++complete;
  if (code == 2) ++skipped;
  if (code == 3) stop();
  ++pos;
  SendMessageW(bar, PBM_SETPOS, pos, 0);
  if (pos < names.size())
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  else
    stop();
}

void layout(HWND wnd) {
  window = wnd;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);
  int h = 16, left = value(22) + 10, top = value(20) + 5, width = 350;
  bar = CreateWindowExW(0, PROGRESS_CLASSW, U16(""), WS_CHILD | WS_VISIBLE, left, top + h + 5,
                        width, h + 2, wnd, nullptr, nullptr, nullptr);
  SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(names.size()));
  int w = width + value(22) + value(23) + 20, yb = top + 4 * h + 21;
  std::memcpy(&stop_button, static_cast<BYTE*>(host_object(OBJ_BUTTON_TEMPLATES)) + 400,
              sizeof stop_button);
  stop_button.proc = stop;
  stop_button.handle =
      CreateWindowExW(0, U16("knop"), U16("Прекратить"), WS_CHILD | WS_VISIBLE, w - value(23) - 113,
                      yb, 105, 28, wnd, nullptr, nullptr, nullptr);
  SetWindowRgn(stop_button.handle, CreateRoundRectRgn(-1, -1, 107, 30, 28, 28), TRUE);
  button_service(&stop_button, U16("Прекратить"));
  int height = yb + 35 + value(21);
  RECT r{};
  GetWindowRect((*static_cast<THostMainForm**>(host_object(OBJ_MAIN_WINDOW)))->handle, &r);
  SetWindowPos(wnd, nullptr, std::max<int>(0, (r.left + r.right - w) / 2),
               std::max<int>(0, (r.top + r.bottom - height) / 2), w, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SetTimer(wnd, 1, 1, tick);
}

LRESULT CALLBACK batch_proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_SHOWWINDOW && wparam) layout(wnd);
  return default_service(wnd, msg, wparam, lparam);
}

void WINAPI paint(HWND wnd, HDC dc) {
  paint_service(wnd, dc);
  HFONT font = CreateFontIndirectA(static_cast<LOGFONTA*>(appearance(37)));
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  int h = 16, left = value(22) + 10, top = value(20) + 5;
  std::vector<wstr> texts = lines();
  int ys[3] = {top, top + 2 * h + 11, top + 3 * h + 16};
  for (int i = 0; i < 3; ++i)
    TextOutW(dc, left, ys[i], texts[i].data(), static_cast<int>(texts[i].size()));
  SelectObject(dc, old);
  DeleteObject(font);
}

}  // namespace

void batch_bind(THostResolver resolver) {
  modal_service = reinterpret_cast<TModalWindow>(resolver(SVC_MODAL_WINDOW));
  default_service = reinterpret_cast<TDefaultHandling>(resolver(SVC_DEFAULT_HANDLING));
  paint_service = reinterpret_cast<THostPaint>(resolver(SVC_HOST_PAINT));
  button_service = reinterpret_cast<TRegisterButton>(resolver(SVC_BUTTON));
  appearance = reinterpret_cast<THostValue>(resolver(SVC_APPEARANCE));
  host_object = reinterpret_cast<THostValue>(resolver(SVC_HOST_OBJECT));
}

void batch_run(HWND parent, const std::vector<std::string>& batch_names, batch_step batch) {
  names = batch_names;
  step = std::move(batch);
  pos = 0;
  skipped = complete = 0;
  running = false;
  batch_ticks_turned_away = 0;
  modal_service(U16("Добавление информации об игроках..."), 0, 0, 300, 150, parent, batch_proc,
                paint);
}
