// The `tag` command and the answers it gives to the plug-in's windows when
// no user is at a terminal.
#include "cli/tagcmd.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "cli/termview.h"
#include "host/atdate.h"
#include "host/fetch.h"
#include "host/filedialogs.h"
#include "host/mainwin.h"
#include "host/modal.h"
#include "host/services.h"
#include "siteinfo.h"
#include "winapi_ext.h"

namespace {

int fail(const std::string& message) {
  std::cerr << "borvin-host: " << message << '\n';
  return 1;
}

// The answer given to every window that opens, once per window: a window
// that is still open after its answer (a row that does not end it) gets no
// second one and ends as cancelled.
window_policy policy;
int choose_row = 0;
HWND answered = nullptr;

bool answer_by_policy() {
  HWND wnd = top_plugin_window();
  if (!wnd || wnd == answered) return false;
  answered = wnd;
  if (policy == window_policy::choose) {
    window_view view = read_window(wnd);
    if (choose_row < static_cast<int>(view.rows.size())) {
      for (int i = 0; i < choose_row; ++i) PostMessageW(wnd, WM_KEYDOWN, VK_DOWN, 1);
      PostMessageW(wnd, WM_KEYDOWN, VK_RETURN, 1);
      return true;
    }
    std::cerr << "borvin-host: the window \"" << utf16_to_utf8(view.caption) << "\" has no row "
              << choose_row << " (it has " << view.rows.size() << "); it is skipped\n";
  } else if (policy == window_policy::terminal) {
    std::cerr << "borvin-host: no terminal to answer the window \""
              << utf16_to_utf8(read_window(wnd).caption) << "\"; it is skipped\n";
  }
  PostMessageW(wnd, WM_KEYDOWN, VK_ESCAPE, 1);
  return true;
}

wstr item_caption(const tag_request& request, int32_t row) {
  if (request.side == tag_side::both) return U16("Добавить теги для обоих игроков");
  const char* tag = request.side == tag_side::white ? "White" : "Black";
  wstr name = ansi_to_utf16(tag_value(host_games, row, tag));
  switch (request.item) {
    case player_item::page:
      return name + U16(" на ") + SITE_DISPLAY_NAME;
    case player_item::download:
      return U16("Скачать все партии ") + name;
    default:
      return U16("Добавить теги для ") + name;
  }
}

// Chooses the request's item for its game and answers the windows it opens.
// Returns the exit status; 0 when the item ran.
int choose_item(const tag_request& request) {
  int32_t row = row_of_game(host_games, request.game);
  if (row < 0)
    return fail(request.pgn + " has no game " + std::to_string(request.game) + " (it has " +
                std::to_string(dyn_length(host_games.map)) + ")");
  right_button_release();
  wstr caption = item_caption(request, row);
  int position = find_menu_item(player_submenu(), caption);
  if (position < 0)
    return fail("the plug-in's submenu has no item \"" + utf16_to_utf8(caption) + "\"");

  policy = request.policy;
  choose_row = request.choose_row;
  answered = nullptr;
  bool on_terminal = policy == window_policy::terminal && terminal_available();
  winapi_set_idle_handler(on_terminal ? terminal_answer_window : answer_by_policy);
  std::string message;
  bool chosen = choose_menu_item(player_submenu(), position, message);
  winapi_set_idle_handler(nullptr);
  if (on_terminal) terminal_view_done();
  if (!chosen) return fail(message);
  return 0;
}

int run_item(const tag_request& request) {
  if (int status = choose_item(request)) return status;
  if (request.at_date) {
    const int32_t row = row_of_game(host_games, request.game);
    const unsigned sides = request.side == tag_side::both    ? 3u
                           : request.side == tag_side::black ? 2u
                                                             : 1u;
    finish_at_date(row, row + 1, sides, nullptr);
    print_at_date_summary(std::cout);
  }
  std::string message;
  if (!save_games(request.output, message)) return fail(message);
  return 0;
}

// Whether a message window that reports a failure was shown.
bool failure_shown(const std::vector<host_message>& shown) {
  for (const host_message& m : shown)
    if (m.failure) return true;
  return false;
}

int run_page(const tag_request& request) {
  take_shell_requests();
  if (int status = choose_item(request)) return status;
  if (take_shell_requests().empty()) return fail("the plug-in opened no page");
  return 0;
}

int run_download(const tag_request& request) {
  std::string message;
  answer_file_dialogs();
  std::error_code ec;
  std::string target =  // empty: the name the dialog suggests
      request.save_as.empty() ? "" : std::filesystem::absolute(request.save_as, ec).string();
  if (!queue_dialog_answer(dialog_answer_kind::save, target, 0, message)) return fail(message);
  take_messages();
  take_download_results();
  int status = choose_item(request);
  wait_for_downloads();  // the receiver runs here and asks for the file
  bool shown_failure = failure_shown(take_messages());
  std::vector<download_result> results = take_download_results();
  int unused_line;
  bool dialog_shown = clear_dialog_answers(unused_line, message);
  if (status) return status;
  if (take_dialog_fault(message)) return fail(message);
  if (results.empty()) return fail("the plug-in asked for no download");
  if (!results.back().ok) return fail("the download failed: " + results.back().error);
  if (!dialog_shown) return fail("the plug-in did not ask where to save the games");
  if (shown_failure) return fail("the games were not saved");
  return 0;
}

}  // namespace

int run_tag_command(const session_options& options, const tag_request& request) {
  std::string message;
  // The file is read before the plug-in starts, so bad input stops everything.
  if (!open_games(request.pgn, message)) return fail(message);
  host_games.current = request.game;
  if (!start_session(options, message)) return fail(message);
  if (request.at_date &&
      !begin_at_date(options.home.empty() ? default_home_folder() : options.home, message)) {
    end_session();
    return fail(message);
  }
  set_open_in_browser(request.open_pages);
  int status = request.item == player_item::download ? run_download(request)
               : request.item == player_item::page   ? run_page(request)
                                                     : run_item(request);
  end_at_date();
  end_session();
  return status;
}
