// The plug-in's player search window as the host answers it for a person:
// which rows are candidates and which are commands, the FIDE identifier each
// candidate's link leads to (read by pointing at the link and clicking it,
// as a person would to see the player's page), and choosing a row with the
// keys.
#pragma once

#include <cstdint>
#include <vector>

#include "cli/answerfile.h"
#include "host/modal.h"

// The rows of a search window as read from its drawing: the candidates come
// first and carry a link (a second text); the command rows follow.
struct search_rows {
  int candidates = 0;  // rows 0 .. candidates-1
  int extended = -1;   // "Расширенный поиск...", -1 when not shown
  int skip = -1;       // "Пропустить"
  int stop = -1;       // "Остановить", -1 when not shown
  int total = 0;       // all rows
};
search_rows classify_search_rows(const window_view& view);

// The identifier in a player page's address: the digits after its "id=";
// 0 when it has none.
int32_t page_identifier(const std::string& address);

// The identifier candidate row `row` leads to: the mouse moves onto the
// row's link, presses and releases there (which opens no row), and the
// page the plug-in asks the shell to open is read. 0 when it opens none.
// The page is not shown: message output is quiet meanwhile, and the shell
// request is taken off the host's list.
int32_t candidate_identifier(HWND wnd, const window_view& view, int row);

// Moves the mouse off the window's rows again, so a link drawn as hovered
// is drawn plain.
void leave_links(HWND wnd);

// Chooses row `row` with the keys: Down or Up (whichever reaches it in
// fewer presses, the highlight wrapping round) from row 0, then Enter.
// The keys are posted; the window takes them in its loop.
void choose_search_row(HWND wnd, const search_rows& rows, int row);

// A search window being answered: what it shows and the identifiers read
// so far.
struct search_window {
  HWND wnd = nullptr;
  window_view view;
  search_rows rows;
  std::vector<int32_t> ids;  // by candidate row; -1: not read yet
};

// Reads the window's rows; no identifier is read yet.
void look_at_search_window(search_window& w, HWND wnd);

// The identifier of candidate row `row` (read once, through its link); 0
// for a row out of range or without one.
int32_t search_candidate_id(search_window& w, int row);

// The main text of row `row` in UTF-8.
std::string search_row_text(const search_window& w, int row);

// Answers the window with `answer`: the candidate row with its identifier,
// else "Расширенный поиск..." when shown, else "Пропустить"; "Пропустить"
// for skip; "Остановить" for stop ("Пропустить" where there is none).
// Escape when the row wanted is missing. False when it skips the window
// because the identifier is in no row.
bool answer_search_window_with(search_window& w, const file_answer& answer);
