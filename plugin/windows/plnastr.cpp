// The settings window: layout, painting, keys, the link and the actions.
//
// Geometry, in window pixels: L = left inset + 10, T = top inset + 5, h the
// height of a line in the window font, cw x ch a host check box. The heading
// stands at T; four rows of two boxes follow from y1 = T + h + 8, h + 5 apart,
// labelled on the left (right-aligned to the first box column) and with
// "Перезаписывать:" between the columns; the name row is 10 pixels lower, the
// separator 10 below it. Under the separator: the import button (ys + 17),
// two note lines (ys + 52, ys + 53 + h), the link (ys + 54 + 2h) and the
// bottom buttons h + 5 below the link.
#include "windows/plnastr.h"

#include <algorithm>
#include <iterator>

#include "host/hostapi.h"
#include "playerlist/ratinglist.h"
#include "public/siteinfo.h"
#include "shell/guard.h"
#include "shell/player_info.h"
#include "windows/gdiscope.h"
#include "windows/wndlayout.h"

namespace {

const WCHAR CAPTION[] = U16("Настройки");
const WCHAR HEADING[] = U16("Сохранять следующую информацию об игроках:");
const WCHAR OVERWRITE[] = U16("Перезаписывать:");
const WCHAR RENAME[] = U16("Поменять имя, если в FIDE оно другое");
const WCHAR NOTE_FIRST[] = U16("Сначала список игроков нужно скачать с сайта");
const WCHAR NOTE_SECOND_END[] = U16(" и распаковать.");
const WCHAR LINK[] = U16("Перейти на сайт");
const WCHAR IMPORT_CAPTION[] = U16("Новый список FIDE");
const WCHAR IMPORT_WINDOW_TEXT[] = U16("Update FIDE");
const WCHAR CLOSE_CAPTION[] = U16("Закрыть");
const WCHAR SAVE_CAPTION[] = U16("Сохранить");

// The size service 37 creates the window with; the layout resizes it.
constexpr INT INITIAL_WIDTH = 400;
constexpr INT INITIAL_HEIGHT = 300;
// The host's wide button as the import button uses it, and its 105-pixel
// button.
constexpr int IMPORT_WIDTH = 148;
constexpr int BUTTON_WIDTH = 105;
const COLORREF TEXT_COLOUR = RGB(0, 0, 0);
const COLORREF LINK_COLOUR = RGB(0, 0, 255);

// Box records, in the order of SETTINGS_BOXES (the settings file).
enum box : int {
  BOX_SAVE_TITLE,
  BOX_SAVE_SEX,
  BOX_SAVE_ELO,
  BOX_SAVE_COUNTRY,
  BOX_OVERWRITE_TITLE,
  BOX_OVERWRITE_SEX,
  BOX_OVERWRITE_ELO,
  BOX_OVERWRITE_COUNTRY,
  BOX_RENAME,
  BOX_COUNT
};
static_assert(BOX_COUNT == std::size(SETTINGS_BOXES));

// The four rows of two boxes, top to bottom.
struct box_row {
  const WCHAR* label;
  box left;   // write the field
  box right;  // replace it when it differs
};
const box_row ROWS[] = {
    {U16("Страна:"), BOX_SAVE_COUNTRY, BOX_OVERWRITE_COUNTRY},
    {U16("Пол:"), BOX_SAVE_SEX, BOX_OVERWRITE_SEX},
    {U16("Титул:"), BOX_SAVE_TITLE, BOX_OVERWRITE_TITLE},
    {U16("ELO:"), BOX_SAVE_ELO, BOX_OVERWRITE_ELO},
};
constexpr int ROW_COUNT = static_cast<int>(std::size(ROWS));

// Where everything stands, from the host's values and the window font's
// text widths; layout and painting compute it alike.
struct geometry {
  int left = 0, top = 0, right_inset = 0, bottom_inset = 0;  // L, T, R, B
  int h = 0;                                                 // text height
  int check_width = 0;
  int box_dy = 0;   // a box below its row's top
  int text_dy = 0;  // a row's text below its row's top
  int column1 = 0;  // first box column
  int overwrite_x = 0;
  int column2 = 0;  // second box column
  int rows[ROW_COUNT] = {};
  int rename_y = 0;
  int separator_y = 0;
  int link_y = 0;
  int width = 0;  // of the whole window
  int bottom_buttons_y = 0;
  int height = 0;
};

// The open window's state; one window at a time. The records the host was
// given live as long as the plug-in, since the host may refer to them after
// the window has ended.
struct window_state {
  HWND window = nullptr;
  bool open = false;  // between service 37's call and its return
  bool hover = false;
  RECT link = {0, 0, -1, -1};  // inclusive
};

window_state win;
TCheckInf boxes[BOX_COUNT] = {};
TButInf import_button = {};
TButInf close_button = {};
TButInf save_button = {};

template <class T>
const T& value(INT n) {
  return *host_appearance<T>(n);
}

HFONT create_window_font(bool underline = false) {
  LOGFONTA font = value<LOGFONTA>(APV_TEXT_FONT);
  if (underline) font.lfUnderline = TRUE;
  return CreateFontIndirectA(&font);
}

SIZE measure(HDC dc, wstr_view text) {
  SIZE size = {0, 0};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size;
}

int width_of(HDC dc, wstr_view text) {
  return measure(dc, text).cx;
}

wstr second_note() {
  return RATING_SITE_NAME + wstr(NOTE_SECOND_END);
}

// `dc` has the window font selected.
geometry compute_geometry(HDC dc) {
  geometry g;
  g.left = value<INT>(APV_LEFT_INSET) + 10;
  g.top = value<INT>(APV_TOP_INSET) + 5;
  g.right_inset = value<INT>(APV_RIGHT_INSET);
  g.bottom_inset = value<INT>(APV_BOTTOM_INSET);
  g.check_width = value<INT>(APV_CHECK_WIDTH);
  const int check_height = value<INT>(APV_CHECK_HEIGHT);
  g.h = measure(dc, HEADING).cy;

  int labels = 0;
  for (const box_row& row : ROWS) labels = std::max(labels, width_of(dc, row.label));
  g.column1 = g.left + labels + 15;
  g.overwrite_x = g.column1 + g.check_width + 10;
  g.column2 = g.overwrite_x + width_of(dc, OVERWRITE) + 5;

  const int row_height = std::max(g.h, check_height);
  g.box_dy = (row_height - check_height) / 2;
  g.text_dy = (row_height - g.h) / 2 - 2;
  g.rows[0] = g.top + g.h + 8;
  for (int i = 1; i < ROW_COUNT; ++i) g.rows[i] = g.rows[i - 1] + g.h + 5;
  g.rename_y = g.rows[ROW_COUNT - 1] + g.h + 10;
  g.separator_y = g.rename_y + g.h + 10;
  g.link_y = g.separator_y + 54 + 2 * g.h;

  const int rename_width = width_of(dc, RENAME);
  const int content =
      std::max({width_of(dc, HEADING), g.column2 + g.check_width, rename_width + 5 + g.check_width,
                width_of(dc, NOTE_FIRST), width_of(dc, second_note())});
  g.width = content + 2 * g.left;
  g.bottom_buttons_y = g.link_y + g.h + 5;
  g.height = g.bottom_buttons_y + g.bottom_inset + 42;
  return g;
}

// ---- actions ---------------------------------------------------------------

// Ends the window with `result`. Only while the window is open: the result
// cell is shared by every plug-in window, and a button record the host still
// holds must not end another window.
void end_window(int32_t result) {
  if (!win.open) return;
  win.open = false;
  *host_int_object(OBJ_RESULT_CELL) = result;
}

void save() {
  if (!win.open) return;
  for (int i = 0; i < BOX_COUNT; ++i) tplsettings.*SETTINGS_BOXES[i] = boxes[i].state == 1;
  // A file that cannot be written leaves the settings changed in memory; the
  // window ends all the same.
  run_guarded(save_settings);
  end_window(1);
}

void cancel() {
  end_window(-1);
}

void WINAPI save_clicked() {
  run_guarded(save);
}

void WINAPI close_clicked() {
  run_guarded(cancel);
}

// The import runs to its end inside the click; it reports its own failures
// and leaves the window open.
void WINAPI import_clicked() {
  run_guarded(import_rating_list);
}

// What a click on a box runs besides the host's own ticking: nothing.
void WINAPI box_clicked() {}

// ---- layout ----------------------------------------------------------------

void create_box(box b, int x, int y, HWND wnd) {
  host.create_check_box(&boxes[b], x, y, wnd);
}

// Centres a W x H window on the mouse cursor, pushed inside the work area.
POINT placement(int width, int height) {
  POINT cursor = {0, 0};
  GetCursorPos(&cursor);
  return keep_in_work_area(cursor.x - width / 2, cursor.y - height / 2, width, height);
}

void lay_out(HWND wnd) {
  win.window = wnd;
  for (int i = 0; i < BOX_COUNT; ++i) {
    boxes[i].flag = 0;
    boxes[i].proc = box_clicked;
    boxes[i].state = tplsettings.*SETTINGS_BOXES[i] ? 1 : 2;
  }

  window_dc dc(wnd);
  gdi_object font(create_window_font());
  dc_selection fonts(dc.get());
  fonts.select(font);
  const geometry g = compute_geometry(dc.get());

  for (int i = 0; i < ROW_COUNT; ++i) {
    create_box(ROWS[i].left, g.column1, g.rows[i] + g.box_dy, wnd);
    create_box(ROWS[i].right, g.column2, g.rows[i] + g.box_dy, wnd);
  }
  create_box(BOX_RENAME, g.left + width_of(dc.get(), RENAME) + 5, g.rename_y + g.box_dy, wnd);

  create_host_button(import_button, BUTTON_TEMPLATE_WIDE, import_clicked, wnd, g.left,
                     g.separator_y + 17, IMPORT_WIDTH, IMPORT_WINDOW_TEXT, IMPORT_CAPTION);
  win.link = {g.left, g.link_y, g.left + width_of(dc.get(), LINK), g.link_y + g.h};

  const int right = g.width - g.right_inset;
  create_host_button(close_button, BUTTON_TEMPLATE_105, close_clicked, wnd, right - 118,
                     g.bottom_buttons_y, BUTTON_WIDTH, CLOSE_CAPTION, CLOSE_CAPTION);
  create_host_button(save_button, BUTTON_TEMPLATE_105, save_clicked, wnd, right - 236,
                     g.bottom_buttons_y, BUTTON_WIDTH, SAVE_CAPTION, SAVE_CAPTION);

  const POINT at = placement(g.width, g.height);
  SetWindowPos(wnd, nullptr, at.x, at.y, g.width, g.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- painting ----------------------------------------------------------------

void draw_text(HDC dc, int x, int y, wstr_view text) {
  TextOutW(dc, x, y, text.data(), static_cast<int>(text.size()));
}

void paint(HWND wnd, HDC dc) {
  host.host_paint(wnd, dc);
  SetTextColor(dc, TEXT_COLOUR);
  SetBkMode(dc, TRANSPARENT);
  gdi_object font(create_window_font());
  gdi_object pen(CreatePen(PS_SOLID, 1, value<COLORREF>(APV_SEPARATOR_COLOUR)));
  gdi_object link_font;
  dc_selection fonts(dc);
  dc_selection pens(dc);
  fonts.select(font);
  pens.select(pen);
  const geometry g = compute_geometry(dc);

  draw_text(dc, g.left, g.top, HEADING);
  for (int i = 0; i < ROW_COUNT; ++i) {
    const int y = g.rows[i] + g.text_dy;
    draw_text(dc, g.column1 - 5 - width_of(dc, ROWS[i].label), y, ROWS[i].label);
    draw_text(dc, g.overwrite_x, y, OVERWRITE);
  }
  draw_text(dc, g.left, g.rename_y + g.text_dy, RENAME);

  RECT window = {0, 0, 0, 0};
  GetWindowRect(wnd, &window);
  MoveToEx(dc, g.left, g.separator_y, nullptr);
  LineTo(dc, (window.right - window.left) - g.right_inset - 10, g.separator_y);

  draw_text(dc, g.left, g.separator_y + 52, NOTE_FIRST);
  draw_text(dc, g.left, g.separator_y + 53 + g.h, second_note());

  SetTextColor(dc, LINK_COLOUR);
  if (win.hover) {
    link_font.reset(create_window_font(true));
    fonts.select(link_font);
  }
  draw_text(dc, g.left, g.link_y, LINK);
}

// ---- messages ----------------------------------------------------------------

bool in_link(LPARAM lparam) {
  const int x = LOWORD(lparam);
  const int y = HIWORD(lparam);
  return x >= win.link.left && x <= win.link.right && y >= win.link.top && y <= win.link.bottom;
}

// A system cursor. The IDC_ names are integer resources, typed as ANSI or
// UTF-16 text depending on the headers' settings; they name the same cursor.
HCURSOR system_cursor(const void* id) {
  return LoadCursorW(nullptr, static_cast<LPCWSTR>(id));
}

void on_mouse_move(HWND wnd, LPARAM lparam) {
  const bool inside = in_link(lparam);
  if (inside == win.hover) return;
  win.hover = inside;
  SetCursor(system_cursor(inside ? IDC_HAND : IDC_ARROW));
  // The rectangle is inclusive; InvalidateRect's excludes its right and
  // bottom edges.
  const RECT area = {win.link.left, win.link.top, win.link.right + 1, win.link.bottom + 1};
  InvalidateRect(wnd, &area, TRUE);
  UpdateWindow(wnd);
}

LRESULT handle_message(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_SHOWWINDOW:
      // Laid out once, when first shown: a second layout would add a second
      // set of boxes and buttons and reset the boxes from the settings.
      if (wparam && win.window != wnd) lay_out(wnd);
      break;
    case WM_KEYDOWN:
      if (wparam == VK_RETURN) save();
      if (wparam == VK_ESCAPE) cancel();
      return 0;
    case WM_MOUSEMOVE:
      if (host_takes_mouse()) break;
      on_mouse_move(wnd, lparam);
      return 0;
    case WM_LBUTTONDOWN:
      if (in_link(lparam)) open_in_browser(RATING_DOWNLOAD_PAGE);
      return 0;
    default:
      break;
  }
  return host.default_handling(wnd, msg, wparam, lparam);
}

}  // namespace

void show_settings_window(HWND parent) {
  win = window_state{};
  win.open = true;
  host.modal_window(CAPTION, 0, 0, INITIAL_WIDTH, INITIAL_HEIGHT, parent,
                    guarded_window_proc<handle_message>, guarded_paint_proc<paint>);
  win.open = false;
}
