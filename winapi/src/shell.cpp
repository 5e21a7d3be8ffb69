// ShellExecuteA: the request goes to the handler the program installed.
#include <shellapi.h>

#include "internal.h"
#include "winapi_ext.h"

using namespace winapi;

namespace {
winapi_shell_handler shell_handler;
INT last_show_command = -1;

// ANSI (Windows-1251) text in UTF-8; ASCII, as an address mostly is, is the
// same bytes in both.
std::string ansi_to_utf8(const char* text) {
  std::string bytes(text);
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return utf16_to_utf8(cp1251_to_utf16(bytes));
  return bytes;
}
}  // namespace

extern "C" {

WINAPI_EXPORT HINSTANCE WINAPI ShellExecuteA(HWND wnd, LPCSTR operation, LPCSTR file,
                                             LPCSTR /*parameters*/, LPCSTR /*directory*/,
                                             INT show_cmd) {
  last_show_command = show_cmd;
  INT_PTR result = SE_ERR_NOASSOC;
  if (file == nullptr) {
    result = SE_ERR_FNF;
  } else if (shell_handler) {
    std::string op = operation != nullptr ? ansi_to_utf8(operation) : "open";
    try {
      result = shell_handler(wnd, op, ansi_to_utf8(file));
    } catch (...) {
      result = SE_ERR_ACCESSDENIED;  // nothing thrown reaches the caller
    }
  }
  return reinterpret_cast<HINSTANCE>(result);
}

}  // extern "C"

WINAPI_EXPORT void winapi_set_shell_handler(winapi_shell_handler handler) {
  shell_handler = std::move(handler);
}

WINAPI_EXPORT INT winapi_last_shell_show_command() {
  return last_show_command;
}
