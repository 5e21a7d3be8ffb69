// The player search window: layout, painting, keyboard and mouse.
//
// Geometry, in window pixels: the rows' right edge R is the window width less
// the right inset; the link column spans R - L .. R; the row pitch h is
// (3 * text height) / 2 + 1, row k starts at top inset + k * h and its last
// pixel line carries the separator.
#include "windows/plsearchwnd.h"

#include <algorithm>
#include <array>

#include "host/hostapi.h"
#include "public/siteinfo.h"
#include "shell/guard.h"
#include "shell/player_info.h"
#include "shell/usermsg.h"
#include "windows/gdiscope.h"

std::vector<fidenam> search_list;
void (*before_search_window)() = nullptr;

namespace {

// Room on both sides of the link text and beside the row texts.
constexpr int MARGIN = 10;
// Added to the caption's width for the window's minimum width.
constexpr int CAPTION_ROOM = 35;

const COLORREF SEPARATOR_COLOUR = RGB(183, 189, 197);
const COLORREF WHITE = RGB(255, 255, 255);
const COLORREF BLACK = RGB(0, 0, 0);
const COLORREF LINK_COLOUR = RGB(0, 0, 255);

// Texts drawn on every paint, with their lengths known once.
constexpr wstr_view EXTENDED_TEXT = U16("Расширенный поиск...");
constexpr wstr_view SKIP_TEXT = U16("Пропустить");
constexpr wstr_view STOP_TEXT = U16("Остановить");
constexpr wstr_view LINK_TEXT = SITE_DISPLAY_NAME;

// Pointers to the host's values, fetched when the window is laid out.
struct host_values {
  const COLORREF* highlight_back = nullptr;
  const COLORREF* highlight_text = nullptr;
  const INT* top = nullptr;
  const INT* bottom = nullptr;
  const INT* left = nullptr;
  const INT* right = nullptr;
};

// The open window's state; one window at a time.
struct window_state {
  wstr caption;
  bool extended_row = false;
  bool stop_row = false;
  int selected = 0;
  int hovered = -1;  // candidate row whose link is under the mouse
  bool pressed = false;
  int link_width = 0;
  int text_height = 0;  // cy of the last text measured with the text font
  host_values values;
  int32_t* result = nullptr;  // host object 14
};

window_state win;

void fetch_values() {
  win.values.top = host_appearance<INT>(APV_TOP_INSET);
  win.values.bottom = host_appearance<INT>(APV_BOTTOM_INSET);
  win.values.left = host_appearance<INT>(APV_LEFT_INSET);
  win.values.right = host_appearance<INT>(APV_RIGHT_INSET);
  win.values.highlight_back = host_appearance<COLORREF>(APV_HIGHLIGHT_BACK);
  win.values.highlight_text = host_appearance<COLORREF>(APV_HIGHLIGHT_TEXT);
}

// A message may come before the window is laid out; it then reads the
// values as the layout will.
const host_values& values() {
  if (!win.values.top) fetch_values();
  return win.values;
}

int candidate_rows() {
  return static_cast<int>(search_list.size());
}

// The command rows' texts, in display order (at most three; kept off the
// heap, as every paint goes through them).
struct command_rows {
  std::array<wstr_view, 3> texts{};
  size_t count = 0;
  const wstr_view* begin() const { return texts.data(); }
  const wstr_view* end() const { return texts.data() + count; }
};

command_rows command_texts() {
  command_rows rows;
  if (win.extended_row) rows.texts[rows.count++] = EXTENDED_TEXT;
  rows.texts[rows.count++] = SKIP_TEXT;
  if (win.stop_row) rows.texts[rows.count++] = STOP_TEXT;
  return rows;
}

int last_row() {
  return candidate_rows() + (win.extended_row ? 1 : 0) + (win.stop_row ? 1 : 0);
}

SIZE measure(HDC dc, wstr_view text) {
  SIZE size = {0, 0};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size;
}

// Measures a text drawn with the text font; its height becomes the rows'.
SIZE measure_row(HDC dc, wstr_view text) {
  SIZE size = measure(dc, text);
  win.text_height = size.cy;
  return size;
}

int row_pitch() {
  return (3 * win.text_height) / 2 + 1;
}

// The rows' right edge.
int right_edge(HWND wnd) {
  RECT rect = {0, 0, 0, 0};
  GetWindowRect(wnd, &rect);
  return (rect.right - rect.left) - *values().right;
}

// The row under a point of the rows' text area (left of the link column), or
// -1. The row may lie past the last one.
int row_at(HWND wnd, int x, int y) {
  const int top = *values().top;
  if (y <= top || x >= right_edge(wnd) - win.link_width) return -1;
  return (y - top) / row_pitch();
}

HFONT create_font(INT value) {
  return CreateFontIndirectA(host_appearance<LOGFONTA>(value));
}

HFONT create_underlined_font(INT value) {
  LOGFONTA font = *host_appearance<LOGFONTA>(value);
  font.lfUnderline = 1;
  return CreateFontIndirectA(&font);
}

// ---- layout ----------------------------------------------------------------

void lay_out(HWND wnd) {
  fetch_values();
  const host_values& v = win.values;
  window_dc dc(wnd);
  gdi_object caption_font(create_font(APV_CAPTION_FONT));
  gdi_object text_font;
  dc_selection fonts(dc.get());

  fonts.select(caption_font);
  int width = std::max(0, static_cast<int>(measure(dc.get(), win.caption).cx) + CAPTION_ROOM);
  int height = *v.top + *v.bottom;

  text_font.reset(create_font(APV_TEXT_FONT));
  fonts.select(text_font);
  win.link_width = 2 * MARGIN + measure_row(dc.get(), LINK_TEXT).cx;
  auto add_row = [&](wstr_view text) {
    SIZE size = measure_row(dc.get(), text);
    width = std::max(width, 2 * (*v.left + MARGIN) + static_cast<int>(size.cx) + win.link_width);
    height += (3 * size.cy) / 2 + 1;
  };
  for (const fidenam& row : search_list) add_row(row.text);
  for (wstr_view text : command_texts()) add_row(text);
  height -= 1;  // the last row has no separator

  int x = *host_int_object(OBJ_SCREEN_X) - width / 2;
  int y = *host_int_object(OBJ_SCREEN_Y) - height / 2;
  RECT work = {0, 0, 0, 0};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  if (x + width > work.right) x = work.right - width;
  if (y + height > work.bottom) y = work.bottom - height;
  x = std::max(x, 0);
  y = std::max(y, 0);
  MoveWindow(wnd, x, y, width, height, TRUE);
  win.selected = 0;
}

// ---- painting ----------------------------------------------------------------

void fill(HDC dc, int left, int top, int right, int bottom, const gdi_object& brush) {
  RECT rect = {left, top, right, bottom};
  FillRect(dc, &rect, static_cast<HBRUSH>(brush.get()));
}

void draw_text(HDC dc, int x, int y, wstr_view text) {
  TextOutW(dc, x, y, text.data(), static_cast<int>(text.size()));
}

void draw_line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

void paint(HWND wnd, HDC dc) {
  host.host_paint(wnd, dc);
  const host_values& v = values();
  gdi_object text_font(create_font(APV_TEXT_FONT));
  gdi_object link_font(create_underlined_font(APV_TEXT_FONT));
  gdi_object pen(CreatePen(PS_SOLID, 1, SEPARATOR_COLOUR));
  gdi_object white(CreateSolidBrush(WHITE));
  gdi_object highlight(CreateSolidBrush(*v.highlight_back));
  dc_selection fonts(dc);
  dc_selection pens(dc);
  fonts.select(text_font);
  pens.select(pen);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, BLACK);

  const int right = right_edge(wnd);
  const int link_left = right - win.link_width;
  const int rows = last_row() + 1;
  int y = *v.top;
  // Draws the row's background and centred text; true when it is selected.
  auto draw_row = [&](int row, wstr_view text, SIZE size) {
    const int bottom = y + (3 * size.cy) / 2;
    const bool selected = row == win.selected;
    fill(dc, *v.left, y, link_left, bottom, selected ? highlight : white);
    if (selected) SetTextColor(dc, *v.highlight_text);
    draw_text(dc, *v.left + (link_left - *v.left - size.cx) / 2, y + size.cy / 4, text);
    fill(dc, link_left, y, right, bottom, white);
    return selected;
  };
  auto next_row = [&](int row, SIZE size) {
    y += (3 * size.cy) / 2 + 1;
    if (row < rows - 1) draw_line(dc, *v.left, y - 1, right, y - 1);
  };

  for (int i = 0; i < candidate_rows(); ++i) {
    const wstr& text = search_list[static_cast<size_t>(i)].text;
    SIZE size = measure_row(dc, text);
    draw_row(i, text, size);
    SetTextColor(dc, LINK_COLOUR);
    if (i == win.hovered) fonts.select(link_font);
    draw_text(dc, link_left + MARGIN, y + size.cy / 4, LINK_TEXT);
    fonts.select(text_font);
    SetTextColor(dc, BLACK);
    // Every candidate row is followed by a separator, a command row always
    // coming after the last one.
    next_row(i, size);
  }
  int row = candidate_rows();
  for (wstr_view text : command_texts()) {
    SIZE size = measure_row(dc, text);
    if (draw_row(row, text, size)) SetTextColor(dc, BLACK);
    next_row(row, size);
    ++row;
  }
  draw_line(dc, link_left, *v.top, link_left, y);
}

// Paints the window again with its own device context.
void repaint(HWND wnd) {
  window_dc dc(wnd);
  paint(wnd, dc.get());
}

// ---- input -------------------------------------------------------------------

void choose(int row) {
  *win.result = row;
}

void on_key(HWND wnd, WPARAM key) {
  switch (key) {
    case VK_RETURN:
      choose(win.selected);
      break;
    case VK_ESCAPE:
      choose(-1);
      break;
    case VK_UP:
      win.selected = win.selected == 0 ? last_row() : win.selected - 1;
      repaint(wnd);
      break;
    case VK_DOWN:
      win.selected = win.selected >= last_row() ? 0 : win.selected + 1;
      repaint(wnd);
      break;
    default:
      break;
  }
}

void on_press(HWND wnd, int x, int y) {
  int row = row_at(wnd, x, y);
  if (row >= 0 && row <= last_row() && row != win.selected) {
    win.selected = row;
    repaint(wnd);
  }
  win.pressed = true;
}

void on_release(HWND wnd, int x, int y) {
  if (win.hovered >= 0 && win.hovered < candidate_rows()) {
    open_in_browser(player_page_address(search_list[static_cast<size_t>(win.hovered)].fide_id));
  }
  if (row_at(wnd, x, y) == win.selected && win.pressed) choose(win.selected);
}

// The candidate row whose link text box holds the point, or -1.
int link_at(HWND wnd, int x, int y) {
  const int top = *values().top;
  const int right = right_edge(wnd);
  if (y <= top || x < right - win.link_width + MARGIN || x > right - MARGIN) return -1;
  const int row = (y - top) / row_pitch();
  if (row >= candidate_rows()) return -1;
  const int offset = y - (top + row * row_pitch());
  const int cy = win.text_height;
  if (offset < cy / 4 || offset > cy / 4 + cy) return -1;
  return row;
}

// A system cursor. The IDC_ names are integer resources, typed as ANSI or
// UTF-16 text depending on the headers' settings; they name the same cursor.
HCURSOR system_cursor(const void* id) {
  return LoadCursorW(nullptr, static_cast<LPCWSTR>(id));
}

void on_mouse_move(HWND wnd, int x, int y) {
  int hovered = link_at(wnd, x, y);
  if (hovered != win.hovered) {
    win.hovered = hovered;
    repaint(wnd);
  }
  SetCursor(system_cursor(hovered >= 0 ? IDC_HAND : IDC_ARROW));
}

LRESULT handle_message(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  const int x = LOWORD(lparam);
  const int y = HIWORD(lparam);
  switch (msg) {
    case WM_SHOWWINDOW:
      if (wparam) lay_out(wnd);
      break;
    case WM_KEYDOWN:
      on_key(wnd, wparam);
      return 0;
    case WM_MOUSEMOVE:
      if (host_takes_mouse()) break;
      on_mouse_move(wnd, x, y);
      return 0;
    case WM_LBUTTONDOWN:
      on_press(wnd, x, y);
      return 0;
    case WM_LBUTTONUP:
      if (host_takes_mouse()) break;
      on_release(wnd, x, y);
      return 0;
    default:
      break;
  }
  return host.default_handling(wnd, msg, wparam, lparam);
}

}  // namespace

INT show_search_window(HWND parent, const wstr& caption, bool extended_row, bool stop_row) {
  if (before_search_window) before_search_window();
  win = window_state{};
  win.caption = caption;
  win.extended_row = extended_row;
  win.stop_row = stop_row;
  win.hovered = -1;
  win.pressed = false;
  win.result = host_int_object(OBJ_RESULT_CELL);
  return host.modal_window(win.caption.c_str(), 0, 0, 10, 10, parent,
                           guarded_window_proc<handle_message>, guarded_paint_proc<paint>);
}
