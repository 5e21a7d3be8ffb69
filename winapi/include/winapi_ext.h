// winapi's own inspection and control interface. Only the host and the tests
// include it; the plug-in never does (it sees nothing but the Windows API).
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <functional>
#include <string>

// The folder the host runs from (a host file-system path). GetModuleFileNameW
// with a null module then reports "<folder as Windows path>\borvin-host.exe".
WINAPI_EXPORT void winapi_set_host_folder(const std::string& folder);

// Path mapping used by every file function: "Z:\a\b" and "\a\b" name /a/b;
// a path without a drive or leading backslash is relative to the working
// directory. Forward slashes are accepted too.
WINAPI_EXPORT std::string winapi_to_host_path(const std::string& windows_path);
WINAPI_EXPORT std::string winapi_to_windows_path(const std::string& host_path);

// Answers the open and save file dialogs: the handler gets the dialog's
// parameter block and fills lpstrFile as the user would; it returns FALSE
// for a cancelled dialog. Without a handler every dialog is cancelled.
using winapi_file_dialog_handler = std::function<BOOL(bool save, OPENFILENAMEW* ofn)>;
WINAPI_EXPORT void winapi_set_file_dialog_handler(winapi_file_dialog_handler handler);

// For a file-dialog handler: writes windows_path (UTF-16, with its
// terminator) into ofn->lpstrFile and returns TRUE. When it does not fit in
// nMaxFile units it stores the required size in lpstrFile[0], makes the
// dialog fail with FNERR_BUFFERTOOSMALL, and returns FALSE.
WINAPI_EXPORT BOOL winapi_fill_file_name(OPENFILENAMEW* ofn, const std::u16string& windows_path);

// Called by GetMessageW when no message is waiting and none can be generated.
// The handler may post messages (e.g. input read from a terminal) and returns
// true to have GetMessageW look again, false when nothing will ever arrive.
// Without a handler, or when it returns false, GetMessageW does not block: it
// returns FALSE with a WM_QUIT message whose wParam is 0 (see README.md).
using winapi_idle_handler = std::function<bool()>;
WINAPI_EXPORT void winapi_set_idle_handler(winapi_idle_handler handler);

// The dynamic loader's message for the last LoadLibraryW that failed ("" when
// none failed yet), for error reports that name the cause.
WINAPI_EXPORT std::string winapi_last_load_error();

// UTF-16 <-> UTF-8, for printing and reading texts on the host's terminal.
WINAPI_EXPORT std::string winapi_utf16_to_utf8(const std::u16string& text);
WINAPI_EXPORT std::u16string winapi_utf8_to_utf16(const std::string& text);
