// The script runner: a table of actions, each a word and the rest of the
// line as its argument.
#include "cli/script.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "host/buttons.h"
#include "host/fetch.h"
#include "host/filedialogs.h"
#include "host/mainwin.h"
#include "host/modal.h"
#include "host/services.h"
#include "host/session.h"

#ifdef _WIN32
#include "host/winhost.h"
#else
#include "winapi_ext.h"
#endif

namespace fs = std::filesystem;

namespace {

// What a `wait` line waits for.
enum class wait_kind { none, window, no_window, progress };

struct script_context {
  std::string folder;
  std::ostream* out = nullptr;
  std::string_view text;                           // the script
  std::string name;                                // its name in messages
  size_t pos = 0;                                  // where the next line begins
  std::deque<host_message> pending;                // message windows not yet expected
  std::deque<std::string> opened;                  // shell requests not yet expected
  std::deque<download_result> downloads;           // ended downloads not yet expected
  int line = 0;                                    // the line being run
  bool posted_input = false;                       // the last action gave input to a window
  HWND window = nullptr;                           // the window the script last gave input to
  int window_line = 0;                             // the line of the action that opened it
  DWORD tick_left = 0;                             // milliseconds of a `tick` still to pass
  std::chrono::steady_clock::time_point tick_end;  // Windows: when a `tick` is over
  wait_kind wait = wait_kind::none;                // a `wait` not yet over
  std::string wait_what;                           // its argument, for messages
  wstr wait_caption;                               // wait window CAPTION
  int32_t wait_pos = 0;                            // wait progress N
  int wait_line = 0;
  DWORD wait_start = 0;  // GetTickCount() when it began (the virtual clock on Linux)
  std::chrono::steady_clock::time_point started;  // when the script began
  std::string failure;                            // "NAME:LINE: reason" once an action failed
};

// The script being run; its actions also run inside the plug-in's modal
// windows (see run_in_window).
script_context* running = nullptr;

using action_proc = bool (*)(script_context& ctx, std::string_view arg, std::string& message);

std::string_view trim(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// Splits off the first word of `text`; `rest` gets the trimmed remainder.
std::string_view first_word(std::string_view text, std::string_view& rest) {
  text = trim(text);
  size_t blank = text.find_first_of(" \t");
  if (blank == std::string_view::npos) {
    rest = {};
    return text;
  }
  rest = trim(text.substr(blank));
  return text.substr(0, blank);
}

bool parse_number(std::string_view text, int32_t& value) {
  if (text.empty()) return false;
  bool negative = text[0] == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > 9) return false;
  int32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  value = negative ? -n : n;
  return true;
}

std::string resolve(const script_context& ctx, std::string_view name) {
  if (name == "-") return "-";  // standard input, or for save standard output
  fs::path path{std::string(name)};
  return path.is_absolute() ? path.string() : (fs::path(ctx.folder) / path).string();
}

void collect_messages(script_context& ctx) {
  for (host_message& m : take_messages()) ctx.pending.push_back(std::move(m));
}

// Actions that start something of the host's own cannot run while a
// plug-in window waits for its answer.
bool no_window_open(std::string_view action, std::string& message) {
  if (!top_plugin_window()) return true;
  message = std::string(action) + ": the plug-in's window \"" +
            utf16_to_utf8(read_window(top_plugin_window()).caption) + "\" is open";
  return false;
}

bool act_open(script_context& ctx, std::string_view arg, std::string& message) {
  if (!no_window_open("open", message)) return false;
  if (arg.empty()) {
    message = "open: a PGN file name is needed";
    return false;
  }
  return open_games(resolve(ctx, arg), message);
}

bool act_sort(script_context&, std::string_view arg, std::string& message) {
  if (!no_window_open("sort", message)) return false;
  sort_view(host_games, arg);
  return true;
}

bool act_game(script_context&, std::string_view arg, std::string& message) {
  if (!no_window_open("game", message)) return false;
  int32_t number;
  if (!parse_number(arg, number)) {
    message = "game: a game number is needed, not \"" + std::string(arg) + "\"";
    return false;
  }
  host_games.current = number;
  return true;
}

bool act_rclick(script_context& ctx, std::string_view, std::string& message) {
  if (!no_window_open("rclick", message)) return false;
  right_button_release();
  collect_messages(ctx);
  return true;
}

bool act_choose(script_context& ctx, std::string_view arg, std::string& message) {
  if (!no_window_open("choose", message)) return false;
  HMENU submenu = player_submenu();
  if (!submenu) {
    message = "choose: the plug-in added no submenu";
    return false;
  }
  int32_t position;
  if (!parse_number(arg, position)) {
    position = find_menu_item(submenu, utf8_to_utf16(arg));
    if (position < 0) {
      message = "choose: the submenu has no item \"" + std::string(arg) + "\"";
      return false;
    }
  }
  bool chosen = choose_menu_item(submenu, position, message);
  collect_messages(ctx);
  if (!chosen) message = "choose: " + message;
  return chosen;
}

bool act_save(script_context& ctx, std::string_view arg, std::string& message) {
  if (!no_window_open("save", message)) return false;
  return save_games(arg.empty() ? std::string() : resolve(ctx, arg), message);
}

bool act_print(script_context& ctx, std::string_view arg, std::string& message) {
  if (arg == "window") {
    HWND wnd = top_plugin_window();
    if (!wnd) {
      message = "print window: no plug-in window is open";
      return false;
    }
    print_window(*ctx.out, read_window(wnd));
    return true;
  }
  if (arg == "time") {
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - ctx.started;
    *ctx.out << "time: " << spent.count() << '\n';
    return true;
  }
  if (arg != "menu") {
    message = "print: \"print menu\", \"print window\" or \"print time\" must follow";
    return false;
  }
  return print_player_submenu(*ctx.out, message);
}

// The open plug-in window, or null with `message` set.
HWND window_for(std::string_view action, std::string& message) {
  HWND wnd = top_plugin_window();
  if (!wnd) message = std::string(action) + ": no plug-in window is open";
  return wnd;
}

// "key up|down|enter|escape": WM_KEYDOWN to the open window.
bool act_key(script_context& ctx, std::string_view arg, std::string& message) {
  static const struct {
    const char* name;
    WPARAM key;
  } keys[] = {{"up", VK_UP}, {"down", VK_DOWN}, {"enter", VK_RETURN}, {"escape", VK_ESCAPE}};
  HWND wnd = window_for("key", message);
  if (!wnd) return false;
  for (const auto& k : keys) {
    if (arg != k.name) continue;
    PostMessageW(wnd, WM_KEYDOWN, k.key, 1);
    ctx.posted_input = true;
    return true;
  }
  message = "key: \"up\", \"down\", \"enter\" or \"escape\" must follow";
  return false;
}

// "press X Y", "move X Y", "release X Y": the left mouse button and the
// mouse at window coordinates X, Y; the cursor moves there too.
bool mouse_action(script_context& ctx, const char* action, UINT msg, WPARAM buttons,
                  std::string_view arg, std::string& message) {
  HWND wnd = window_for(action, message);
  if (!wnd) return false;
  std::string_view y_text;
  std::string_view x_text = first_word(arg, y_text);
  int32_t x, y;
  if (!parse_number(x_text, x) || !parse_number(y_text, y) || x < 0 || y < 0) {
    message = std::string(action) + ": two window coordinates X Y must follow";
    return false;
  }
  RECT rect{};
  GetWindowRect(wnd, &rect);
  SetCursorPos(rect.left + x, rect.top + y);
#ifdef _WIN32
  POINT pt{x, y};  // the mouse reaches the child window under the cursor
  wnd = window_under(wnd, pt);
  x = pt.x, y = pt.y;
#endif
  PostMessageW(wnd, msg, buttons, MAKELPARAM(x, y));
  ctx.posted_input = true;
  return true;
}

bool act_press(script_context& ctx, std::string_view arg, std::string& message) {
  return mouse_action(ctx, "press", WM_LBUTTONDOWN, 1 /* MK_LBUTTON */, arg, message);
}

bool act_move(script_context& ctx, std::string_view arg, std::string& message) {
  return mouse_action(ctx, "move", WM_MOUSEMOVE, 0, arg, message);
}

bool act_release(script_context& ctx, std::string_view arg, std::string& message) {
  return mouse_action(ctx, "release", WM_LBUTTONUP, 0, arg, message);
}

// "tick N": N milliseconds pass. Inside a window's loop the clock stops at
// every timer's due time on the way, so each tick of the span is dispatched
// before the script goes on (see run_in_window).
bool act_tick(script_context& ctx, std::string_view arg, std::string& message) {
  int32_t ms;
  if (!parse_number(arg, ms) || ms < 0) {
    message = "tick: a number of milliseconds must follow";
    return false;
  }
#ifdef _WIN32
  // The clock is the system's: the time really passes, messages dispatched.
  if (!top_plugin_window()) {
    Sleep(static_cast<DWORD>(ms));
    return true;
  }
  ctx.tick_end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  ctx.posted_input = true;
  return true;
#else
  if (!top_plugin_window()) {
    winapi_advance_clock(static_cast<DWORD>(ms));  // no loop runs: nothing fires now
    return true;
  }
  ctx.tick_left = static_cast<DWORD>(ms);
  ctx.posted_input = true;
  return true;
#endif
}

// The check box of the open window named by `name` (see find_window_box),
// or null with `message` set.
HWND box_for(const char* action, std::string_view name, window_box* shown, std::string& message) {
  HWND wnd = window_for(action, message);
  if (!wnd) return nullptr;
  window_view view = read_window(wnd);
  int index = find_window_box(view, name);
  if (index < 0) {
    message = std::string(action) + ": the window has no check box \"" + std::string(name) + "\"";
    return nullptr;
  }
  if (shown) *shown = view.boxes[static_cast<size_t>(index)];
  return view.boxes[static_cast<size_t>(index)].wnd;
}

// "click CAPTION": the button with this caption in the open window is
// pressed and released. "click box LABEL" does the same to a check box.
bool act_click(script_context& ctx, std::string_view arg, std::string& message) {
  std::string_view label;
  if (first_word(arg, label) == "box") {
    HWND box = box_for("click box", label, nullptr, message);
    if (!box) return false;
    click_button(box);
    ctx.posted_input = true;
    return true;
  }
  HWND wnd = window_for("click", message);
  if (!wnd) return false;
  HWND button = find_button(wnd, utf8_to_utf16(arg));
  if (!button) {
    message = "click: the window has no button \"" + std::string(arg) + "\"";
    return false;
  }
  click_button(button);
  ctx.posted_input = true;
  return true;
}

// "expect window CAPTION", "expect no window", "expect row N TEXT",
// "expect selected N", "expect shell URL".
bool expect_window(script_context& ctx, std::string_view what, std::string_view rest,
                   std::string& message) {
  if (what == "shell") {
    std::deque<std::string>& shown = ctx.opened;
    for (std::string& url : take_shell_requests()) shown.push_back(std::move(url));
    if (shown.empty()) {
      message = "expected the shell to open \"" + std::string(rest) + "\", nothing was opened";
      return false;
    }
    std::string url = std::move(shown.front());
    shown.pop_front();
    if (url == rest) return true;
    message = "the shell opened \"" + url + "\", not \"" + std::string(rest) + "\"";
    return false;
  }
  HWND wnd = top_plugin_window();
  if (what == "no" && rest == "window") {
    if (!wnd) return true;
    message = "expected no window, \"" + utf16_to_utf8(read_window(wnd).caption) + "\" is open";
    return false;
  }
  if (!wnd) {
    message = "expect " + std::string(what) + ": no plug-in window is open";
    return false;
  }
  window_view view = read_window(wnd);
  if (what == "box") {
    // "expect box LABEL ticked|clear"
    size_t blank = rest.find_last_of(" \t");
    std::string_view state = blank == std::string_view::npos ? rest : rest.substr(blank + 1);
    if (state != "ticked" && state != "clear") {
      message = "expect box: a check box and \"ticked\" or \"clear\" must follow";
      return false;
    }
    window_box box;
    std::string_view label =
        blank == std::string_view::npos ? std::string_view() : rest.substr(0, blank);
    if (!box_for("expect box", trim(label), &box, message)) return false;
    if (box.ticked == (state == "ticked")) return true;
    message = "check box \"" + box.label + "\" is " + (box.ticked ? "ticked" : "clear");
    return false;
  }
  if (what == "text") {
    wstr wanted = utf8_to_utf16(rest);
    for (const window_row& row : view.rows)
      for (const wstr& text : row.texts)
        if (text.find(wanted) != wstr::npos) return true;
    message = "the window shows no text with \"" + std::string(rest) + "\"";
    return false;
  }
  if (what == "progress") {
    if (!view.has_progress) {
      message = "expect progress: the window has no progress bar";
      return false;
    }
    std::string shown =
        std::to_string(view.progress_pos) + "/" + std::to_string(view.progress_high);
    if (shown == rest) return true;
    message = "the progress bar stands at " + shown + ", not " + std::string(rest);
    return false;
  }
  if (what == "window") {
    if (view.caption == utf8_to_utf16(rest)) return true;
    message =
        "the window is \"" + utf16_to_utf8(view.caption) + "\", not \"" + std::string(rest) + "\"";
    return false;
  }
  std::string_view text;
  int32_t n;
  if (!parse_number(what == "row" ? first_word(rest, text) : rest, n) || n < 0) {
    message = "expect " + std::string(what) + ": a row number must follow";
    return false;
  }
  if (what == "selected") {
    if (view.highlighted == n) return true;
    message =
        "row " + std::to_string(view.highlighted) + " is selected, not row " + std::to_string(n);
    return false;
  }
  if (static_cast<size_t>(n) >= view.rows.size()) {
    message = "the window has no row " + std::to_string(n) + " (it has " +
              std::to_string(view.rows.size()) + ")";
    return false;
  }
  const wstr& main = view.rows[static_cast<size_t>(n)].texts.front();
  if (main == utf8_to_utf16(text)) return true;
  message = "row " + std::to_string(n) + " is \"" + utf16_to_utf8(main) + "\", not \"" +
            std::string(text) + "\"";
  return false;
}

// "wait download": every download started has ended and was handed over
// (its receiver called, or its failure reported).
bool wait_download(script_context& ctx, std::string& message) {
  if (!no_window_open("wait download", message)) return false;
  wait_for_downloads();
  collect_messages(ctx);
  return true;
}

// "expect download URL", "expect download failed TEXT": the oldest ended
// download not yet expected was for URL and reached its receiver, or failed
// with TEXT in its cause.
bool expect_download(script_context& ctx, std::string_view rest, std::string& message) {
  for (download_result& r : take_download_results()) ctx.downloads.push_back(std::move(r));
  if (ctx.downloads.empty()) {
    message = "expect download: no download has ended (\"wait download\" waits for them)";
    return false;
  }
  download_result r = std::move(ctx.downloads.front());
  ctx.downloads.pop_front();
  std::string_view cause;
  if (first_word(rest, cause) == "failed") {
    if (r.ok) {
      message = "the download of " + r.url + " did not fail";
      return false;
    }
    if (r.error.find(cause) != std::string::npos) return true;
    message = "the download of " + r.url + " failed with \"" + r.error + "\"";
    return false;
  }
  if (!r.ok) {
    message = "the download of " + r.url + " failed: " + r.error;
    return false;
  }
  if (r.url == rest) return true;
  message = "the download was of " + r.url + ", not " + std::string(rest);
  return false;
}

// "answer open FILE", "answer save FILE", "answer cancel": how the next file
// dialog not yet answered is answered.
bool act_answer(script_context& ctx, std::string_view arg, std::string& message) {
  std::string_view file;
  std::string_view what = first_word(arg, file);
  dialog_answer_kind kind;
  if (what == "cancel" && file.empty()) {
    kind = dialog_answer_kind::cancel;
  } else if ((what == "open" && !file.empty()) || what == "save") {
    kind = what == "open" ? dialog_answer_kind::open : dialog_answer_kind::save;
  } else {
    message = "answer: \"open FILE\", \"save FILE\", \"save\" or \"cancel\" must follow";
    return false;
  }
  std::string path = file.empty() ? std::string() : resolve(ctx, file);
  return queue_dialog_answer(kind, path, ctx.line, message);
}

bool message_has(const host_message& m, const wstr& text) {
  if (m.title.find(text) != wstr::npos) return true;
  for (const wstr& line : m.lines)
    if (line.find(text) != wstr::npos) return true;
  return false;
}

bool act_expect(script_context& ctx, std::string_view arg, std::string& message) {
  collect_messages(ctx);
  std::string_view rest;
  std::string_view what = first_word(arg, rest);
  if (what == "no" && rest == "message") {
    if (ctx.pending.empty()) return true;
    message = "expected no message, got \"" + utf16_to_utf8(ctx.pending.front().title) + "\"";
    return false;
  }
  if (what == "message" || what == "failure") {
    if (ctx.pending.empty()) {
      message = "expected a message with \"" + std::string(rest) + "\", none was shown";
      return false;
    }
    host_message shown = std::move(ctx.pending.front());
    ctx.pending.pop_front();
    if (what == "failure" && !shown.failure) {
      message = "message \"" + utf16_to_utf8(shown.title) + "\" is not a failure";
      return false;
    }
    if (!message_has(shown, utf8_to_utf16(rest))) {
      message = "message \"" + utf16_to_utf8(shown.title) + "\" does not hold \"" +
                std::string(rest) + "\"";
      return false;
    }
    return true;
  }
  if (what == "window" || what == "row" || what == "selected" || what == "shell" ||
      what == "text" || what == "progress" || what == "box" || (what == "no" && rest == "window"))
    return expect_window(ctx, what, rest, message);
  if (what == "download") return expect_download(ctx, rest, message);
  if (what == "tag") {
    std::string_view value;
    std::string_view name = first_word(rest, value);
    int32_t row = row_of_game(host_games, host_games.current);
    if (row < 0) {
      message = "expect tag: there is no current game";
      return false;
    }
    std::string actual = tag_value(host_games, row, name);
    if (ansi_to_utf16(actual) == utf8_to_utf16(value)) return true;
    message = "tag " + std::string(name) + " is \"" + utf16_to_utf8(ansi_to_utf16(actual)) +
              "\", not \"" + std::string(value) + "\"";
    return false;
  }
  message =
      "expect: \"message\", \"failure\", \"no message\", \"tag\", \"window\", \"no window\", "
      "\"row\", \"selected\", \"text\", \"progress\", \"box\", \"download\" or \"shell\" "
      "must follow";
  return false;
}

// Whether what `ctx` waits for has come.
bool wait_met(const script_context& ctx) {
  HWND wnd = top_plugin_window();
  switch (ctx.wait) {
    case wait_kind::none:
      return true;
    case wait_kind::no_window:
      return !wnd;
    case wait_kind::window:
      return wnd && read_window(wnd).caption == ctx.wait_caption;
    case wait_kind::progress: {
      if (!wnd) return false;
      window_view view = read_window(wnd);
      return view.has_progress && view.progress_pos >= ctx.wait_pos;
    }
  }
  return true;
}

// "wait download" (above); "wait window CAPTION", "wait no window",
// "wait progress N": the open windows' loops run on (timers firing, the clock moving to each due
// time on Linux, real time on Windows) until a plug-in window with this caption is the innermost,
// none is open, or the open window's progress bar stands at N or further. Outside a plug-in window
// nothing can change: what is not so already fails.
bool act_wait(script_context& ctx, std::string_view arg, std::string& message) {
  if (arg == "download") return wait_download(ctx, message);
  std::string_view rest;
  std::string_view what = first_word(arg, rest);
  ctx.wait_what = std::string(arg);
  if (what == "window" && !rest.empty()) {
    ctx.wait = wait_kind::window;
    ctx.wait_caption = utf8_to_utf16(rest);
  } else if (what == "no" && rest == "window") {
    ctx.wait = wait_kind::no_window;
  } else if (what == "progress" && parse_number(rest, ctx.wait_pos) && ctx.wait_pos >= 0) {
    ctx.wait = wait_kind::progress;
  } else {
    message = "wait: \"window CAPTION\", \"no window\", \"progress N\" or \"download\" must follow";
    return false;
  }
  if (wait_met(ctx)) {
    ctx.wait = wait_kind::none;
    return true;
  }
  if (!top_plugin_window()) {
    ctx.wait = wait_kind::none;
    message = "wait " + ctx.wait_what + ": no plug-in window is open, so nothing more comes";
    return false;
  }
  ctx.wait_line = ctx.line;
  ctx.wait_start = GetTickCount();
  ctx.posted_input = true;  // back to the window's loop
  return true;
}

// A wait that cannot be met any more fails the `wait` line.
void fail_wait(script_context& ctx, const std::string& why) {
  ctx.failure =
      ctx.name + ":" + std::to_string(ctx.wait_line) + ": wait " + ctx.wait_what + ": " + why;
  ctx.wait = wait_kind::none;
}

// A wait lasts a minute at most (of the virtual clock on Linux); after that
// it fails.
bool wait_in_time(script_context& ctx) {
  if (GetTickCount() - ctx.wait_start <= 60000) return true;
  fail_wait(ctx, "still not so after a minute");
  return false;
}

// "shot FILE": a picture of the open plug-in window as the screen shows it,
// written as a BMP file (borvin-host.exe only: Linux has no screen here).
bool act_shot(script_context& ctx, std::string_view arg, std::string& message) {
  HWND wnd = window_for("shot", message);
  if (!wnd) return false;
  if (arg.empty()) {
    message = "shot: a file name must follow";
    return false;
  }
#ifdef _WIN32
  if (save_window_picture(wnd, resolve(ctx, arg), message)) return true;
  message = "shot: " + message;
  return false;
#else
  (void)ctx;
  message = "shot: there is no screen to read on Linux; borvin-host.exe takes pictures";
  return false;
#endif
}

struct action {
  const char* word;
  action_proc proc;
};
const action actions[] = {
    {"open", act_open},       {"sort", act_sort}, {"game", act_game},     {"rclick", act_rclick},
    {"choose", act_choose},   {"save", act_save}, {"expect", act_expect}, {"print", act_print},
    {"answer", act_answer},   {"key", act_key},   {"press", act_press},   {"move", act_move},
    {"release", act_release}, {"tick", act_tick}, {"click", act_click},   {"wait", act_wait},
    {"shot", act_shot},
};

// Runs the next line of the script. False at the end of the script or once
// an action failed (ctx.failure set).
bool run_next_line(script_context& ctx) {
  // A wait still pending here is one whose windows have all ended.
  if (ctx.wait != wait_kind::none && ctx.failure.empty()) {
    if (!wait_met(ctx)) {
      fail_wait(ctx, "the plug-in's windows ended first");
      return false;
    }
    ctx.wait = wait_kind::none;
  }
  while (ctx.failure.empty() && ctx.pos < ctx.text.size()) {
    size_t end = ctx.text.find('\n', ctx.pos);
    if (end == std::string_view::npos) end = ctx.text.size();
    std::string_view line = trim(ctx.text.substr(ctx.pos, end - ctx.pos));
    ctx.pos = end + 1;
    ++ctx.line;
    if (line.empty() || line[0] == '#') continue;
    std::string_view arg;
    std::string_view word = first_word(line, arg);
    const action* found = nullptr;
    for (const action& a : actions)
      if (word == a.word) found = &a;
    std::string why;
    bool ok = false;
    ctx.posted_input = false;
    if (!found) {
      why = "unknown action \"" + std::string(word) + "\"";
    } else {
      ok = found->proc(ctx, arg, why);
    }
    // A dialog answered wrongly fails the action during which it was shown.
    if (take_dialog_fault(why)) ok = false;
    // A failure inside a window the action opened was noted by then.
    if (!ctx.failure.empty()) return false;
    if (!ok) ctx.failure = ctx.name + ":" + std::to_string(ctx.line) + ": " + why;
    return ok;
  }
  return false;
}

// The idle handler while a script runs: when the plug-in's modal window waits
// for input, the script's next lines run inside its message loop, up to and
// including one that gives the window input. A script that ends or fails
// while a window is open leaves the window without an answer: it ends as
// cancelled, and an ended script is a failure of the action that opened it.
bool run_in_window() {
  script_context* ctx = running;
  if (!ctx || !top_plugin_window()) return false;
  if (ctx->window != top_plugin_window()) {
    ctx->window = top_plugin_window();
    ctx->window_line = ctx->line;
  }
#ifdef _WIN32
  // A `tick` still passing: the loop waits for input until its end.
  auto now = std::chrono::steady_clock::now();
  if (now < ctx->tick_end) {
    wait_for_input(static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(ctx->tick_end - now).count() + 1));
    return true;
  }
  // A `wait`: input is waited for a while at a time.
  if (ctx->wait != wait_kind::none && !wait_met(*ctx)) {
    if (!wait_in_time(*ctx)) return false;
    wait_for_input(20);
    return true;
  }
#else
  // A `tick` still passing: on to the next timer's due time or its end.
  if (ctx->tick_left > 0) {
    DWORD step = ctx->tick_left, due;
    if (winapi_time_to_next_timer(&due) && due > 0 && due < step) step = due;
    winapi_advance_clock(step);
    ctx->tick_left -= step;
    return true;
  }
  // A `wait`: the clock moves on to the next timer's due time.
  if (ctx->wait != wait_kind::none && !wait_met(*ctx)) {
    DWORD due;
    if (!wait_in_time(*ctx)) return false;
    if (!winapi_time_to_next_timer(&due)) {
      fail_wait(*ctx, "no timer is set, so nothing more comes");
      return false;
    }
    winapi_advance_clock(due);
    return true;
  }
#endif
  ctx->wait = wait_kind::none;
  int opened_at = ctx->window_line;
  while (run_next_line(*ctx))
    if (ctx->posted_input) return true;
  if (ctx->failure.empty())
    ctx->failure = ctx->name + ":" + std::to_string(opened_at) +
                   ": the script ended while the plug-in's window \"" +
                   utf16_to_utf8(read_window(top_plugin_window()).caption) + "\" was open";
  return false;
}

}  // namespace

bool run_script(std::string_view text, const std::string& name, const std::string& folder,
                std::ostream& out, std::string& message) {
  script_context ctx;
  ctx.folder = folder;
  ctx.out = &out;
  ctx.text = text;
  ctx.name = name;
  ctx.started = std::chrono::steady_clock::now();
  take_messages();        // only what this script causes and answers counts
  take_shell_requests();  // the same for the pages the plug-in opens
  take_download_results();
  int unused_line;
  std::string unused;
  clear_dialog_answers(unused_line, unused);
  answer_file_dialogs();
  script_context* outer = running;
  running = &ctx;
#ifdef _WIN32
  set_idle_work(run_in_window);
#else
  winapi_set_idle_handler(run_in_window);
#endif
  while (run_next_line(ctx)) {
  }
#ifdef _WIN32
  set_idle_work(nullptr);
#else
  winapi_set_idle_handler(nullptr);
#endif
  running = outer;
  if (!ctx.failure.empty()) {
    message = ctx.failure;
    clear_dialog_answers(unused_line, unused);
    return false;
  }
  if (!clear_dialog_answers(unused_line, unused)) {
    message = name + ":" + std::to_string(unused_line) + ": " + unused;
    return false;
  }
  return true;
}

bool run_script_file(const std::string& path, std::ostream& out, std::string& message) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    message = path + ": is a folder, not a script";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    message = path + ": cannot open the script";
    return false;
  }
  std::string text;
  try {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    in.setstate(std::ios::badbit);
  }
  if (in.bad()) {
    message = path + ": cannot read the script";
    return false;
  }
  // A UTF-8 byte-order mark, as some editors write one, is not a line.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  std::string folder = fs::path(path).parent_path().string();
  return run_script(text, path, folder.empty() ? "." : folder, out, message);
}
