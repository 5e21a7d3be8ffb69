// Host services and host objects. Services are plain functions with the
// signatures of plugcommon.h; host objects are module-wide variables whose
// addresses host service 10005 hands out.
#include "host/services.h"

#include <chrono>
#include <cstring>
#include <iostream>
#include <map>

#include "host/buttons.h"
#include "host/checkbox.h"
#include "host/fetch.h"
#include "host/modal.h"

#ifdef _WIN32
#include "host/winhost.h"
#else
#include <shellapi.h>
#include <spawn.h>
#include <winapi_ext.h>
#include <unistd.h>

#include "winapi_ext.h"
#endif

// Module-wide variables stand in for the host's objects and settings, and the plug-in reads and
// writes them in place through the addresses that appearance_value and host_object_address return.
// host_resolver maps each service number to a WINAPI function, and most bodies run through
// `guarded`. Commands, messages, tag counts and shell requests gather here until the host's own
// code runs or takes them. bind_host_windows must run before a plug-in asks for handle 1 or 9,
// which are null until then. reset_host_services clears the gathered state between runs.
gametable host_games;

namespace {

// A negative lfHeight asks for a character height rather than a cell height; the face name is
// copied into the fixed LOGFONTA array.
LOGFONTA make_font(LONG height, LONG weight) {
  LOGFONTA font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfCharSet = 204;  // RUSSIAN_CHARSET: the texts are Windows-1251
  std::strcpy(font.lfFaceName, "Tahoma");
  return font;
}

// Appearance values (host service 10002).
COLORREF highlight_background = RGB(0x31, 0x6A, 0xC5);
COLORREF highlight_text = RGB(0xFF, 0xFF, 0xFF);
COLORREF separator_colour = RGB(0xA0, 0xA0, 0xA0);
// Top, bottom, left, right. The top inset holds the caption band that host
// service 39 draws (22 pixels) and a gap of 6 above the first row.
int32_t insets[4] = {28, 6, 8, 8};
// Handed out as appearance values, so a plug-in that writes through the pointer changes them for
// the host too.
int32_t check_box_height = 16;
int32_t check_box_width = 16;
// Weight 400 is normal and 700 is bold, so the two fonts differ only in weight.
LOGFONTA text_font = make_font(-13, 400);
LOGFONTA caption_font = make_font(-13, 700);

// Host objects.
BYTE mouse_pass = 0;                                                               // 8
// While a modal window waits, this holds RESULT_NOT_WRITTEN; reset_host_services puts it back to
// 0.
int32_t result_cell = 0;                                                           // 14
// Sized to reach the end of the record at BUTTON_TEMPLATE_105, and aligned like a pointer, because
// the plug-in reads TButInf records inside it in place.
alignas(void*) BYTE button_templates[BUTTON_TEMPLATE_105 + sizeof(TButInf)] = {};  // 15
THostMainForm main_form{};                                                         // behind 45
// Object 45 is the address of this pointer, so the plug-in gets a pointer to a pointer to
// main_form.
THostMainForm* main_form_ref = &main_form;                                         // 45
int32_t screen_x = 0;                                                              // 96
int32_t screen_y = 0;                                                              // 97
std::vector<wstr> message_lines;                                                   // 98

HMENU host_menu_handle = nullptr;
std::ostream* message_out = nullptr;

struct command_entry {
  TCommandProc proc;
};
// Ids start at 20000 and only go up; reset_host_services clears the map but not next_command_id,
// so ids are not reused after a reset.
std::map<UINT, command_entry> commands;
UINT next_command_id = 20000;

tag_observer tag_watch = nullptr;
tag_filter tag_hold = nullptr;
// Grows only while a tag observer is set, and is zeroed when an observer is set where there was
// none.
std::chrono::steady_clock::duration tag_service_time{};
std::vector<host_message> messages;
int tags_changed = 0;
std::vector<std::string> shell_requests;
bool open_in_browser = false;
bool shell_quiet = false;

void report_service_failure(const char* what, const char* why) {
  try {
    std::cerr << "borvin-host: " << what << " failed: " << why << '\n';
  } catch (...) {
  }
}

// Runs a service's body so that nothing thrown reaches the plug-in: on
// Windows the host and the plug-in have separate runtimes, and an exception
// crossing between them ends the program. A failure is reported on stderr
// and the service returns `failed`.
template <class R, class F>
R guarded(const char* what, R failed, F&& body) noexcept {
  // Only the body's own exceptions are caught; reporting itself swallows any failure of stderr, so
  // the function stays noexcept.
  try {
    return body();
  } catch (const std::exception& e) {
    report_service_failure(what, e.what());
  } catch (...) {
    report_service_failure(what, "unknown error");
  }
  return failed;
}

// Lets a void body share the catch logic by returning a dummy 0, which is then discarded.
template <class F>
void guarded(const char* what, F&& body) noexcept {
  guarded(what, 0, [&] {
    body();
    return 0;
  });
}

// A null pointer gives an empty string; otherwise copies up to, not including, the terminator.
wstr copy_wide(LPCWSTR text) {
  wstr out;
  if (text)
    while (*text) out.push_back(*text++);
  return out;
}

// ---- the services ------------------------------------------------------------
// Each service runs its body through `guarded`.

HANDLE WINAPI svc_host_handle(INT n) {
  // Both are null until bind_host_windows has run.
  if (n == 1) return main_form.handle;
  if (n == 9) return host_menu_handle;
  return nullptr;
}

void* WINAPI svc_appearance(INT n) {
  return appearance_value(n);
}

void* WINAPI svc_host_object(INT n) {
  return host_object_address(n);
}

// Both command services ignore the record and kind. If the map insertion throws, the service
// returns 0, but the counter has already moved on.
INT register_command(TCommandProc proc) {
  return guarded("registering a command", 0, [&] {
    UINT id = next_command_id++;
    commands[id] = {proc};
    return static_cast<INT>(id);
  });
}

INT WINAPI svc_command(WORD* /*record*/, TCommandProc proc) {
  return register_command(proc);
}

INT WINAPI svc_command_ex(WORD* /*record*/, INT /*kind*/, TCommandProc proc) {
  return register_command(proc);
}

INT WINAPI svc_receiver(LPCWSTR name, TReceiverProc proc) {
  return guarded("registering a receiver", 0, [&] { return add_receiver(name, proc); });
}

void WINAPI svc_fetch_url(LPCSTR url, INT receiver_id) {
  guarded("fetching a URL", [&] { start_fetch(url, receiver_id); });
}

void WINAPI svc_message_line(void* list, LPCWSTR line) {
  guarded("adding a message line", [&] {
    auto* lines = static_cast<std::vector<wstr>*>(list);
    // Only the host's own list is changed; any other pointer is ignored without a report.
    if (lines != &message_lines) return;
    // A null line clears the list instead of adding to it.
    if (line)
      lines->push_back(copy_wide(line));
    else
      lines->clear();
  });
}

INT WINAPI svc_message_window(HWND /*owner*/, LPCWSTR title, INT /*minus_one*/, BYTE failure) {
  return guarded("showing a message", 1, [&] {
    // The message keeps a copy of the current lines; the list itself is left as it is for the
    // plug-in to clear.
    host_message message{copy_wide(title), message_lines, failure};
#ifndef _WIN32
    // The plug-in names no cause ("Возможно, диск защищён от записи" also on
    // a full disk); the system's own reason for the write that failed goes
    // beside it.
    if (failure) {
      const std::string reason = winapi_take_write_failure();
      if (!reason.empty()) std::cerr << "borvin-host: the system's reason: " << reason << '\n';
    }
#endif
    if (message_out) {
      *message_out << (failure ? "failure: " : "message: ") << utf16_to_utf8(message.title) << '\n';
      for (const wstr& line : message.lines) {
        std::string text = utf16_to_utf8(line);
        *message_out << "  ";
        // Every line is indented by two spaces, carriage returns are dropped and each newline
        // re-indents, so "a\r\nb" prints as "  a" and "  b".
        for (char c : text) {
          if (c == '\r') continue;
          *message_out << c;
          if (c == '\n') *message_out << "  ";
        }
        *message_out << '\n';
      }
      message_out->flush();
    }
    messages.push_back(std::move(message));
    // No window is shown, so the answer never depends on the user.
    return 1;  // closed with its OK button
  });
}

void WINAPI svc_set_tag(INT row, LPCSTR tag, LPCSTR value) {
  guarded("setting a tag", [&] {
    // A filter that answers true swallows the tag: it is not set, not timed and not reported to
    // the observer.
    if (tag_hold && tag_hold(row, tag, value)) return;
    if (!tag_watch) {
      set_tag(host_games, row, tag, value);
      return;
    }
    // Watched (tag-all): the time spent here is counted too.
    auto start = std::chrono::steady_clock::now();
    bool done = set_tag(host_games, row, tag, value);
    tag_service_time += std::chrono::steady_clock::now() - start;
    // The observer hears only about tags that set_tag reports as set.
    if (done) tag_watch(row, tag);
  });
}

// Counts calls only; the argument is ignored.
void WINAPI svc_tags_changed(INT /*zero*/) {
  ++tags_changed;
}

INT WINAPI svc_modal_window(LPCWSTR caption, INT /*zero1*/, INT /*zero2*/, INT width, INT height,
                            HWND parent, WNDPROC proc, TPaintProc paint) {
  // A failure returns -1, the same value as a cancelled window.
  return guarded("running the plug-in's window", -1,
                 [&] { return run_modal_window(caption, width, height, parent, proc, paint); });
}

LRESULT WINAPI svc_default_handling(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // LRESULT{0} makes the template's result type LRESULT rather than int.
  return guarded("the default handling of a plug-in window", LRESULT{0},
                 [&] { return plugin_default_handling(wnd, msg, wparam, lparam); });
}

void WINAPI svc_host_paint(HWND wnd, HDC dc) {
  guarded("painting a plug-in window", [&] { paint_plugin_frame(wnd, dc); });
}

void WINAPI svc_button(TButInf* button, LPCWSTR caption) {
  guarded("registering a button", [&] { register_button(button, caption); });
}

void WINAPI svc_check_box(TCheckInf* box, INT x, INT y, HWND parent) {
  guarded("creating a check box", [&] { create_check_box(box, x, y, parent); });
}

#ifndef _WIN32
// ShellExecuteA of the plug-in: the address is printed with the message
// windows and kept for scripts; a browser is opened only when asked for.
INT_PTR answer_shell(HWND /*owner*/, const std::string& operation, const std::string& file) {
  // Recorded even in quiet mode, so scripts still see every address.
  shell_requests.push_back(file);
  // 33 is above 32, which ShellExecute callers read as success.
  if (shell_quiet) return 33;
  if (message_out) *message_out << operation << ": " << file << std::endl;
  if (!open_in_browser) return 33;  // done, as far as the plug-in is concerned
  const char* argv[] = {"xdg-open", file.c_str(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return SE_ERR_NOASSOC;
  return 33;
}
#endif

}  // namespace

void bind_host_windows(HWND main_window, HMENU host_menu) {
  main_form.handle = main_window;
  host_menu_handle = host_menu;
  // The button templates are prepared here, before a plug-in can read object 15.
  prepare_buttons(button_templates);
#ifndef _WIN32
  winapi_set_shell_handler(answer_shell);
#endif
}

void* appearance_value(INT n) {
  switch (n) {
    case APV_HIGHLIGHT_BACK:
      return &highlight_background;
    case APV_HIGHLIGHT_TEXT:
      return &highlight_text;
    case APV_TOP_INSET:
    case APV_BOTTOM_INSET:
    case APV_LEFT_INSET:
    case APV_RIGHT_INSET:
      // Indexes insets by n - APV_TOP_INSET, so the four ids must be consecutive and in the
      // array's order: top, bottom, left, right.
      return &insets[n - APV_TOP_INSET];
    case APV_CHECK_HEIGHT:
      return &check_box_height;
    case APV_CHECK_WIDTH:
      return &check_box_width;
    case APV_TEXT_FONT:
      return &text_font;
    case APV_CAPTION_FONT:
      return &caption_font;
    case APV_SEPARATOR_COLOUR:
      return &separator_colour;
    default:
      return nullptr;
  }
}

std::vector<std::string> take_shell_requests() {
  std::vector<std::string> taken;
  // Swapping hands over everything gathered and leaves the list empty for the next requests.
  taken.swap(shell_requests);
  return taken;
}

void set_shell_requests_quiet(bool quiet) {
  shell_quiet = quiet;
}

void set_open_in_browser(bool open) {
  open_in_browser = open;
}

void set_message_output(std::ostream* out) {
  message_out = out;
}

// Unknown service numbers give null.
void* WINAPI host_resolver(INT service) {
  switch (service) {
    case SVC_HOST_HANDLE:
      return reinterpret_cast<void*>(&svc_host_handle);
    case SVC_APPEARANCE:
      return reinterpret_cast<void*>(&svc_appearance);
    case SVC_COMMAND:
      return reinterpret_cast<void*>(&svc_command);
    case SVC_HOST_OBJECT:
      return reinterpret_cast<void*>(&svc_host_object);
    case SVC_COMMAND_EX:
      return reinterpret_cast<void*>(&svc_command_ex);
    case SVC_RECEIVER:
      return reinterpret_cast<void*>(&svc_receiver);
    case SVC_BUTTON:
      return reinterpret_cast<void*>(&svc_button);
    case SVC_MESSAGE_LINE:
      return reinterpret_cast<void*>(&svc_message_line);
    case SVC_SET_TAG:
      return reinterpret_cast<void*>(&svc_set_tag);
    case SVC_MODAL_WINDOW:
      return reinterpret_cast<void*>(&svc_modal_window);
    case SVC_DEFAULT_HANDLING:
      return reinterpret_cast<void*>(&svc_default_handling);
    case SVC_HOST_PAINT:
      return reinterpret_cast<void*>(&svc_host_paint);
    case SVC_CHECK_BOX:
      return reinterpret_cast<void*>(&svc_check_box);
    case SVC_TAGS_CHANGED:
      return reinterpret_cast<void*>(&svc_tags_changed);
    case SVC_FETCH_URL:
      return reinterpret_cast<void*>(&svc_fetch_url);
    case SVC_MESSAGE_WINDOW:
      return reinterpret_cast<void*>(&svc_message_window);
    default:
      return nullptr;
  }
}

// Unknown object numbers give null; the caller must check before it dereferences.
void* host_object_address(INT n) {
  switch (n) {
    case OBJ_MOUSE_PASS:
      return &mouse_pass;
    case OBJ_RESULT_CELL:
      return &result_cell;
    case OBJ_BUTTON_TEMPLATES:
      return button_templates;
    case OBJ_CURRENT_GAME:
      return &host_games.current;
    case OBJ_MAIN_WINDOW:
      return &main_form_ref;
    case OBJ_GAME_MAP:
      return &host_games.map;
    case OBJ_SCREEN_X:
      return &screen_x;
    case OBJ_SCREEN_Y:
      return &screen_y;
    case OBJ_MESSAGE_LINES:
      return &message_lines;
    case OBJ_GAME_TABLE:
      return &host_games.games;
    default:
      return nullptr;
  }
}

// Returns true for a registered id even when its procedure is null; false means the id was not
// handed out here.
bool run_host_command(UINT id) {
  auto it = commands.find(id);
  if (it == commands.end()) return false;
  if (it->second.proc) it->second.proc();
  return true;
}

std::vector<host_message> take_messages() {
  std::vector<host_message> taken;
  taken.swap(messages);
  return taken;
}

void set_tag_observer(tag_observer observer) {
  // Replacing one observer with another keeps the running total, and clearing it leaves the total
  // readable.
  if (observer && !tag_watch) tag_service_time = {};
  tag_watch = observer;
}

void set_tag_filter(tag_filter filter) {
  tag_hold = filter;
}

double watched_tag_seconds() {
  return std::chrono::duration<double>(tag_service_time).count();
}

int tags_changed_count() {
  return tags_changed;
}

// Leaves the tag observer, output stream, browser and quiet flags, command counter and timed total
// as they are.
void reset_host_services() {
  commands.clear();
  end_downloads();
  forget_buttons();
  messages.clear();
  message_lines.clear();
  tags_changed = 0;
  tag_hold = nullptr;
  shell_requests.clear();
  result_cell = 0;
  mouse_pass = 0;
  clear_games(host_games);
  // -1 marks that no game is current after the table is cleared.
  host_games.current = -1;
}
