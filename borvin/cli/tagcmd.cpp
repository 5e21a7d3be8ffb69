// The `tag` command and the answers it gives to the plug-in's windows when
// no user is at a terminal.
#include "cli/tagcmd.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/answerfile.h"
#include "cli/command.h"
#include "cli/searchwin.h"
#include "cli/termview.h"
#include "host/atdate.h"
#include "host/fetch.h"
#include "host/filedialogs.h"
#include "host/mainwin.h"
#include "host/modal.h"
#include "host/services.h"
#include "pgn/gamefile.h"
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

// ---- answers from a file ------------------------------------------------------

const WCHAR* const SEARCH_CAPTION = U16("Поиск в FIDE для ");

answer_book* book = nullptr;          // null: no answers file
answer_log* kept_log = nullptr;       // null: the user's answers are not kept
std::vector<std::string> side_names;  // the names the item is for (Windows-1251)
search_window looked;                 // the window last looked at
std::string looked_name;              // its name ("" when none of side_names)
file_answer* looked_answer = nullptr;
bool on_terminal = false;

// The name a search window is for: the longest of the item's names that
// its caption gives after "Поиск в FIDE для " (the player's federation,
// title and rating follow it).
std::string name_of_window(HWND wnd) {
  WCHAR text[512];
  int n = GetWindowTextW(wnd, text, 512);
  wstr caption(text, static_cast<size_t>(std::max(n, 0)));
  wstr_view prefix(SEARCH_CAPTION);
  if (caption.compare(0, prefix.size(), prefix) != 0) return {};
  std::string best;
  bool found = false;
  for (const std::string& name : side_names) {
    wstr wide = ansi_to_utf16(name);
    if (caption.compare(prefix.size(), wide.size(), wide) == 0 &&
        (!found || name.size() > best.size())) {
      best = name;
      found = true;
    }
  }
  return best;
}

void look(HWND wnd) {
  if (wnd == looked.wnd) return;
  looked = search_window{};
  look_at_search_window(looked, wnd);
  looked_name = name_of_window(wnd);
  looked_answer = book ? find_answer(*book, looked_name) : nullptr;
  if (looked_answer) looked_answer->used = true;
  if (!looked_answer && kept_log && on_terminal) {
    // A person answers: each candidate's identifier is read first, so the
    // row chosen can be kept by it.
    for (int k = 0; k < looked.rows.candidates; ++k) search_candidate_id(looked, k);
    leave_links(wnd);
  }
}

// The user's answer to a window is kept when it is a row or "Пропустить".
void keep_users_answer(HWND wnd) {
  if (!kept_log || looked_answer || wnd != looked.wnd) return;
  int32_t r = *static_cast<int32_t*>(host_object_address(OBJ_RESULT_CELL));
  std::string answer;
  if (r >= 0 && r < looked.rows.candidates)
    answer = std::to_string(search_candidate_id(looked, r));
  else if (r >= 0 && r == looked.rows.skip)
    answer = "skip";
  else
    return;
  std::string message;
  if (!append_answer(*kept_log, cp1251_to_utf8(looked_name), answer, message))
    std::cerr << "borvin-host: " << message << '\n';
}

// The idle handler with an answers file: a window the file answers gets its
// answer; any other goes to the user or the policy.
bool answer_window_or_ask() {
  HWND wnd = top_plugin_window();
  if (!wnd) return false;
  look(wnd);
  if (looked_answer) {
    if (wnd == answered) return false;
    answered = wnd;
    file_answer skip_instead = *looked_answer;
    if (skip_instead.kind == answer_kind::stop) skip_instead.kind = answer_kind::skip;
    if (!answer_search_window_with(looked, skip_instead))
      std::cerr << "borvin-host: no row of the window \"" << utf16_to_utf8(looked.view.caption)
                << "\" has FIDE identifier " << looked_answer->fide_id << " (" << book->path << ":"
                << looked_answer->line << "); it is skipped\n";
    return true;
  }
  return on_terminal ? terminal_answer_window() : answer_by_policy();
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
  on_terminal = policy == window_policy::terminal && terminal_available();
  side_names.clear();
  if (request.side != tag_side::black) side_names.push_back(tag_value(host_games, row, "White"));
  if (request.side != tag_side::white) side_names.push_back(tag_value(host_games, row, "Black"));
  looked = search_window{};
  if (book)
    winapi_set_idle_handler(answer_window_or_ask);
  else
    winapi_set_idle_handler(on_terminal ? terminal_answer_window : answer_by_policy);
  if (kept_log) set_window_end_hook(keep_users_answer);
  std::string message;
  bool chosen = choose_menu_item(player_submenu(), position, message);
  set_window_end_hook(nullptr);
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
  save_options save;
  save.replace_protected = request.force;
  if (!save_games(request.output, message, save)) return fail(message);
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
  // The files are read before the plug-in starts, so bad input stops everything.
  if (!open_games(request.pgn, message)) return fail(message);
  answer_book answers;
  answer_log kept;
  book = nullptr;
  kept_log = nullptr;
  if (!request.answers.empty() && request.item == player_item::tags) {
    std::error_code ec;
    bool keep = request.policy == window_policy::terminal && terminal_available();
    if ((!keep || std::filesystem::exists(request.answers, ec)) &&
        !read_answers_file(request.answers, answers, message))
      return fail(message);
    if (keep && !open_answer_log(request.answers, kept, message)) return fail(message);
    book = &answers;
    kept_log = keep ? &kept : nullptr;
  }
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
  close_answer_log(kept);
  book = nullptr;
  kept_log = nullptr;
  return status;
}

namespace {

// A tag, page or download command as the command line gives it.
struct tag_command_line {
  tag_request request;
  bool white = false, black = false, both = false;
  bool skip = false;
  CLI::Option* choose = nullptr;
};

void add_game_options(CLI::App* cmd, tag_command_line& line) {
  cmd->add_option("GAMES", line.request.pgn, "PGN file")->required();
  cmd->add_option("--game", line.request.game, "the game's number")->required();
}

// --white and --black (and --both when `both`), one of them required.
void add_side_options(CLI::App* cmd, tag_command_line& line, bool both) {
  CLI::Option* white = cmd->add_flag("--white", line.white, "White's player");
  CLI::Option* black = cmd->add_flag("--black", line.black, "Black's player");
  white->excludes(black);
  if (both) {
    CLI::Option* both_opt = cmd->add_flag("--both", line.both, "both players");
    white->excludes(both_opt);
    black->excludes(both_opt);
  }
  cmd->callback([&line, both] {
    if (!line.white && !line.black && !line.both)
      throw CLI::RequiredError(both ? "--white, --black or --both" : "--white or --black");
  });
}

// The highest row --choose takes: far more than a search window shows.
constexpr int MAX_ROW = 9999;

// --choose ROW and --skip: how the search windows the item opens are
// answered (the terminal, when neither is given).
void add_answer_options(CLI::App* cmd, tag_command_line& line) {
  line.choose = cmd->add_option("--choose", line.request.choose_row,
                                "answer each search window with row ROW (Down ROW times, Enter)");
  line.choose->check(CLI::Range(0, MAX_ROW));
  cmd->add_flag("--skip", line.skip, "answer each search window with Escape")
      ->excludes(line.choose);
}

// Runs `item` for the side and with the answers the command line gave.
int run_command_line(const session_options& options, tag_command_line& line, player_item item) {
  tag_request& request = line.request;
  request.item = item;
  request.side = line.both ? tag_side::both : line.black ? tag_side::black : tag_side::white;
  request.policy = line.skip              ? window_policy::skip
                   : line.choose->count() ? window_policy::choose
                                          : window_policy::terminal;
  return run_tag_command(options, request);
}

}  // namespace

void add_tag_commands(CLI::App& app, const session_options& options, host_commands& commands) {
  auto tag = std::make_shared<tag_command_line>();
  CLI::App* tag_cmd = app.add_subcommand(
      "tag", "add the FIDE tags of a game's player(s) with the plug-in and write the games");
  add_game_options(tag_cmd, *tag);
  add_side_options(tag_cmd, *tag, true);
  tag_cmd->add_option("-o,--output", tag->request.output,
                      "where the games go (default: back into GAMES)");
  add_answer_options(tag_cmd, *tag);
  tag_cmd->add_flag("--force", tag->request.force, "replace a write-protected output file");
  tag_cmd->add_flag(
      "--browser", tag->request.open_pages,
      "open the pages the plug-in shows in the browser (xdg-open), not only print them");
  tag_cmd->add_flag("--at-date", tag->request.at_date,
                    "Elo and title as the rating history (fidelist history) gives them at the "
                    "game's date");
  tag_cmd->add_option("--answers", tag->request.answers,
                      "answer the search windows of the names FILE answers (it wins over "
                      "--choose and --skip); on a terminal the answers given are appended to FILE");
  commands.push_back(
      {tag_cmd, [&options, tag] { return run_command_line(options, *tag, player_item::tags); }});

  auto page = std::make_shared<tag_command_line>();
  CLI::App* page_cmd = app.add_subcommand(
      "page",
      "print the address of a game player's page on the games site (the plug-in's item "
      "NAME + \" на \" + the site's name)");
  add_game_options(page_cmd, *page);
  add_side_options(page_cmd, *page, false);
  add_answer_options(page_cmd, *page);
  page_cmd->add_flag("--open", page->request.open_pages,
                     "also open the page in the browser (xdg-open)");
  commands.push_back(
      {page_cmd, [&options, page] { return run_command_line(options, *page, player_item::page); }});

  auto download = std::make_shared<tag_command_line>();
  CLI::App* download_cmd = app.add_subcommand(
      "download",
      "download all games of a game's player from the games site and save them (the "
      "plug-in's item \"Скачать все партии \" + NAME; its save dialog gets FILE)");
  add_game_options(download_cmd, *download);
  add_side_options(download_cmd, *download, false);
  add_answer_options(download_cmd, *download);
  download_cmd->add_option("-o,--output", download->request.save_as,
                           "where the games go (default: the name the plug-in suggests, in the "
                           "host folder)");
  commands.push_back({download_cmd, [&options, download] {
                        return run_command_line(options, *download, player_item::download);
                      }});
}
