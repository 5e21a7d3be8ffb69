// The `tag-all` command: the plug-in's batch over all games, its windows
// answered by a policy or on the terminal, its progress shown, a summary.
#include "cli/tagall.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <commctrl.h>

#include "cli/answerfile.h"
#include "cli/batchnames.h"
#include "cli/command.h"
#include "cli/searchwin.h"
#include "cli/termview.h"
#include "host/atdate.h"
#include "host/buttons.h"
#include "host/mainwin.h"
#include "host/modal.h"
#include "host/services.h"
#include "pgn/gamefile.h"
#include "winapi_ext.h"

namespace {

// A step of the performance counter longer than the batch's time slice.
constexpr LONGLONG ONE_NAME_A_SLICE_US = 1'000'000;

using steady = std::chrono::steady_clock;

const WCHAR* const ALL_PLAYERS_ITEM = U16("Добавить теги для всех игроков");
const WCHAR* const STOP_BUTTON = U16("Прекратить");
const WCHAR* const STOP_ROW = U16("Остановить");

volatile sig_atomic_t interrupted = 0;

void on_interrupt(int) {
  interrupted = 1;
}

// Who answered a search window.
enum class answered_by { file, person, policy };

// The search window in hand, while names are followed (review or answers).
struct batch_window : search_window {
  int32_t name = -1;  // its name's index in the batch's names
  answered_by by = answered_by::policy;
  file_answer* answer = nullptr;  // from the file
  bool not_found = false;         // the file's identifier is in no row: skipped by the host
  bool interrupted = false;
};

// One run of the batch as the host sees it.
struct batch_state {
  ambiguous_policy policy = ambiguous_policy::skip;
  bool on_terminal = false;
  HWND progress_wnd = nullptr;  // the batch's window: the one with a progress bar
  bool ended = false;           // it has ended; `last` is how it looked then
  window_view last;
  HWND answered = nullptr;  // the search window answered last
  HWND waited = nullptr;    // the search window a tick has passed in
  bool stop_clicked = false;
  bool stop_row_chosen = false;
  std::vector<uint8_t> sides;  // by game row: 1 White, 2 Black got a tag
  steady::time_point start, last_shown;
  steady::time_point window_seen;        // when the batch window first waited
  steady::duration in_search_windows{};  // spent answering search windows

  // Following the names (review or answers): the host's list of the batch's
  // names, which the progress bar's position indexes.
  bool tracking = false;
  bool review = false;
  answer_book* book = nullptr;  // null: no answers file
  answer_log* log = nullptr;    // null: the user's answers are not kept
  batch_names names;
  HWND progress_bar = nullptr;
  size_t done = 0;                 // names before this one are settled
  bool fide_written = false;       // a FIDE tag was set since the last settled name
  long long expected_skipped = 0;  // the window's skipped count as far as the host knows
  batch_window window;             // the search window in hand
  std::vector<review_row> rows;    // for the review
  long long by_file = 0, by_person = 0, by_policy = 0;  // search windows answered
  std::vector<const file_answer*> not_found;            // identifiers in no row
  std::string log_error;                                // a failed append, reported once
  bool drawing_kept = true;  // false while a search window answered from the file closes
};
batch_state batch;

int fail(const std::string& message) {
  std::cerr << "borvin-host: " << message << '\n';
  return 1;
}

void on_tag(INT row, const char* tag) {
  if (row < 0 || static_cast<size_t>(row) >= batch.sides.size() || !tag) return;
  std::string_view name(tag);
  if (name.rfind("White", 0) == 0) batch.sides[static_cast<size_t>(row)] |= 1;
  if (name.rfind("Black", 0) == 0) batch.sides[static_cast<size_t>(row)] |= 2;
  if (name.size() == 9 && name.substr(5) == "FIDE") batch.fide_written = true;
}

// ---- following the names -------------------------------------------------------

// While the keys of an answer from the file go to its search window (those
// that move the selection, then the one that ends it), what the window draws
// is not kept: it is never read, and nothing else paints before the window
// ends (posted keys come before any painting). Kept again as soon as the
// window ends, or anything else is looked at.
void keep_drawing(bool keep) {
  if (batch.drawing_kept == keep) return;
  batch.drawing_kept = keep;
  winapi_pause_drawing_record(!keep);
}

BOOL CALLBACK find_progress_bar(HWND child, LPARAM lparam) {
  if (!is_class(child, PROGRESS_CLASSW)) return TRUE;
  *reinterpret_cast<HWND*>(lparam) = child;
  return FALSE;
}

// How many names the batch has looked at: the index of the name in hand.
size_t names_looked_at() {
  if (!batch.progress_bar) return 0;
  return static_cast<size_t>(
      std::max<LRESULT>(SendMessageW(batch.progress_bar, PBM_GETPOS, 0, 0), 0));
}

std::string name_text(const batch_name& name) {
  return name_as_in_file(host_games, open_games_path(), name);
}

review_row review_row_for(const batch_name& name, const char* result) {
  review_row row;
  row.name = name_text(name);
  row.sides = open_sides_text(batch.names, name);
  row.result = result;
  return row;
}

long long number_near(const window_view& view, wstr_view word);

// The names up to the one the batch is at now are settled. A name that
// opened no window is anonymous, had nothing to search, or found no
// candidate: the last shows as a rise of the window's skipped count that no
// window explains (read only then: `counts`, or the window as drawn now).
void settle_names(const window_view* counts) {
  size_t looked_at = std::min(names_looked_at(), batch.names.names.size());
  for (size_t i = batch.done; i < looked_at; ++i) {
    const batch_name& name = batch.names.names[i];
    if (static_cast<int32_t>(i) == batch.window.name) continue;  // settled with its window
    if (is_anonymous_name(name.name)) {
      ++batch.expected_skipped;
      if (batch.review) batch.rows.push_back(review_row_for(name, "anonymous"));
    } else if (name.open_begin != name.open_end && !batch.fide_written) {
      long long skipped =
          number_near(counts ? *counts : read_window(batch.progress_wnd), U16("пропущено"));
      if (skipped > batch.expected_skipped) {
        batch.expected_skipped = skipped;
        if (batch.review) batch.rows.push_back(review_row_for(name, "none"));
      }
    }
  }
  if (looked_at > batch.done) batch.fide_written = false;
  batch.done = std::max(batch.done, looked_at);
}

// The identifier of candidate row `row` of the window in hand.
int32_t window_id(int row) {
  return search_candidate_id(batch.window, row);
}

void keep_answer(const std::string& answer) {
  if (!batch.log || !batch.log_error.empty()) return;
  const batch_name& name = batch.names.names[static_cast<size_t>(batch.window.name)];
  if (!append_answer(*batch.log, name_text(name), answer, batch.log_error))
    std::cerr << "borvin-host: " << batch.log_error << "; answers are no longer kept\n";
}

// A search window has ended with `result`: what it means for its name.
void settle_window(int32_t result) {
  batch_window& w = batch.window;
  if (w.name < 0 || static_cast<size_t>(w.name) >= batch.names.names.size()) return;
  const batch_name& name = batch.names.names[static_cast<size_t>(w.name)];
  const search_rows& r = w.rows;
  if (result >= 0 && result == r.extended) return;  // the next window is for the same name
  auto row_with_candidates = [&](const char* what) {
    review_row row = review_row_for(name, what);
    for (int k = 0; k < r.candidates; ++k)
      row.candidates.push_back({window_id(k), search_row_text(w, k)});
    return row;
  };
  if (result >= 0 && result < r.candidates) {
    if (w.by == answered_by::person) keep_answer(std::to_string(window_id(result)));
    if (w.by == answered_by::policy && batch.policy == ambiguous_policy::first && batch.review) {
      review_row row = row_with_candidates("first");
      row.answer = std::to_string(window_id(result));
      batch.rows.push_back(std::move(row));
    }
    return;
  }
  if (result >= 0 && result == r.stop) {
    if (!batch.review) return;
    review_row row = row_with_candidates("stop");
    if (w.by == answered_by::file) row.answer = "stop";
    batch.rows.push_back(std::move(row));
    return;
  }
  // "Пропустить" or Escape: the name is skipped.
  ++batch.expected_skipped;
  bool chosen_skip = result >= 0 && result == r.skip;
  if (w.by == answered_by::person && chosen_skip && !w.interrupted) keep_answer("skip");
  if (!batch.review) return;
  review_row row = row_with_candidates("window");
  if (!w.not_found && chosen_skip && w.by != answered_by::policy) row.answer = "skip";
  batch.rows.push_back(std::move(row));
}

// First look at a search window: which name it is for, its rows, and who
// answers it.
void look_at_window(HWND wnd) {
  keep_drawing(true);
  settle_names(nullptr);
  batch_window& w = batch.window;
  int32_t name = static_cast<int32_t>(names_looked_at());
  w = batch_window{};
  look_at_search_window(w, wnd);
  w.name = name;
  if (batch.book && static_cast<size_t>(name) < batch.names.names.size())
    w.answer = find_answer(*batch.book, batch.names.names[static_cast<size_t>(name)].name);
  if (w.answer)
    w.by = answered_by::file;
  else if (batch.policy == ambiguous_policy::ask && batch.on_terminal)
    w.by = answered_by::person;
  if (w.by == answered_by::file) {
    ++batch.by_file;
    w.answer->used = true;
  } else {
    ++(w.by == answered_by::person ? batch.by_person : batch.by_policy);
  }
  // The review lists every candidate with its identifier; a person's
  // choice is kept by identifier.
  if (batch.review || (w.by == answered_by::person && batch.log)) {
    for (int k = 0; k < w.rows.candidates; ++k) window_id(k);
    if (w.by == answered_by::person) leave_links(wnd);
  }
}

// The batch window's texts on one line, for stderr.
std::string progress_line(const window_view& view) {
  std::string line;
  for (const window_row& row : view.rows)
    for (const wstr& text : row.texts) line += (line.empty() ? "" : "; ") + utf16_to_utf8(text);
  return line;
}

// Shows the batch window as it is now: on the terminal at most every 100
// ms, drawn in place; otherwise a line on stderr at most once a second.
void show_progress(HWND wnd) {
  auto elapsed = steady::now() - batch.last_shown;
  if (elapsed <
      (batch.on_terminal ? std::chrono::milliseconds(100) : std::chrono::milliseconds(1000)))
    return;
  batch.last_shown = steady::now();
  if (batch.on_terminal)
    terminal_draw_windows({wnd}, false);
  else
    std::cerr << "borvin-host: " << progress_line(read_window(wnd)) << std::endl;
}

// When the batch window ends it is painted once more, so that its lines
// show the counts after the last name (the batch does not repaint after
// it), and read.
void on_window_end(HWND wnd) {
  keep_drawing(true);
  if (batch.tracking && wnd == batch.window.wnd) {
    settle_window(*static_cast<int32_t*>(host_object_address(OBJ_RESULT_CELL)));
    batch.window.wnd = nullptr;
  }
  if (wnd != batch.progress_wnd) return;
  RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  batch.last = read_window(wnd);
  batch.ended = true;
  if (batch.tracking) settle_names(&batch.last);
  if (batch.on_terminal) terminal_draw_windows({wnd}, false);
}

// Lets the time pass to the next timer; false when no timer is set.
bool wait_for_timer() {
  DWORD ms;
  if (!winapi_time_to_next_timer(&ms)) return false;
  winapi_advance_clock(std::max<DWORD>(ms, 1));
  return true;
}

bool post_key(HWND wnd, WPARAM key, int times = 1) {
  for (int i = 0; i < times; ++i) PostMessageW(wnd, WM_KEYDOWN, key, 1);
  return true;
}

// A search window the batch opened for an ambiguous name.
bool answer_search_window(HWND wnd) {
  if (wnd == batch.answered) return false;  // answered and still open: it ends as cancelled
  // The user takes a moment: a tick of the batch's timer comes in this
  // window's loop first (and is turned away by the batch).
  if (wnd != batch.waited) {
    batch.waited = wnd;
    if (wait_for_timer()) return true;
  }
  if (batch.tracking && wnd != batch.window.wnd) look_at_window(wnd);
  if (interrupted) {
    batch.answered = wnd;
    batch.window.interrupted = true;
    return post_key(wnd, VK_ESCAPE);
  }
  if (batch.tracking && batch.window.by == answered_by::file) {
    batch.answered = wnd;
    if (!answer_search_window_with(batch.window, *batch.window.answer)) {
      batch.window.not_found = true;
      batch.not_found.push_back(batch.window.answer);
    }
    keep_drawing(false);
    return true;
  }
  switch (batch.policy) {
    case ambiguous_policy::ask:
      if (batch.on_terminal) {
        std::vector<HWND> shown = {wnd};
        if (batch.progress_wnd) shown.insert(shown.begin(), batch.progress_wnd);
        terminal_draw_windows(shown, true);
        return terminal_key_to(wnd);
      }
      [[fallthrough]];
    case ambiguous_policy::skip:
      batch.answered = wnd;
      return post_key(wnd, VK_ESCAPE);
    case ambiguous_policy::first:
      batch.answered = wnd;
      return post_key(wnd, VK_RETURN);
    case ambiguous_policy::stop: {
      batch.answered = wnd;
      window_view view = read_window(wnd);
      for (size_t i = 0; i < view.rows.size(); ++i)
        if (!view.rows[i].texts.empty() && view.rows[i].texts.front() == STOP_ROW) {
          batch.stop_row_chosen = true;
          post_key(wnd, VK_DOWN, static_cast<int>(i));
          return post_key(wnd, VK_RETURN);
        }
      std::cerr << "borvin-host: the window \"" << utf16_to_utf8(view.caption)
                << "\" has no row \"Остановить\"; it is skipped\n";
      return post_key(wnd, VK_ESCAPE);
    }
  }
  return false;
}

// The same, with the time it takes (a user's reading on the terminal) counted.
bool answer_search(HWND wnd) {
  steady::time_point before = steady::now();
  bool answered = answer_search_window(wnd);
  batch.in_search_windows += steady::now() - before;
  return answered;
}

// The idle handler while the item runs: the batch window lets time pass to
// its next tick (or takes Ctrl-C as "Прекратить"); a search window gets its
// answer.
bool batch_idle() {
  keep_drawing(true);
  HWND top = top_plugin_window();
  if (!top) return false;
  if (top != batch.progress_wnd) {
    if (!has_progress_bar(top)) return answer_search(top);
    batch.progress_wnd = top;
    batch.window_seen = steady::now();
    EnumChildWindows(top, find_progress_bar, reinterpret_cast<LPARAM>(&batch.progress_bar));
  }
  if (batch.tracking) settle_names(nullptr);
  if (interrupted && !batch.stop_clicked) {
    if (HWND button = find_button(top, STOP_BUTTON)) {
      batch.stop_clicked = true;
      click_button(button);
      return true;
    }
  }
  show_progress(top);
  return wait_for_timer();
}

// The first number in the first text of `view` that holds `word`; -1 for none.
long long number_near(const window_view& view, wstr_view word) {
  for (const window_row& row : view.rows)
    for (const wstr& text : row.texts) {
      if (text.find(word) == wstr::npos) continue;
      auto digit =
          std::find_if(text.begin(), text.end(), [](WCHAR c) { return c >= '0' && c <= '9'; });
      if (digit == text.end()) return -1;
      long long n = 0;
      for (; digit != text.end() && *digit >= '0' && *digit <= '9'; ++digit)
        n = n * 10 + (*digit - '0');
      return n;
    }
  return -1;
}

// "1 name", "2 names"; "? names" for a count the window did not show.
std::string count_text(long long n, const char* word) {
  if (n < 0) return std::string("? ") + word + "s";
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

const char* policy_name(ambiguous_policy policy) {
  switch (policy) {
    case ambiguous_policy::ask:
      return "ask";
    case ambiguous_policy::skip:
      return "skip";
    case ambiguous_policy::first:
      return "first";
    case ambiguous_policy::stop:
      return "stop";
  }
  return "";
}

void print_summary(const tag_all_request& request, const std::string& written, double seconds) {
  const window_view& v = batch.last;
  long long names = v.progress_high - v.progress_low, looked_at = v.progress_pos - v.progress_low;
  long long sides = 0, games = 0;
  for (uint8_t s : batch.sides) {
    sides += (s & 1) + ((s >> 1) & 1);
    games += s != 0;
  }
  std::cout << "tag-all: " << request.pgn << ", " << batch.sides.size() << " games\n"
            << "  names:    " << names << " distinct, " << looked_at << " looked at\n"
            << "  tagged:   " << count_text(sides, "side") << " in " << count_text(games, "game")
            << '\n'
            << "  complete: " << count_text(number_near(v, U16("вся информация")), "name")
            << " with everything already there\n"
            << "  skipped:  " << count_text(number_near(v, U16("пропущено")), "name") << '\n'
            << "  stopped:  "
            << (looked_at >= names   ? "no"
                : batch.stop_clicked ? "yes, Ctrl-C (\"Прекратить\")"
                                     : "yes, \"Остановить\" in a search window")
            << '\n';
  if (request.at_date) print_at_date_summary(std::cout);
  if (batch.tracking) {
    std::cout << "  windows:  "
              << count_text(batch.by_file + batch.by_person + batch.by_policy, "search window")
              << ": " << batch.by_file << " answered from the file, " << batch.by_person
              << " by a person, " << batch.by_policy << " by --ambiguous "
              << policy_name(request.policy) << '\n';
    if (batch.book) {
      std::cout << "  answers:  "
                << count_text(static_cast<long long>(batch.book->by_name.size()), "answer")
                << " in " << request.answers << ", " << unused_answers(*batch.book).size()
                << " not used (no window for the name)\n";
      for (const file_answer* a : batch.not_found)
        std::cout << "  not found: " << a->name << " (" << request.answers << ":" << a->line
                  << "): no row has FIDE identifier " << a->fide_id << "; the name was skipped\n";
    }
  }
  std::cout << "  time:     " << std::fixed << std::setprecision(2) << seconds << " s\n"
            << "written: " << written << '\n';
  if (!request.review.empty())
    std::cout << "review: " << request.review << ", "
              << count_text(static_cast<long long>(batch.rows.size()), "name") << '\n';
  std::cout.flush();
}

double seconds_between(steady::time_point a, steady::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

int run_batch(const tag_all_request& request, answer_book* book, answer_log* log,
              steady::time_point started, steady::time_point read,
              steady::time_point plugin_started) {
  right_button_release();
  int position = find_menu_item(player_submenu(), ALL_PLAYERS_ITEM);
  if (position < 0)
    return fail("the plug-in's submenu has no item \"" + utf16_to_utf8(ALL_PLAYERS_ITEM) + "\"");

  batch = batch_state{};
  batch.policy = request.policy;
  batch.on_terminal = terminal_available();
  batch.sides.assign(static_cast<size_t>(std::max(game_count(host_games), 0)), 0);
  batch.review = !request.review.empty();
  batch.book = book;
  batch.log = log;
  batch.tracking = batch.review || book;
  // The batch's names as the plug-in will collect them, before any tag changes.
  if (batch.tracking) collect_batch_names(host_games, batch.names);
  // The review and the answers tell which name a window or a rise of the
  // skipped count belongs to by the progress bar's position after each tick,
  // so they run the batch one name a slice: the performance counter moves
  // past a slice's length at every read. The slices change when the window
  // repaints, never what the batch decides.
  if (batch.tracking) winapi_set_counter_step(ONE_NAME_A_SLICE_US);
  if (batch.policy == ambiguous_policy::ask && !batch.on_terminal)
    std::cerr << "borvin-host: no terminal to ask on: ambiguous names are skipped\n";
  batch.start = batch.last_shown = steady::now();

  // Ctrl-C is "Прекратить"; a second one ends the program at once (no file
  // has been written by then, so none is left half-written).
  interrupted = 0;
  struct sigaction action {
  }, previous{};
  action.sa_handler = on_interrupt;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous);

  set_tag_observer(on_tag);
  set_window_end_hook(on_window_end);
  winapi_set_idle_handler(batch_idle);
  std::string message;
  bool chosen = choose_menu_item(player_submenu(), position, message);
  keep_drawing(true);
  winapi_set_idle_handler(nullptr);
  set_window_end_hook(nullptr);
  set_tag_observer(nullptr);
  steady::time_point batch_end = steady::now();
  double seconds = seconds_between(batch.start, batch_end);
  double tag_writes = watched_tag_seconds();
  if (batch.on_terminal) terminal_view_done();

  // Ratings at the game's date: the host's pass over what the batch wrote.
  if (chosen && batch.ended && request.at_date)
    finish_at_date(0, game_count(host_games), 3, on_tag);
  int status = 0;
  save_options save;
  save.replace_protected = request.force;
  if (!chosen) {
    status = fail(message);
  } else if (!batch.ended) {
    status = fail("the plug-in's item \"" + utf16_to_utf8(ALL_PLAYERS_ITEM) +
                  "\" opened no progress window; nothing is written");
  } else if (!save_games(request.output, message, save)) {
    status = fail(message);
  } else if (batch.review && !write_review_file(request.review, batch.rows, message)) {
    print_summary(request, request.output.empty() ? request.pgn : request.output, seconds);
    status = fail(message + " (the games were written)");
  } else {
    print_summary(request, request.output.empty() ? request.pgn : request.output, seconds);
    if (request.timing) {
      steady::time_point saved = steady::now();
      double steps = seconds_between(batch.window_seen, batch_end);
      double asking = std::chrono::duration<double>(batch.in_search_windows).count();
      std::cerr << std::fixed << std::setprecision(2) << "timing: read games "
                << seconds_between(started, read) << " s; start plug-in "
                << seconds_between(read, plugin_started) << " s; up to the batch window "
                << seconds_between(batch.start, batch.window_seen)
                << " s (player list loaded, names collected); steps " << steps
                << " s; of which tag writes " << tag_writes << " s; search windows " << asking
                << " s; searches, lookups and the rest " << steps - tag_writes - asking
                << " s; write games " << seconds_between(batch_end, saved) << " s\n";
    }
  }
  sigaction(SIGINT, &previous, nullptr);
  return status;
}

}  // namespace

int run_tag_all_command(const session_options& options, const tag_all_request& request) {
  stdout_for_games games_out(request.pgn, request.output);
  std::string message;
  steady::time_point started = steady::now();
  if (!request.review.empty() && !request.answers.empty() &&
      same_file(request.review, request.answers))
    return fail("--review and --answers name the same file (" + request.review +
                "): the review would replace the answers");
  // The files are read before the plug-in starts, so bad input stops everything.
  if (!open_games(request.pgn, message, request.output)) return fail(message);
  answer_book book;
  answer_log log;
  bool keep = false;
  if (!request.answers.empty()) {
    std::error_code ec;
    bool exists = std::filesystem::exists(request.answers, ec);
    keep = request.policy == ambiguous_policy::ask && terminal_available();
    if ((exists || !keep) && !read_answers_file(request.answers, book, message))
      return fail(message);
    if (keep && !open_answer_log(request.answers, log, message)) return fail(message);
  }
  steady::time_point read = steady::now();
  host_games.current = game_count(host_games) > 0 ? 0 : -1;
  if (!start_session(options, message)) return fail(message);
  if (request.at_date &&
      !begin_at_date(options.home.empty() ? default_home_folder() : options.home, message)) {
    end_session();
    close_answer_log(log);
    return fail(message);
  }
  int status = run_batch(request, request.answers.empty() ? nullptr : &book, keep ? &log : nullptr,
                         started, read, steady::now());
  end_at_date();
  end_session();
  close_answer_log(log);
  return status;
}

void add_tag_all_commands(CLI::App& app, const session_options& options, host_commands& commands) {
  auto request = std::make_shared<tag_all_request>();
  CLI::App* cmd = app.add_subcommand(
      "tag-all", "add the FIDE tags of every game's players with the plug-in and write the games");
  cmd->add_option("GAMES", request->pgn, GAMES_HELP)->required();
  cmd->add_option("-o,--output", request->output, OUTPUT_HELP);
  cmd->add_flag("--force", request->force, "replace a write-protected output file");
  cmd->add_flag("--timing", request->timing,
                "where the time went (reading, the plug-in's parts, writing), on stderr");
  cmd->add_flag("--at-date", request->at_date,
                "Elo and title as the rating history (fidelist history) gives them at each "
                "game's date");
  // The policies by their names on the command line.
  const std::vector<std::pair<std::string, ambiguous_policy>> policies = {
      {"ask", ambiguous_policy::ask},
      {"skip", ambiguous_policy::skip},
      {"first", ambiguous_policy::first},
      {"stop", ambiguous_policy::stop}};
  auto ambiguous = std::make_shared<std::string>("ask");
  cmd->add_option("--ambiguous", *ambiguous,
                  "ambiguous names: ask on the terminal (default; skip without one), skip, take "
                  "the first candidate, or stop the batch")
      ->check(CLI::IsMember(policies));
  cmd->add_option("--review", request->review,
                  "after the batch, list the names it skipped, stopped at or settled by 'first' "
                  "in FILE (tab-separated UTF-8, one row per name with the candidates the search "
                  "window offered)");
  cmd->add_option("--answers", request->answers,
                  "answer the search windows of the names FILE answers (a FIDE identifier, skip "
                  "or stop in its answer column); with --ambiguous ask on a terminal the answers "
                  "given are appended to FILE");
  commands.push_back({cmd, [&options, request, ambiguous, policies] {
                        for (const auto& [name, policy] : policies)
                          if (name == *ambiguous) request->policy = policy;
                        return run_tag_all_command(options, *request);
                      }});
}
