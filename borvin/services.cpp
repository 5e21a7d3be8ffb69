// Host services and host objects. Services are plain functions with the
// signatures of plugcommon.h; host objects are module-wide variables whose
// addresses host service 10005 hands out.
#include "services.h"

#include <cstring>
#include <iostream>
#include <map>

// Game table that the host shares with the plug-in. svc_set_tag writes into it, host objects hand
// out the addresses of its current, map and games members, and reset_host_services empties it and
// sets current back to -1.
gametable host_games;

namespace {

// Same layout as the LOGFONTA record that the plug-in reads.
struct host_logfont {
  // The members follow the LOGFONTA order, so the plug-in can read a pointer to this record as
  // that record. A negative height, as make_font is given, asks for a character height of that
  // many units.
  LONG height, width, escapement, orientation, weight;
  BYTE italic, underline, strike_out, char_set, out_precision, clip_precision, quality,
      pitch_and_family;
  char face_name[32];
};

// The brace initialisation zeroes every member that is not set here. "Tahoma" and its terminator
// fit well inside the 32-byte face name.
host_logfont make_font(LONG height, LONG weight) {
  host_logfont font{};
  font.height = height;
  font.weight = weight;
  font.char_set = 204;  // RUSSIAN_CHARSET: the texts are Windows-1251
  std::strcpy(font.face_name, "Tahoma");
  return font;
}

// Appearance values (host service 10002).
COLORREF highlight_background = RGB(0x31, 0x6A, 0xC5);
COLORREF highlight_text = RGB(0xFF, 0xFF, 0xFF);
COLORREF separator_colour = RGB(0xA0, 0xA0, 0xA0);
// svc_appearance hands these out as values 20 to 23 in this order. For example, 22 gives
// insets[2], the left inset of 8.
int32_t insets[4] = {6, 6, 8, 8};  // top, bottom, left, right
int32_t check_box_height = 16;
int32_t check_box_width = 16;
host_logfont text_font = make_font(-13, 400);
host_logfont caption_font = make_font(-13, 700);

// Host objects.
BYTE mouse_pass = 0;                                                               // 8
int32_t result_cell = 0;                                                           // 14
// The array is large enough to hold a TButInf that starts at offset BUTTON_TEMPLATE_105. It is
// pointer-aligned because its bytes are handed out as a record.
alignas(void*) BYTE button_templates[BUTTON_TEMPLATE_105 + sizeof(TButInf)] = {};  // 15
THostMainForm main_form{};                                                         // behind 45
// Host object 45 hands out the address of this pointer, not of the form. The plug-in therefore
// reads a pointer to a pointer, and reaches the handle that bind_host_windows sets.
THostMainForm* main_form_ref = &main_form;                                         // 45
int32_t screen_x = 0;                                                              // 96
int32_t screen_y = 0;                                                              // 97
// svc_message_line changes this list only when it is given this vector's own address (host object
// 98). svc_message_window copies the list into each message and does not clear it.
std::vector<wstr> message_lines;                                                   // 98

HMENU host_menu_handle = nullptr;
// When this is null, messages are only stored for take_messages and nothing is printed.
std::ostream* message_out = nullptr;

struct command_entry {
  TCommandProc proc;
};
std::map<UINT, command_entry> commands;
// Command ids count up from 20000. reset_host_services clears the map but not this counter, so ids
// after a reset continue from the last one.
UINT next_command_id = 20000;

struct receiver_entry {
  wstr name;
  TReceiverProc proc;
};
std::map<INT, receiver_entry> receivers;
// Receiver ids start at 1 and, as with commands, keep counting across resets.
INT next_receiver_id = 1;

struct button_entry {
  TButInf* button;
  wstr caption;
};
std::vector<button_entry> buttons;
std::vector<TCheckInf*> check_boxes;
std::vector<host_message> messages;
// Counts calls to svc_tags_changed; tags_changed_count reads it and reset_host_services sets it
// back to 0.
int tags_changed = 0;

// Copies up to the first NUL. A null pointer gives an empty string.
wstr copy_wide(LPCWSTR text) {
  wstr out;
  if (text)
    while (*text) out.push_back(*text++);
  return out;
}

// ---- the services ------------------------------------------------------------

HANDLE WINAPI svc_host_handle(INT n) {
  // Only 1 (the main window) and 9 (the host menu) are known. Both stay null until
  // bind_host_windows runs.
  if (n == 1) return main_form.handle;
  if (n == 9) return host_menu_handle;
  return nullptr;
}

// Returns the address of a host value, not the value itself, so the caller reads it with the type
// it expects. Unknown numbers give null.
void* WINAPI svc_appearance(INT n) {
  switch (n) {
    case 18:
      return &highlight_background;
    case 19:
      return &highlight_text;
    case 20:
    case 21:
    case 22:
    case 23:
      return &insets[n - 20];
    case 32:
      return &check_box_height;
    case 33:
      return &check_box_width;
    case 37:
      return &text_font;
    case 39:
      return &caption_font;
    case 49:
      return &separator_colour;
    default:
      return nullptr;
  }
}

void* WINAPI svc_host_object(INT n) {
  return host_object_address(n);
}

// The first registration returns 20000 and the next 20001. run_host_command later finds the
// procedure by that id.
INT register_command(TCommandProc proc) {
  UINT id = next_command_id++;
  commands[id] = {proc};
  return static_cast<INT>(id);
}

// The record argument is ignored. Both command services register the procedure in the same way.
INT WINAPI svc_command(WORD* /*record*/, TCommandProc proc) {
  return register_command(proc);
}

INT WINAPI svc_command_ex(WORD* /*record*/, INT /*kind*/, TCommandProc proc) {
  return register_command(proc);
}

// The receiver is stored under its new id, but svc_fetch_url never calls any receiver.
INT WINAPI svc_receiver(LPCWSTR name, TReceiverProc proc) {
  INT id = next_receiver_id++;
  receivers[id] = {copy_wide(name), proc};
  return id;
}

// Only reports on stderr; no data is fetched and the receiver id is ignored.
void WINAPI svc_fetch_url(LPCSTR url, INT /*receiver_id*/) {
  std::cerr << "borvin-host: fetching " << (url ? url : "") << " is not available in this host\n";
}

// Services that allocate report a failure on stderr: nothing thrown may
// reach the plug-in that called them.
void report_service_failure(const char* what) {
  std::cerr << "borvin-host: " << what << " failed: out of memory\n";
}

// A pointer other than message_lines is ignored. A null line empties the list instead of adding a
// line.
void WINAPI svc_message_line(void* list, LPCWSTR line) {
  auto* lines = static_cast<std::vector<wstr>*>(list);
  if (lines != &message_lines) return;
  try {
    if (line)
      lines->push_back(copy_wide(line));
    else
      lines->clear();
  } catch (...) {
    report_service_failure("adding a message line");
  }
}

// A function-try-block, so an exception from copying or printing is reported and the call still
// returns 1. Each printed line is indented two spaces. CRs are dropped, and every LF is followed
// by another indent, so "a\r\nb" prints as "  a", then "  b".
INT WINAPI svc_message_window(HWND /*owner*/, LPCWSTR title, INT /*minus_one*/, BYTE failure) try {
  host_message message{copy_wide(title), message_lines, failure};
  if (message_out) {
    *message_out << (failure ? "failure: " : "message: ") << utf16_to_utf8(message.title) << '\n';
    for (const wstr& line : message.lines) {
      std::string text = utf16_to_utf8(line);
      *message_out << "  ";
      for (char c : text) {
        if (c == '\r') continue;
        *message_out << c;
        if (c == '\n') *message_out << "  ";
      }
      *message_out << '\n';
    }
    message_out->flush();
  }
  // The message is kept, with its snapshot of the lines, until take_messages swaps the list out.
  messages.push_back(std::move(message));
  return 1;  // closed with its OK button
} catch (...) {
  report_service_failure("showing a message");
  return 1;
}

void WINAPI svc_set_tag(INT row, LPCSTR tag, LPCSTR value) {
  set_tag(host_games, row, tag, value);
}

void WINAPI svc_tags_changed(INT /*zero*/) {
  ++tags_changed;
}

// Nothing is shown. -1 is returned whatever the arguments are.
INT WINAPI svc_modal_window(LPCWSTR caption, INT, INT, INT, INT, HWND, WNDPROC, TPaintProc) {
  std::cerr << "borvin-host: the plug-in's window \"" << utf16_to_utf8(copy_wide(caption))
            << "\" cannot be shown by this host; it counts as cancelled\n";
  return -1;
}

LRESULT WINAPI svc_default_handling(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(wnd, msg, wparam, lparam);
}

// Deliberately does nothing.
void WINAPI svc_host_paint(HWND, HDC) {}

// Keeps the plug-in's pointer, not a copy of the record, along with a copy of the caption.
void WINAPI svc_button(TButInf* button, LPCWSTR caption) {
  buttons.push_back({button, copy_wide(caption)});
}

// Only the record pointer is kept. The position and the parent window are ignored.
void WINAPI svc_check_box(TCheckInf* box, INT, INT, HWND) {
  check_boxes.push_back(box);
}

}  // namespace

// Services 1 and 9 and host object 45 report null handles until this has run.
void bind_host_windows(HWND main_window, HMENU host_menu) {
  main_form.handle = main_window;
  host_menu_handle = host_menu;
}

void set_message_output(std::ostream* out) {
  message_out = out;
}

// Maps a service number to the address of its function, cast to void*. The caller must cast it
// back to that service's own signature. Unknown numbers give null.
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

// For OBJ_MAIN_WINDOW this returns the address of main_form_ref, one level of pointer above the
// form.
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

// Returns true for any registered id, even one whose procedure is null and so is not run.
bool run_host_command(UINT id) {
  auto it = commands.find(id);
  if (it == commands.end()) return false;
  if (it->second.proc) it->second.proc();
  return true;
}

// The swap leaves the stored list empty, so each message is returned once.
std::vector<host_message> take_messages() {
  std::vector<host_message> taken;
  taken.swap(messages);
  return taken;
}

int tags_changed_count() {
  return tags_changed;
}

// The command and receiver counters, the screen position, the appearance values, the bound window
// handles and message_out are left as they are.
void reset_host_services() {
  commands.clear();
  receivers.clear();
  buttons.clear();
  check_boxes.clear();
  messages.clear();
  message_lines.clear();
  tags_changed = 0;
  result_cell = 0;
  mouse_pass = 0;
  clear_games(host_games);
  host_games.current = -1;
}

// Asks for the needed size first, then converts into a buffer of that size. A failed conversion (n
// of 0) gives an empty string.
std::string utf16_to_utf8(wstr_view text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

namespace {
// The same two-call pattern as utf16_to_utf8, with the code page chosen by the caller.
wstr to_utf16(UINT code_page, std::string_view text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  wstr out(static_cast<size_t>(n > 0 ? n : 0), WCHAR(0));
  if (n > 0)
    MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}
}  // namespace

wstr utf8_to_utf16(std::string_view text) {
  return to_utf16(CP_UTF8, text);
}

wstr ansi_to_utf16(std::string_view text) {
  // Code page 1251, the same text encoding that the fonts' character set names.
  return to_utf16(1251, text);
}
