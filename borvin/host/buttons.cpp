// The "knop" button class and host service 10011.
#include "host/buttons.h"

#include <cstring>
#include <map>

#include "host/modal.h"

namespace {

const WCHAR* const BUTTON_CLASS = U16("knop");

// What the host's button pictures stand for: the face of a button in one
// state. TButInf holds three of them: normal, hot, pressed.
struct button_face {
  COLORREF face;
  COLORREF frame;
  COLORREF text;
};
// The host hands out pointers to these three entries as TButInf pictures, and face_of recognises a
// face only by its address, so the entries must stay where they are. OnPaint only ever picks index
// 2 (pressed) or index 0.
const button_face faces[3] = {
    {RGB(0xE8, 0xEC, 0xF4), RGB(0x7A, 0x8C, 0xA8), RGB(0, 0, 0)},
    {RGB(0xD8, 0xE4, 0xF8), RGB(0x31, 0x6A, 0xC5), RGB(0, 0, 0)},
    {RGB(0xB8, 0xC8, 0xE0), RGB(0x31, 0x6A, 0xC5), RGB(0, 0, 0)},
};

// The plug-in's record, a copy of the caption taken when it was bound, and whether the last mouse
// message on the window was a press.
struct binding {
  TButInf* button = nullptr;
  wstr caption;
  bool pressed = false;
};
// register_button keeps at most one window per record, and WM_NCDESTROY removes a window's entry.
std::map<HWND, binding> bound;  // by window
// Set at WM_NCCREATE. Cleared once that window is bound or destroyed, so register_button can take
// a window only while no record owns it.
HWND newest_unbound = nullptr;  // the last "knop" window created

// The face a record's picture stands for; the normal face for anything the
// host did not hand out.
const button_face& face_of(const TButInf* button, int state) {
  // The picture is matched by address, so a pointer the plug-in replaced with its own falls back
  // to faces[0]; `state` indexes pictures and must be 0 to 2.
  if (button)
    for (const button_face& f : faces)
      if (button->pictures[state] == &f) return f;
  return faces[0];
}

wstr caption_of(HWND wnd) {
  // A bound caption wins even when it is empty. Otherwise the window text is read, at most 255
  // characters plus the terminating NUL, and a zero or negative count gives an empty string.
  auto it = bound.find(wnd);
  if (it != bound.end()) return it->second.caption;
  WCHAR text[256];
  int n = GetWindowTextW(wnd, text, 256);
  return wstr(text, static_cast<size_t>(n > 0 ? n : 0));
}

void OnPaint(HWND wnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(wnd, &ps);
  if (!dc) return;
  auto it = bound.find(wnd);
  const binding* b = it == bound.end() ? nullptr : &it->second;
  const button_face& f = face_of(b ? b->button : nullptr, b && b->pressed ? 2 : 0);
  RECT r{};
  GetClientRect(wnd, &r);
  // Fills the whole client area with the frame colour and then all but a one-pixel border with the
  // face colour. For an 80x24 button the face covers x 1 to 78 and y 1 to 22.
  fill_solid(dc, r, f.frame);
  fill_solid(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, f.face);
  draw_host_text(dc, APV_TEXT_FONT, caption_of(wnd), f.text, r, true);
  EndPaint(wnd, &ps);
}

// Press and release on the button run its procedure; a release elsewhere
// does not.
void OnButton(HWND wnd, bool down, LPARAM lparam) {
  auto it = bound.find(wnd);
  // A window with no record ignores the mouse.
  if (it == bound.end()) return;
  bool was_pressed = it->second.pressed;
  it->second.pressed = down;
  InvalidateRect(wnd, nullptr, TRUE);
  // Every release clears `pressed`. The procedure runs only when the release follows a press on
  // this window and lies in the client area, so a press followed by a release outside runs
  // nothing.
  if (down || !was_pressed || !mouse_inside(wnd, lparam)) return;
  if (TCommandProc proc = it->second.button->proc) proc();
}

LRESULT CALLBACK button_proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  try {
    switch (msg) {
      case WM_NCCREATE:
        // Recorded before DefWindowProcW runs, so a register_button call that comes without a
        // handle can find the window just created.
        newest_unbound = wnd;
        break;
      case WM_NCDESTROY:
        // The entry goes first because the handle may be reused by a later window.
        bound.erase(wnd);
        if (newest_unbound == wnd) newest_unbound = nullptr;
        break;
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

}  // namespace

bool prepare_buttons(BYTE* templates) {
  static bool registered = false;
  // A refused registration leaves `registered` false, so the next call tries again.
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = button_proc;
    wc.lpszClassName = BUTTON_CLASS;
    registered = RegisterClassW(&wc) != 0;
  }
  for (size_t offset : {BUTTON_TEMPLATE_WIDE, BUTTON_TEMPLATE_105}) {
    TButInf t{};
    // face_of only compares these pointers and never writes through them; `templates` needs room
    // for a whole TButInf at each offset.
    for (int i = 0; i < 3; ++i) t.pictures[i] = const_cast<button_face*>(&faces[i]);
    std::memcpy(templates + offset, &t, sizeof t);
  }
  return registered;
}

void register_button(TButInf* button, LPCWSTR caption) {
  if (!button) return;
  // A null or dead handle is replaced by the newest unbound window, and that handle is written
  // back into the plug-in's record.
  if (!button->handle || !IsWindow(button->handle)) button->handle = newest_unbound;
  if (!button->handle) return;
  // Any other window bound to the same record is unbound; that window then draws the normal face
  // with its window text.
  for (auto it = bound.begin(); it != bound.end();)  // one window per record
    it = it->second.button == button && it->first != button->handle ? bound.erase(it) : ++it;
  // Rebinding the same window reuses its entry, replacing the caption and keeping `pressed`.
  binding& b = bound[button->handle];
  b.button = button;
  b.caption.clear();
  if (caption)
    while (*caption) b.caption.push_back(*caption++);
  // Cleared so a later record without a handle cannot take this window as well.
  if (newest_unbound == button->handle) newest_unbound = nullptr;
  InvalidateRect(button->handle, nullptr, TRUE);
}

namespace {

struct button_search {
  wstr_view caption;
  HWND found;
};

BOOL CALLBACK match_button(HWND child, LPARAM lparam) {
  auto* s = reinterpret_cast<button_search*>(lparam);
  if (!is_class(child, BUTTON_CLASS)) return TRUE;
  if (caption_of(child) != s->caption) return TRUE;
  s->found = child;
  // Returning FALSE stops the enumeration, so the first match wins. EnumChildWindows also visits
  // grandchildren.
  return FALSE;
}

}  // namespace

HWND find_button(HWND parent, wstr_view caption) {
  button_search s{caption, nullptr};
  EnumChildWindows(parent, match_button, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

wstr button_caption(HWND button) {
  return caption_of(button);
}

void click_button(HWND button) {
  RECT r{};
  GetClientRect(button, &r);
  // The client rectangle starts at (0,0), so an 80x24 button is clicked at (40,12).
  LPARAM middle = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
  // Posted rather than sent, so both messages run only when the queue is pumped. The press comes
  // first because OnButton runs the procedure only on a release that follows a press.
  PostMessageW(button, WM_LBUTTONDOWN, 1 /* MK_LBUTTON */, middle);
  PostMessageW(button, WM_LBUTTONUP, 0, middle);
}

bool mouse_inside(HWND wnd, LPARAM lparam) {
  RECT r{};
  GetClientRect(wnd, &r);
  // The cast to SHORT sign-extends, so a position left of or above the window, such as a low word
  // of 0xFFFF, gives -1 and counts as outside.
  int x = static_cast<SHORT>(LOWORD(lparam)), y = static_cast<SHORT>(HIWORD(lparam));
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void forget_buttons() {
  // The windows themselves stay, and from now on they draw unbound with their window text.
  bound.clear();
  newest_unbound = nullptr;
}
