// User messages through the host's message window, and text helpers.
#include "shell/usermsg.h"

#include <limits>

#include "host/hostapi.h"

void show_message(const wstr& title, const wstr& text, BYTE failure) {
  void* lines = host_object(OBJ_MESSAGE_LINES);
  int32_t* screen_x = host_int_object(OBJ_SCREEN_X);
  int32_t* screen_y = host_int_object(OBJ_SCREEN_Y);
  // The message lines begin with a null line, then the text, then the caption of the OK button.
  host.message_line(lines, nullptr);
  HWND main_window = host_main_window();
  host.message_line(lines, text.c_str());
  host.message_line(lines, U16("OK"));
  // The host opens its message window at the cursor.
  POINT cursor = {0, 0};
  GetCursorPos(&cursor);
  *screen_x = cursor.x;
  *screen_y = cursor.y;
  host.message_window(main_window, title.c_str(), -1, failure);
}

wstr host_folder() {
  // The process's main module is the host program, not this library.
  WCHAR path[MAX_PATH + 1] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // The clamp keeps the string built below within the buffer whatever count the call returns.
  if (length > MAX_PATH) length = MAX_PATH;
  wstr text(path, length);
  // A truncated path may carry its terminator inside the count.
  if (size_t end = text.find(WCHAR(0)); end != wstr::npos) text.resize(end);
  // Everything up to and including the last backslash: a module at C:\Host\host.exe gives
  // C:\Host\.
  size_t slash = text.rfind(WCHAR('\\'));
  if (slash == wstr::npos) return {};
  return text.substr(0, slash + 1);
}

std::string int_to_text(int32_t value) {
  if (value == 0) return "0";
  // Negative values are outside the contract; they get a sign rather than
  // meaningless digits.
  int64_t rest = value;
  bool negative = rest < 0;
  if (negative) rest = -rest;
  std::string digits;
  while (rest > 0) {
    // Digits come lowest first, each inserted at the front: 407 gives "7", "07", then "407".
    digits.insert(digits.begin(), static_cast<char>('0' + rest % 10));
    rest /= 10;
  }
  if (negative) digits.insert(digits.begin(), '-');
  return digits;
}

std::string lower_cp1251(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    auto b = static_cast<unsigned char>(c);
    // In both ranges the lower-case letter is the upper-case one plus 0x20.
    if ((b >= 0x41 && b <= 0x5A) || (b >= 0xC0 && b <= 0xDF)) {
      c = static_cast<char>(b + 0x20);  // A-Z, А-Я
    } else if (b == 0xA8) {
      c = static_cast<char>(0xB8);  // Ё
    }
  }
  return lower;
}

bool parse_digits(std::string_view text, int32_t& value) {
  int64_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
    // Checked after every digit, so the 64-bit number never exceeds 2147483647 before the next
    // multiplication and cannot overflow.
    if (number > std::numeric_limits<int32_t>::max()) return false;
  }
  value = static_cast<int32_t>(number);
  return true;
}

std::string copy_host_text(const char* host_string) {
  return std::string(host_string_view(host_string));
}

wstr ansi_to_wide(std::string_view text) {
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  // A first call without a buffer only measures the UTF-16 units; a result of 0 or less, a failed
  // conversion, gives the empty text.
  int units = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  if (units <= 0) return {};
  wstr wide(static_cast<size_t>(units), WCHAR(0));
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), units);
  return wide;
}

std::string wide_to_ansi(wstr_view text) {
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  // Measured first the same way, then converted into exactly that many bytes.
  int bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string ansi(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), size, ansi.data(), bytes, nullptr, nullptr);
  return ansi;
}
