// Answering the plug-in's search window as a person would.
#include "cli/searchwin.h"

#include <algorithm>
#include <string>

#include "host/services.h"
#include "winapi_ext.h"

namespace {

const WCHAR* const EXTENDED_ROW = U16("Расширенный поиск...");
const WCHAR* const SKIP_ROW = U16("Пропустить");
const WCHAR* const STOP_ROW = U16("Остановить");

// Packs client coordinates the way mouse messages carry them, y in the high 16 bits and x in the
// low 16; x=5, y=3 gives 0x00030005.
LPARAM point(LONG x, LONG y) {
  return static_cast<LPARAM>((static_cast<DWORD>(y) << 16) | (static_cast<DWORD>(x) & 0xFFFF));
}

}  // namespace

search_rows classify_search_rows(const window_view& view) {
  search_rows rows;
  rows.total = static_cast<int>(view.rows.size());
  for (int i = 0; i < rows.total; ++i) {
    const window_row& row = view.rows[static_cast<size_t>(i)];
    if (row.texts.empty()) continue;
    const wstr& text = row.texts.front();
    // Only the first row with each command text is kept. A row with a link counts only before the
    // extended or skip row appears, and candidates becomes that row's index plus one, so link rows
    // 0, 1 and 2 give 3.
    if (text == EXTENDED_ROW && rows.extended < 0)
      rows.extended = i;
    else if (text == SKIP_ROW && rows.skip < 0)
      rows.skip = i;
    else if (text == STOP_ROW && rows.stop < 0)
      rows.stop = i;
    else if (row.texts.size() > 1 && rows.extended < 0 && rows.skip < 0)
      rows.candidates = i + 1;
  }
  return rows;
}

int32_t page_identifier(const std::string& address) {
  // The last "id=" counts only at the start or right after '?' or '&'. "...?id=123&x=1" gives 123,
  // while "...?pid=5" gives 0.
  size_t at = address.rfind("id=");
  if (at == std::string::npos || (at > 0 && address[at - 1] != '?' && address[at - 1] != '&'))
    return 0;
  int64_t id = 0;
  size_t i = at + 3;
  for (; i < address.size() && address[i] >= '0' && address[i] <= '9'; ++i) {
    id = id * 10 + (address[i] - '0');
    // Checking after each digit keeps the value inside 64 bits; anything past INT32_MAX gives 0.
    if (id > INT32_MAX) return 0;
  }
  // At least one digit is needed, and they must end the address or be followed by '&' or '#';
  // "id=12x" gives 0.
  if (i == at + 3 || (i < address.size() && address[i] != '&' && address[i] != '#')) return 0;
  return static_cast<int32_t>(id);
}

int32_t candidate_identifier(HWND wnd, const window_view& view, int row) {
  if (row < 0 || static_cast<size_t>(row) >= view.rows.size()) return 0;
  const window_row& r = view.rows[static_cast<size_t>(row)];
  if (r.texts.size() < 2) return 0;
  // Just inside the link's text: where a person points to click it.
  LPARAM at = point(r.text_left[1] + 1, r.box.top + 1);
  // Requests left from before are taken off first, so the list read afterwards holds only what
  // this click opened.
  take_shell_requests();
  // The window repaints for the hovered link; that drawing is not kept, so
  // the window's record stays what it showed.
  set_shell_requests_quiet(true);
  winapi_pause_drawing_record(true);
  // The release over the hovered link opens its page; a press over the link
  // column selects no row and chooses nothing, so none is sent.
  SendMessageW(wnd, WM_MOUSEMOVE, 0, at);
  SendMessageW(wnd, WM_LBUTTONUP, 0, at);
  winapi_pause_drawing_record(false);
  set_shell_requests_quiet(false);
  std::vector<std::string> opened = take_shell_requests();
  // No request, several requests, or an address without an identifier all give 0.
  return opened.size() == 1 ? page_identifier(opened.front()) : 0;
}

void leave_links(HWND wnd) {
  SendMessageW(wnd, WM_MOUSEMOVE, 0, point(0, 0));
}

void choose_search_row(HWND wnd, const search_rows& rows, int row) {
  // Row k takes k Down presses from row 0 or total-k Up presses with wrapping; a tie goes Down.
  // With total 7 and row 5, down=5 and up=2, so two Up presses are posted.
  int down = row, up = rows.total - row;
  for (int i = 0; i < std::min(down, up); ++i)
    PostMessageW(wnd, WM_KEYDOWN, down <= up ? VK_DOWN : VK_UP, 1);
  PostMessageW(wnd, WM_KEYDOWN, VK_RETURN, 1);
}

void look_at_search_window(search_window& w, HWND wnd) {
  w.wnd = wnd;
  w.view = read_window(wnd);
  w.rows = classify_search_rows(w.view);
  // The view is read once here and not refreshed; every candidate starts at -1 so identifiers are
  // read only on demand.
  w.ids.assign(static_cast<size_t>(w.rows.candidates), -1);
}

int32_t search_candidate_id(search_window& w, int row) {
  if (row < 0 || row >= w.rows.candidates) return 0;
  int32_t& id = w.ids[static_cast<size_t>(row)];
  // A row without an identifier stores 0, not -1, so it is never clicked again.
  if (id < 0) id = candidate_identifier(w.wnd, w.view, row);
  return id;
}

std::string search_row_text(const search_window& w, int row) {
  if (row < 0 || static_cast<size_t>(row) >= w.view.rows.size()) return {};
  const window_row& r = w.view.rows[static_cast<size_t>(row)];
  return r.texts.empty() ? std::string() : utf16_to_utf8(r.texts.front());
}

bool answer_search_window_with(search_window& w, const file_answer& answer) {
  bool found = true;
  // Rows are read top down until one matches, so rows below the match are never clicked.
  if (answer.kind == answer_kind::fide_id) {
    for (int k = 0; k < w.rows.candidates; ++k)
      if (search_candidate_id(w, k) == answer.fide_id) {
        choose_search_row(w.wnd, w.rows, k);
        return true;
      }
    if (w.rows.extended >= 0) {
      choose_search_row(w.wnd, w.rows, w.rows.extended);
      return true;
    }
    found = false;
  }
  // Stop uses its own row only when shown. Skip, and fide_id with no match and no extended row,
  // use the skip row; with that also missing, Escape closes the window.
  int row = answer.kind == answer_kind::stop && w.rows.stop >= 0 ? w.rows.stop : w.rows.skip;
  if (row >= 0)
    choose_search_row(w.wnd, w.rows, row);
  else
    PostMessageW(w.wnd, WM_KEYDOWN, VK_ESCAPE, 1);
  return found;
}
