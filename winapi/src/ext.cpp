// winapi's own interface (winapi_ext.h) that does not belong to one module.
#include "internal.h"
#include "winapi_ext.h"

WINAPI_EXPORT std::string winapi_utf16_to_utf8(const std::u16string& text) {
  return winapi::utf16_to_utf8(text);
}

WINAPI_EXPORT std::u16string winapi_utf8_to_utf16(const std::string& text) {
  return winapi::utf8_to_utf16(text);
}
