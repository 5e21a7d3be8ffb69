// The little of a host that fidelist needs: the host folder, and a message
// window that prints the plug-in's messages to standard error.
#include <windows.h>
#include <winapi_ext.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "host/hostapi.h"
#include "playerlist/fidecodes.h"
#include "playerlist/fidelist.h"
#include "playerlist/playercodes.h"
#include "shell/usermsg.h"
#include "tool.h"

namespace {

// Lines the plug-in sends for its next message window; message_line with null empties the list,
// and message_window only reads it.
std::vector<wstr> message_lines;
// Running count of windows shown with the failure flag; it is never reset.
int failures = 0;
// Zero screen coordinates, handed to the plug-in by address through host_object_service.
int32_t screen_x = 0, screen_y = 0;
int message_list = 0;
THostMainForm main_form{};
// OBJ_MAIN_WINDOW answers with the address of this pointer, so the caller gets a pointer to a
// pointer to main_form.
THostMainForm* main_form_ref = &main_form;

// Any object number not listed gets null.
void* WINAPI host_object_service(INT n) {
  switch (n) {
    case OBJ_MESSAGE_LINES:
      return &message_list;
    case OBJ_SCREEN_X:
      return &screen_x;
    case OBJ_SCREEN_Y:
      return &screen_y;
    case OBJ_MAIN_WINDOW:
      return &main_form_ref;
    default:
      return nullptr;
  }
}

// A null line starts a new message; otherwise the line is measured up to its terminating zero and
// stored.
void WINAPI message_line(void*, LPCWSTR line) {
  if (!line) {
    message_lines.clear();
    return;
  }
  size_t length = 0;
  while (line[length]) ++length;
  message_lines.emplace_back(line, length);
}

std::string utf8(const wstr& text) {
  return winapi_utf16_to_utf8(std::u16string(text.begin(), text.end()));
}

// title must not be null. Each window prints as one line on standard error, the title, a colon and
// then the lines; the window always returns 0.
INT WINAPI message_window(HWND, LPCWSTR title, INT, BYTE failure) {
  if (failure) ++failures;
  size_t length = 0;
  while (title[length]) ++length;
  std::cerr << utf8(wstr(title, length)) << ":";
  // The last line is the window's "OK" button.
  for (size_t i = 0; i + 1 < message_lines.size(); ++i) std::cerr << " " << utf8(message_lines[i]);
  std::cerr << "\n";
  return 0;
}

// Only these three services are supplied; any other number resolves to null.
void* WINAPI resolve(INT service) {
  switch (service) {
    case SVC_HOST_OBJECT:
      return reinterpret_cast<void*>(&host_object_service);
    case SVC_MESSAGE_LINE:
      return reinterpret_cast<void*>(&message_line);
    case SVC_MESSAGE_WINDOW:
      return reinterpret_cast<void*>(&message_window);
    default:
      return nullptr;
  }
}

}  // namespace

// With XDG_DATA_HOME unset and HOME=/home/u this gives /home/u/.local/share/borvin-host; an empty
// variable counts as unset, and without HOME the current folder stands in.
std::string default_home() {
  namespace fs = std::filesystem;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return (fs::path(xdg) / "borvin-host").string();
  }
  const char* user_home = std::getenv("HOME");
  return (fs::path(user_home && *user_home ? user_home : ".") / ".local" / "share" / "borvin-host")
      .string();
}

// The plug-in's messages reach standard error through message_window, which resolve hands out.
void open_home(const fidelist_options& options, bool create) {
  if (create) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(options.home) / "plugins", ec);
  }
  winapi_set_host_folder(std::filesystem::absolute(options.home).string());
  bind_start_services(&resolve);
  bind_other_services(&resolve);
}

void load_home_players() {
  ensure_players_loaded();
}

// Returns the running total since the process began, not a count since the last call.
int failure_messages() {
  return failures;
}

std::string to_utf8(std::string_view cp1251) {
  return utf8(ansi_to_wide(cp1251));
}

std::string describe_player(const fideitem& item) {
  std::string text;
  text += "fide_id: " + std::to_string(item.fide_id) + "\n";
  text += "name: " + to_utf8(item.name) + "\n";
  text += "elo: " + std::to_string(item.elo) + "\n";
  text += "title: " + std::string(item.title < NO_TITLE ? title_text(item.title) : "-") + "\n";
  text += "sex: " + std::string(item.sex < SEX_NOT_GIVEN ? sex_text(item.sex) : "-") + "\n";
  std::string_view code = federation_code(item.federation);
  text += "federation: " + (code.empty() ? std::string("-") : std::string(code)) + " (" +
          std::to_string(item.federation) + ")\n";
  text += "birth_year: " + std::to_string(item.birth_year) + "\n";
  return text;
}
