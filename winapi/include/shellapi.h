// Shell (shell32) of the Windows API stand-in: ShellExecuteA. Nothing is
// started here: the request goes to the handler that the program installed
// (winapi_set_shell_handler in winapi_ext.h).
#pragma once

#include <windows.h>

// ShellExecuteA's results of 32 and below are errors.
#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

extern "C++" {
extern "C" {

// Performs `operation` ("open" when null) on `file`. Returns a value greater
// than 32 on success, an error code of 32 or less otherwise.
WINAPI_EXPORT HINSTANCE WINAPI ShellExecuteA(HWND wnd, LPCSTR operation, LPCSTR file,
                                             LPCSTR parameters, LPCSTR directory, INT show_cmd);

}  // extern "C"
}  // extern "C++"
