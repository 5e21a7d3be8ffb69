// The `tag-all` command: the plug-in's batch over all games, its windows
// answered by a policy or on the terminal, its progress shown, a summary.
#include "cli/tagall.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/termview.h"
#include "host/atdate.h"
#include "host/buttons.h"
#include "host/mainwin.h"
#include "host/modal.h"
#include "host/services.h"
#include "pgn/gamefile.h"
#include "winapi_ext.h"

namespace {

using steady = std::chrono::steady_clock;

const WCHAR* const ALL_PLAYERS_ITEM = U16("Добавить теги для всех игроков");
const WCHAR* const STOP_BUTTON = U16("Прекратить");
const WCHAR* const STOP_ROW = U16("Остановить");

volatile sig_atomic_t interrupted = 0;

void on_interrupt(int) {
  interrupted = 1;
}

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
  if (wnd != batch.progress_wnd) return;
  RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  batch.last = read_window(wnd);
  batch.ended = true;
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
  if (interrupted) {
    batch.answered = wnd;
    return post_key(wnd, VK_ESCAPE);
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
  HWND top = top_plugin_window();
  if (!top) return false;
  if (top != batch.progress_wnd) {
    if (!has_progress_bar(top)) return answer_search(top);
    batch.progress_wnd = top;
    batch.window_seen = steady::now();
  }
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
  std::cout << "  time:     " << std::fixed << std::setprecision(2) << seconds << " s\n"
            << "written: " << written << '\n';
  std::cout.flush();
}

double seconds_between(steady::time_point a, steady::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

int run_batch(const tag_all_request& request, steady::time_point started, steady::time_point read,
              steady::time_point plugin_started) {
  right_button_release();
  int position = find_menu_item(player_submenu(), ALL_PLAYERS_ITEM);
  if (position < 0)
    return fail("the plug-in's submenu has no item \"" + utf16_to_utf8(ALL_PLAYERS_ITEM) + "\"");

  batch = batch_state{};
  batch.policy = request.policy;
  batch.on_terminal = terminal_available();
  batch.sides.assign(static_cast<size_t>(std::max(game_count(host_games), 0)), 0);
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
  if (!chosen) {
    status = fail(message);
  } else if (!batch.ended) {
    status = fail("the plug-in's item \"" + utf16_to_utf8(ALL_PLAYERS_ITEM) +
                  "\" opened no progress window; nothing is written");
  } else if (!save_games(request.output, message)) {
    status = fail(message);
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
  std::string message;
  steady::time_point started = steady::now();
  // The file is read before the plug-in starts, so bad input stops everything.
  if (!open_games(request.pgn, message)) return fail(message);
  steady::time_point read = steady::now();
  host_games.current = game_count(host_games) > 0 ? 0 : -1;
  if (!start_session(options, message)) return fail(message);
  if (request.at_date &&
      !begin_at_date(options.home.empty() ? default_home_folder() : options.home, message)) {
    end_session();
    return fail(message);
  }
  int status = run_batch(request, started, read, steady::now());
  end_at_date();
  end_session();
  return status;
}

void add_tag_all_commands(CLI::App& app, const session_options& options, host_commands& commands) {
  auto request = std::make_shared<tag_all_request>();
  CLI::App* cmd = app.add_subcommand(
      "tag-all", "add the FIDE tags of every game's players with the plug-in and write the games");
  cmd->add_option("GAMES", request->pgn, "PGN file")->required();
  cmd->add_option("-o,--output", request->output, "where the games go (default: back into GAMES)");
  cmd->add_flag("--force", gamefile_replace_protected, "replace a write-protected output file");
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
  commands.push_back({cmd, [&options, request, ambiguous, policies] {
                        for (const auto& [name, policy] : policies)
                          if (name == *ambiguous) request->policy = policy;
                        return run_tag_all_command(options, *request);
                      }});
}
