// The open and save file dialogs and the message box. There is no screen:
// the handlers set with winapi_set_file_dialog_handler and
// winapi_set_message_box_handler answer each as the user would.
#include "internal.h"
#include "winapi_ext.h"

#include <algorithm>
#include <iterator>

using namespace winapi;

namespace {

winapi_file_dialog_handler dialog_handler;
winapi_message_box_handler message_box_handler;
DWORD extended_error = 0;
bool buffer_too_small = false;  // set by winapi_fill_file_name during a dialog

// Fills the fields a dialog sets from the chosen name: the offsets of the
// file name and of its extension, and the file title.
void describe_file_name(OPENFILENAMEW* ofn, size_t length) {
  const WCHAR* file = ofn->lpstrFile;
  size_t name_at = 0;
  for (size_t i = 0; i < length; ++i)
    if (file[i] == '\\' || file[i] == '/' || file[i] == ':') name_at = i + 1;
  size_t ext_at = length;  // no extension: the offset of the terminator
  for (size_t i = length; i > name_at; --i) {
    if (file[i - 1] == '.') {
      ext_at = i;
      break;
    }
  }
  ofn->nFileOffset = static_cast<WORD>(name_at);
  ofn->nFileExtension = static_cast<WORD>(ext_at);
  if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0) {
    size_t n = std::min<size_t>(length - name_at, ofn->nMaxFileTitle - 1);
    std::copy(file + name_at, file + name_at + n, ofn->lpstrFileTitle);
    ofn->lpstrFileTitle[n] = 0;
  }
}

BOOL run_dialog(bool save, OPENFILENAMEW* ofn) {
  extended_error = 0;
  if (ofn == nullptr || ofn->lStructSize != sizeof(OPENFILENAMEW)) {
    extended_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
    extended_error = FNERR_INVALIDFILENAME;
    return FALSE;
  }
  if (!dialog_handler) return FALSE;  // cancelled
  buffer_too_small = false;
  BOOL chosen;
  try {
    chosen = dialog_handler(save, ofn);
  } catch (...) {
    extended_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  if (buffer_too_small) {
    buffer_too_small = false;
    extended_error = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  if (!chosen) return FALSE;
  // The answer must be a terminated, non-empty name inside the buffer.
  size_t length = 0;
  while (length < ofn->nMaxFile && ofn->lpstrFile[length] != 0) ++length;
  if (length == ofn->nMaxFile) {
    extended_error = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  if (length == 0) {
    extended_error = FNERR_INVALIDFILENAME;
    return FALSE;
  }
  describe_file_name(ofn, length);
  return TRUE;
}

}  // namespace

extern "C" {

WINAPI_EXPORT BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW ofn) {
  return run_dialog(false, ofn);
}

WINAPI_EXPORT BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW ofn) {
  return run_dialog(true, ofn);
}

WINAPI_EXPORT DWORD WINAPI CommDlgExtendedError() {
  return extended_error;
}

WINAPI_EXPORT int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  std::u16string body = text != nullptr ? std::u16string(text, unit_length(text)) : u"";
  // Windows' default caption.
  std::u16string title =
      caption != nullptr ? std::u16string(caption, unit_length(caption)) : u"Error";
  if (message_box_handler) {
    try {
      return message_box_handler(owner, body, title, type);
    } catch (...) {
      return IDCANCEL;
    }
  }
  static const int answers[][3] = {
      {IDOK}, {IDOK, IDCANCEL}, {IDOK}, {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO}};
  const UINT buttons = type & 0xF;
  if (buttons >= std::size(answers)) return IDOK;
  const UINT chosen = (type >> 8) & 0xF;
  const int answer = chosen < 3 ? answers[buttons][chosen] : 0;
  return answer != 0 ? answer : answers[buttons][0];
}

}  // extern "C"

WINAPI_EXPORT void winapi_set_message_box_handler(winapi_message_box_handler handler) {
  message_box_handler = std::move(handler);
}

WINAPI_EXPORT void winapi_set_file_dialog_handler(winapi_file_dialog_handler handler) {
  dialog_handler = std::move(handler);
}

WINAPI_EXPORT BOOL winapi_fill_file_name(OPENFILENAMEW* ofn, const std::u16string& windows_path) {
  if (ofn == nullptr || ofn->lpstrFile == nullptr) return FALSE;
  if (windows_path.size() + 1 > ofn->nMaxFile) {
    // As the real dialog does: the first unit holds the size needed.
    if (ofn->nMaxFile > 0) ofn->lpstrFile[0] = static_cast<WCHAR>(windows_path.size() + 1);
    buffer_too_small = true;
    return FALSE;
  }
  std::copy(windows_path.begin(), windows_path.end(), ofn->lpstrFile);
  ofn->lpstrFile[windows_path.size()] = 0;
  return TRUE;
}
