// GDI: fonts, pens and brushes, device contexts, text measurement and the
// drawing calls. Nothing is rasterised: what a device context of a window
// draws goes into that window's drawing record (paint.cpp). Text metrics are
// computed from the font's height and the characters (see README.md), so
// every layout is the same on every machine.
#include "internal.h"
#include "winapi_ext.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

using namespace winapi;

namespace {

enum class object_kind { font, pen, brush, region };

struct gdi_object {
  object_kind kind;
  bool stock = false;
  LOGFONTA font{};       // font
  COLORREF colour = 0;   // pen, brush
  int style = PS_SOLID;  // pen: a PS_ style; brush: PS_NULL for the hollow brush
  int width = 1;         // pen
  RECT box{};            // region: its bounding rectangle
  SIZE corner{};         // region: the ellipse that rounds its corners
  bool owned = false;    // region: a window owns it (SetWindowRgn)
};

struct device_context {
  HWND wnd;  // null: the screen
  bool from_paint;
  HGDIOBJ font;
  HGDIOBJ pen;
  HGDIOBJ brush;
  COLORREF text_colour = RGB(0, 0, 0);
  COLORREF background = RGB(255, 255, 255);
  int background_mode = OPAQUE;
  POINT position = {0, 0};
};

// A handle table whose erased entries keep their nodes for the next
// insertions: a painter creates and deletes the same few objects and device
// contexts on every paint, and taking each entry from the heap anew cost
// about as much as the drawing calls themselves.
template <class Value>
class handle_table {
 public:
  using map = std::unordered_map<uintptr_t, Value>;

  Value* find(uintptr_t handle) {
    auto it = entries_.find(handle);
    return it == entries_.end() ? nullptr : &it->second;
  }
  void insert(uintptr_t handle, const Value& value) {
    if (spare_.empty()) {
      entries_.emplace(handle, value);
      return;
    }
    typename map::node_type node = std::move(spare_.back());
    spare_.pop_back();
    node.key() = handle;
    node.mapped() = value;
    entries_.insert(std::move(node));
  }
  void erase(uintptr_t handle) {
    auto it = entries_.find(handle);
    if (it != entries_.end()) erase(it);
  }
  void erase(typename map::iterator it) {
    typename map::node_type node = entries_.extract(it);
    if (spare_.size() < MAX_SPARE) spare_.push_back(std::move(node));
  }
  typename map::iterator lookup(uintptr_t handle) { return entries_.find(handle); }
  typename map::iterator end() { return entries_.end(); }
  typename map::const_iterator begin() const { return entries_.begin(); }
  typename map::const_iterator end() const { return entries_.end(); }
  size_t size() const { return entries_.size(); }

 private:
  static constexpr size_t MAX_SPARE = 64;
  map entries_;
  std::vector<typename map::node_type> spare_;
};

handle_table<gdi_object> objects;
handle_table<device_context> dcs;
std::map<int, HGDIOBJ> stock_objects;

LOGFONTA make_logfont(LONG height, LONG weight, const char* face) {
  LOGFONTA font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfCharSet = DEFAULT_CHARSET;
  std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return font;
}

// The objects and device contexts found last, by handle: a painter uses the
// same few over and over. An entry goes when its object or context does
// (handles are never used again, and the maps' elements do not move).
struct found_object {
  uintptr_t handle = 0;
  gdi_object* object = nullptr;
};
std::array<found_object, 64> found_objects;  // by the handle's value / 4, modulo 64
uintptr_t found_dc_handle = 0;
device_context* found_dc = nullptr;

found_object& found_slot(uintptr_t handle) {
  return found_objects[(handle >> 2) & 63];
}

HGDIOBJ add_object(const gdi_object& object) {
  auto handle = reinterpret_cast<HGDIOBJ>(new_handle_value());
  objects.insert(reinterpret_cast<uintptr_t>(handle), object);
  return handle;
}

void erase_object(HGDIOBJ handle) {
  const auto value = reinterpret_cast<uintptr_t>(handle);
  found_object& slot = found_slot(value);
  if (slot.handle == value) slot = found_object{};
  objects.erase(value);
}

gdi_object* find_object(HGDIOBJ handle) {
  const auto value = reinterpret_cast<uintptr_t>(handle);
  found_object& slot = found_slot(value);
  if (slot.object != nullptr && slot.handle == value) return slot.object;
  gdi_object* object = objects.find(value);
  if (object == nullptr) return nullptr;
  slot = found_object{value, object};
  return object;
}

device_context* find_dc(HDC dc) {
  const auto value = reinterpret_cast<uintptr_t>(dc);
  if (found_dc != nullptr && found_dc_handle == value) return found_dc;
  device_context* dc_found = dcs.find(value);
  if (dc_found == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  found_dc_handle = value;
  found_dc = dc_found;
  return dc_found;
}

gdi_object stock_object(int which) {
  gdi_object o{};
  o.stock = true;
  switch (which) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH: {
      static const BYTE grey[] = {255, 192, 128, 64, 0};
      o.kind = object_kind::brush;
      o.colour = RGB(grey[which], grey[which], grey[which]);
      break;
    }
    case NULL_BRUSH:
      o.kind = object_kind::brush;
      o.style = PS_NULL;
      break;
    case WHITE_PEN:
    case BLACK_PEN:
      o.kind = object_kind::pen;
      o.colour = which == WHITE_PEN ? RGB(255, 255, 255) : RGB(0, 0, 0);
      break;
    case NULL_PEN:
      o.kind = object_kind::pen;
      o.style = PS_NULL;
      break;
    case SYSTEM_FONT:
      o.kind = object_kind::font;
      o.font = make_logfont(16, FW_BOLD, "System");
      break;
    case DEFAULT_GUI_FONT:
      o.kind = object_kind::font;
      o.font = make_logfont(-11, FW_NORMAL, "MS Shell Dlg");
      break;
    default:
      o.stock = false;  // not a stock object we have
  }
  return o;
}

bool is_selected(HGDIOBJ object) {
  for (const auto& [value, dc] : dcs)
    if (dc.font == object || dc.pen == object || dc.brush == object) return true;
  return false;
}

const LOGFONTA& dc_font(const device_context& dc) {
  return find_object(dc.font)->font;  // a DC always holds a live font
}

// ---- text metrics -------------------------------------------------------------

// Cell height of a font: a positive lfHeight is the cell height, a negative
// one the character height, to which a fifth is added as internal leading;
// 0 asks for the default of 16 pixels.
LONG cell_height(const LOGFONTA& font) {
  if (font.lfHeight > 0) return font.lfHeight;
  if (font.lfHeight < 0) {
    LONG em = -font.lfHeight;
    return em + (em + 4) / 5;
  }
  return 16;
}

// Width class of a character: 0 average, 1 narrow, 2 wide. A table over the
// Latin and Cyrillic range; every other character is of average width.
enum : uint8_t { AVERAGE_WIDTH, NARROW, WIDE };
constexpr size_t WIDTH_CLASSES = 0x460;
constexpr std::array<uint8_t, WIDTH_CLASSES> WIDTH_CLASS = [] {
  std::array<uint8_t, WIDTH_CLASSES> classes{};
  for (char16_t c : std::u16string_view(u" .,:;'!|`\"()[]{}ijlrtfI1")) classes[c] = NARROW;
  for (char16_t c : std::u16string_view(u"MWmw@%\u0416\u0428\u0429\u042E\u041C\u0424\u042B"
                                        u"\u0436\u0448\u0449\u044E\u043C\u0444\u044B"))
    classes[c] = WIDE;
  return classes;
}();

// Width of a text: each character advances by the average width (lfWidth,
// or two fifths of the cell height), half of it for narrow ones and one and
// a half times it for wide ones; bold adds a pixel to every character.
SIZE text_size(const LOGFONTA& font, const WCHAR* text, int count) {
  const LONG average = font.lfWidth > 0 ? font.lfWidth : (cell_height(font) * 2 + 2) / 5;
  const LONG widths[3] = {average, (average + 1) / 2, average * 3 / 2};
  LONG counts[3] = {0, 0, 0};
  for (int i = 0; i < count; ++i) {
    const WCHAR c = text[i];
    ++counts[c < WIDTH_CLASSES ? WIDTH_CLASS[c] : uint8_t{AVERAGE_WIDTH}];
  }
  LONG cx = counts[0] * widths[0] + counts[1] * widths[1] + counts[2] * widths[2];
  if (font.lfWeight >= 600) cx += count;
  return SIZE{cx, cell_height(font)};
}

// Texts measured lately, each by where its caller holds it: a painter
// measures the same texts at every paint. An entry is taken only when its
// characters and the font's measures are the same as asked.
struct measured_text {
  bool used = false;
  const WCHAR* at = nullptr;
  std::u16string text;
  LONG height = 0, width = 0, weight = 0;
  SIZE size{};
};
std::array<measured_text, 256> measured_texts;  // by the key's top 8 bits

SIZE measure_text(const LOGFONTA& font, const WCHAR* text, int count) {
  const size_t n = static_cast<size_t>(count);
  const uint64_t key = (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text)) + n) *
                       0x9E3779B97F4A7C15ull;  // the high bits mix every bit of the key
  measured_text& m = measured_texts[key >> 56];
  if (m.used && m.at == text && m.text.size() == n && m.height == font.lfHeight &&
      m.width == font.lfWidth && m.weight == font.lfWeight &&
      std::memcmp(m.text.data(), text, n * sizeof(WCHAR)) == 0)
    return m.size;
  m.used = true;
  m.at = text;
  m.text.assign(text, n);
  m.height = font.lfHeight;
  m.width = font.lfWidth;
  m.weight = font.lfWeight;
  m.size = text_size(font, text, count);
  return m.size;
}

HGDIOBJ& dc_slot(device_context& dc, object_kind kind) {
  switch (kind) {
    case object_kind::font:
      return dc.font;
    case object_kind::pen:
      return dc.pen;
    default:
      return dc.brush;
  }
}

winapi_drawn drawn(winapi_drawn_kind kind, const RECT& box, COLORREF colour) {
  winapi_drawn item;
  item.kind = kind;
  item.box = box;
  item.colour = colour;
  return item;
}

}  // namespace

namespace winapi {

HDC open_dc(HWND wnd, bool from_paint) {
  device_context dc{wnd, from_paint, GetStockObject(SYSTEM_FONT), GetStockObject(BLACK_PEN),
                    GetStockObject(WHITE_BRUSH)};
  auto handle = reinterpret_cast<HDC>(new_handle_value());
  dcs.insert(reinterpret_cast<uintptr_t>(handle), dc);
  return handle;
}

bool free_region(HRGN region) {
  gdi_object* o = find_object(region);
  return o != nullptr && o->kind == object_kind::region && !o->owned;
}

void set_region_owned(HRGN region, bool owned) {
  gdi_object* o = find_object(region);
  if (o == nullptr || o->kind != object_kind::region) return;
  if (owned)
    o->owned = true;
  else
    erase_object(region);
}

bool region_shape(HRGN region, RECT* box, SIZE* corner) {
  gdi_object* o = find_object(region);
  if (o == nullptr || o->kind != object_kind::region) return false;
  if (box != nullptr) *box = o->box;
  if (corner != nullptr) *corner = o->corner;
  return true;
}

bool close_dc(HWND wnd, HDC dc, bool from_paint) {
  auto it = dcs.lookup(reinterpret_cast<uintptr_t>(dc));
  if (it == dcs.end() || it->second.wnd != wnd || it->second.from_paint != from_paint) return false;
  if (found_dc == &it->second) found_dc = nullptr;
  dcs.erase(it);
  return true;
}

}  // namespace winapi

extern "C" {

WINAPI_EXPORT HFONT WINAPI CreateFontIndirectA(const LOGFONTA* font) {
  if (font == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  gdi_object o{object_kind::font};
  o.font = *font;
  o.font.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(add_object(o));
}

WINAPI_EXPORT HPEN WINAPI CreatePen(int style, int width, COLORREF colour) {
  gdi_object o{object_kind::pen};
  o.style = style;
  o.width = std::max(width, 1);  // 0 means one pixel
  o.colour = colour;
  return static_cast<HPEN>(add_object(o));
}

WINAPI_EXPORT HBRUSH WINAPI CreateSolidBrush(COLORREF colour) {
  gdi_object o{object_kind::brush};
  o.colour = colour;
  return static_cast<HBRUSH>(add_object(o));
}

WINAPI_EXPORT HRGN WINAPI CreateRoundRectRgn(int x1, int y1, int x2, int y2, int width,
                                             int height) {
  gdi_object o{object_kind::region};
  // The corners may be given in any order; the ellipse is at most the box.
  o.box = RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  o.corner = SIZE{std::clamp<LONG>(width, 0, o.box.right - o.box.left),
                  std::clamp<LONG>(height, 0, o.box.bottom - o.box.top)};
  return static_cast<HRGN>(add_object(o));
}

WINAPI_EXPORT HGDIOBJ WINAPI GetStockObject(int which) {
  auto it = stock_objects.find(which);
  if (it != stock_objects.end()) return it->second;
  gdi_object o = stock_object(which);
  if (!o.stock) return nullptr;
  return stock_objects[which] = add_object(o);
}

WINAPI_EXPORT HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
  device_context* d = find_dc(dc);
  gdi_object* o = find_object(object);
  if (d == nullptr || o == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (o->kind == object_kind::region) {  // clipping regions are not supported
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HGDIOBJ& slot = dc_slot(*d, o->kind);
  HGDIOBJ previous = slot;
  slot = object;
  return previous;
}

WINAPI_EXPORT BOOL WINAPI DeleteObject(HGDIOBJ object) {
  gdi_object* o = find_object(object);
  if (o == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (o->stock) return TRUE;              // deleting a stock object does nothing
  if (is_selected(object)) return FALSE;  // still selected into a device context
  if (o->owned) {                         // a window's region is the system's to delete
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  erase_object(object);
  return TRUE;
}

WINAPI_EXPORT HDC WINAPI GetDC(HWND wnd) {
  if (wnd != nullptr && !window_exists(wnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return open_dc(wnd, false);
}

WINAPI_EXPORT int WINAPI ReleaseDC(HWND wnd, HDC dc) {
  return close_dc(wnd, dc, false) ? 1 : 0;
}

WINAPI_EXPORT BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size) {
  device_context* d = find_dc(dc);
  if (d == nullptr) return FALSE;
  if (count < 0 || size == nullptr || (text == nullptr && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *size = measure_text(dc_font(*d), text, count);
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  device_context* d = find_dc(dc);
  if (d == nullptr) return FALSE;
  if (count < 0 || (text == nullptr && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (count == 0 || d->wnd == nullptr || drawing_record_paused) return TRUE;
  const LOGFONTA& font = dc_font(*d);
  SIZE size = text_size(font, text, count);
  winapi_drawn item =
      drawn(winapi_drawn_kind::text, RECT{x, y, x + size.cx, y + size.cy}, d->text_colour);
  item.text.assign(text, static_cast<size_t>(count));
  item.font = font;
  item.background = d->background;
  item.opaque = d->background_mode == OPAQUE;
  record_drawing(d->wnd, std::move(item));
  return TRUE;
}

WINAPI_EXPORT COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour) {
  device_context* d = find_dc(dc);
  if (d == nullptr) return CLR_INVALID;
  return std::exchange(d->text_colour, colour);
}

WINAPI_EXPORT COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour) {
  device_context* d = find_dc(dc);
  if (d == nullptr) return CLR_INVALID;
  return std::exchange(d->background, colour);
}

WINAPI_EXPORT int WINAPI SetBkMode(HDC dc, int mode) {
  device_context* d = find_dc(dc);
  if (d == nullptr) return 0;
  if (mode != TRANSPARENT && mode != OPAQUE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return std::exchange(d->background_mode, mode);
}

WINAPI_EXPORT int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  device_context* d = find_dc(dc);
  gdi_object* b = find_object(brush);
  if (d == nullptr) return 0;
  if (rect == nullptr || b == nullptr || b->kind != object_kind::brush) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The right and bottom edges are not filled: an empty rectangle fills nothing.
  if (rect->right <= rect->left || rect->bottom <= rect->top || b->style == PS_NULL ||
      d->wnd == nullptr || drawing_record_paused)
    return 1;
  record_drawing(d->wnd, drawn(winapi_drawn_kind::fill, *rect, b->colour));
  return 1;
}

WINAPI_EXPORT BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT old_position) {
  device_context* d = find_dc(dc);
  if (d == nullptr) return FALSE;
  if (old_position != nullptr) *old_position = d->position;
  d->position = POINT{x, y};
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI LineTo(HDC dc, int x, int y) {
  device_context* d = find_dc(dc);
  if (d == nullptr) return FALSE;
  const gdi_object* pen = find_object(d->pen);
  POINT from = std::exchange(d->position, POINT{x, y});
  if (pen->style == PS_NULL || d->wnd == nullptr || drawing_record_paused) return TRUE;
  winapi_drawn item = drawn(winapi_drawn_kind::line, RECT{from.x, from.y, x, y}, pen->colour);
  item.pen_width = pen->width;
  record_drawing(d->wnd, std::move(item));
  return TRUE;
}

}  // extern "C"

WINAPI_EXPORT winapi_gdi_count winapi_gdi_live() {
  winapi_gdi_count count;
  for (const auto& [value, o] : objects) {
    if (o.stock) continue;
    switch (o.kind) {
      case object_kind::font:
        ++count.fonts;
        break;
      case object_kind::pen:
        ++count.pens;
        break;
      case object_kind::brush:
        ++count.brushes;
        break;
      case object_kind::region:
        ++count.regions;
        break;
    }
  }
  count.dcs = static_cast<int>(dcs.size());
  return count;
}

WINAPI_EXPORT bool winapi_font_of(HFONT font, LOGFONTA* out) {
  gdi_object* o = find_object(font);
  if (o == nullptr || o->kind != object_kind::font || out == nullptr) return false;
  *out = o->font;
  return true;
}
