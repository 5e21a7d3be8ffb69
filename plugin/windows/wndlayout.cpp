// Host buttons and window placement for the plug-in's windows.
#include "windows/wndlayout.h"

#include <cstring>

#include "host/hostapi.h"

namespace {

// Window class of the host's buttons; create_host_button creates each button with it, so it must
// be registered before any button is made.
const WCHAR BUTTON_CLASS[] = U16("knop");
constexpr int BUTTON_HEIGHT = 28;
constexpr int BUTTON_CORNER = 28;

}  // namespace

void create_host_button(TButInf& button, size_t template_offset, TCommandProc proc, HWND parent,
                        int x, int y, int width, const WCHAR* window_text, const WCHAR* caption) {
  const auto* templates = static_cast<const BYTE*>(host_object(OBJ_BUTTON_TEMPLATES));
  // The whole record is copied byte for byte from the template, which starts `template_offset`
  // bytes into host object 15; only `proc` and `handle` are set afterwards.
  std::memcpy(&button, templates + template_offset, sizeof(TButInf));
  button.proc = proc;
  button.handle = CreateWindowExW(0, BUTTON_CLASS, window_text, WS_CHILD | WS_VISIBLE, x, y, width,
                                  BUTTON_HEIGHT, parent, nullptr, nullptr, nullptr);
  // The window owns the region from here on.
  SetWindowRgn(
      button.handle,
      CreateRoundRectRgn(-1, -1, width + 2, BUTTON_HEIGHT + 2, BUTTON_CORNER, BUTTON_CORNER), TRUE);
  host.register_button(&button, caption);
}

// Checks the low edges against 0 before the high edges, so the high edges win: a window 2000 wide
// at x = 100 in a 1920-wide work area ends at x = -80.
POINT keep_in_work_area(int x, int y, int width, int height) {
  RECT work = {0, 0, 0, 0};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  if (x < 0) x = 0;
  if (x + width > work.right) x = work.right - width;
  if (y < 0) y = 0;
  if (y + height > work.bottom) y = work.bottom - height;
  return {x, y};
}
