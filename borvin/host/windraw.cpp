// The plug-in's drawing noted through its import table.
#include "host/windraw.h"

#include <cstring>
#include <map>

namespace {

using text_out_proc = BOOL(WINAPI*)(HDC, int, int, LPCWSTR, int);
using fill_rect_proc = int(WINAPI*)(HDC, const RECT*, HBRUSH);
// Filled by patch_import with the address the plug-in's import slot held before. The wrappers call
// through these, so they stay null until record_module_drawing has patched the module, which
// load_plugin does before the plug-in's start procedure runs.
text_out_proc real_text_out = nullptr;
fill_rect_proc real_fill_rect = nullptr;

// Per window, what was drawn since start_window_drawing last erased its entry; operator[] in note
// creates an entry on a window's first drawing.
std::map<HWND, std::vector<drawn_item>> drawings;

// Two items are the same only when kind, box, colour and text all match, so text redrawn in a new
// colour is kept beside the old one.
bool same(const drawn_item& a, const drawn_item& b) {
  return a.kind == b.kind && EqualRect(&a.box, &b.box) && a.colour == b.colour && a.text == b.text;
}

bool inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// A device context with no window (a memory DC, for one) is not recorded. Example: a fill
// {0,0,100,20} first drops an earlier text box {5,2,60,18}, which lies wholly inside it, and then
// is appended at the end.
void note(HDC dc, drawn_item item) {
  HWND wnd = WindowFromDC(dc);
  if (!wnd) return;
  std::vector<drawn_item>& items = drawings[wnd];
  std::erase_if(items, [&](const drawn_item& d) {
    return same(d, item) || (item.kind == drawn_kind::fill && inside(d.box, item.box));
  });
  items.push_back(std::move(item));
}

// The real call runs first, so the plug-in sees its own result. An item is noted only when drawing
// succeeded with a positive count; text at (10,5) measuring 40 x 16 gets the box {10,5,50,21}.
BOOL WINAPI recording_text_out(HDC dc, int x, int y, LPCWSTR text, int n) {
  BOOL drawn = real_text_out(dc, x, y, text, n);
  try {
    SIZE size{};
    if (drawn && text && n > 0 && GetTextExtentPoint32W(dc, text, n, &size))
      note(dc, drawn_item{drawn_kind::text, RECT{x, y, x + size.cx, y + size.cy}, GetTextColor(dc),
                          wstr(text, static_cast<size_t>(n))});
  } catch (...) {  // nothing thrown reaches the plug-in
  }
  return drawn;
}

// The brush colour is read back through GetObjectW; when that does not return a whole LOGBRUSH,
// the fill is drawn but not noted.
int WINAPI recording_fill_rect(HDC dc, const RECT* rect, HBRUSH brush) {
  int filled = real_fill_rect(dc, rect, brush);
  try {
    LOGBRUSH lb{};
    if (filled && rect && GetObjectW(brush, sizeof lb, &lb) == sizeof lb)
      note(dc, drawn_item{drawn_kind::fill, *rect, lb.lbColor, {}});
  } catch (...) {
  }
  return filled;
}

// Points the import `name` of `dll` in `module` at `replacement`; the real
// address goes to `real`. False when the module does not import it.
template <class Proc>
bool patch_import(HMODULE module, const char* dll, const char* name, Proc replacement, Proc& real) {
  // Walks the loaded module's PE import directory from its DOS and NT headers.
  auto* base = reinterpret_cast<BYTE*>(module);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress) return false;
  for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name;
       ++imp) {
    // DLL names are compared without case, function names exactly.
    if (_stricmp(reinterpret_cast<const char*>(base + imp->Name), dll) != 0) continue;
    // The names come from OriginalFirstThunk, or from FirstThunk when it is zero; the slots to
    // rewrite are always FirstThunk.
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
        base + (imp->OriginalFirstThunk ? imp->OriginalFirstThunk : imp->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // Imports by ordinal carry no name to match, so they are skipped.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* by_name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), name) != 0) continue;
      DWORD old;
      // The slot is made writable only for the swap, and its old protection is put back
      // afterwards.
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old))
        return false;
      real = reinterpret_cast<Proc>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<decltype(slots->u1.Function)>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
      return true;
    }
  }
  return false;
}

}  // namespace

bool record_module_drawing(HMODULE module) {
  if (!module) return false;
  // Both patches are tried independently, and either one succeeding counts.
  bool text = patch_import(module, "gdi32.dll", "TextOutW", &recording_text_out, real_text_out);
  bool fill = patch_import(module, "user32.dll", "FillRect", &recording_fill_rect, real_fill_rect);
  return text || fill;
}

void start_window_drawing(HWND wnd) {
  drawings.erase(wnd);
}

// Returns a copy; a window never drawn into gives an empty list.
std::vector<drawn_item> window_drawing(HWND wnd) {
  auto it = drawings.find(wnd);
  return it == drawings.end() ? std::vector<drawn_item>{} : it->second;
}
