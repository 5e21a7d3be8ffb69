// Handle values and the thread's last error.
#include "internal.h"

namespace winapi {

uintptr_t new_handle_value() {
  // Start well above small integers so a handle is never mistaken for a
  // command id or a count; step by 4 like Windows' handles.
  static uintptr_t next = 0x10000;
  next += 4;
  return next;
}

}  // namespace winapi

namespace {
thread_local DWORD last_error = 0;
}

extern "C" {

WINAPI_EXPORT DWORD WINAPI GetLastError() {
  return last_error;
}

WINAPI_EXPORT void WINAPI SetLastError(DWORD code) {
  last_error = code;
}

}  // extern "C"
