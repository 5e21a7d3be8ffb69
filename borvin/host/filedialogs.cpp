// The queue of scripted file-dialog answers and the handler that winapi calls
// for GetOpenFileNameW and GetSaveFileNameW.
#include "host/filedialogs.h"

#include <deque>
#include <filesystem>
#include <iostream>

#include "host/services.h"

#ifndef _WIN32
#include "winapi_ext.h"
#endif

namespace {

struct queued_answer {
  dialog_answer_kind kind;
  std::string path;
  // The script line that queued the answer, used in messages.
  int line;
};

std::deque<queued_answer> answers;
// Only the first fault is kept; later ones are dropped until take_dialog_fault takes it.
std::string fault;  // the first fault not yet taken; empty when none

const char* kind_name(dialog_answer_kind kind) {
  switch (kind) {
    case dialog_answer_kind::open:
      return "open";
    case dialog_answer_kind::save:
      return "save";
    case dialog_answer_kind::cancel:
      break;
  }
  // The cancel case falls through to here, so any other value is also named "cancel".
  return "cancel";
}

std::string describe(const queued_answer& a) {
  std::string text = std::string("answer ") + kind_name(a.kind);
  // The path is left out when it is empty, as for a cancel answer or a save answer on the
  // suggested name.
  if (!a.path.empty()) text += " " + a.path;
  return text;
}

#ifndef _WIN32

void note_fault(const std::string& text) {
  if (fault.empty()) fault = text;
}

// The file a save dialog suggests, as the user gets it by pressing Save: the
// pre-filled name in the initial folder, with the default extension when the
// name has none. Empty when nothing is suggested.
std::u16string suggested_file(const OPENFILENAMEW* ofn) {
  std::u16string name;
  // Reads the pre-filled name up to its first NUL, or up to nMaxFile characters.
  for (DWORD i = 0; ofn->lpstrFile && i < ofn->nMaxFile && ofn->lpstrFile[i]; ++i)
    name.push_back(ofn->lpstrFile[i]);
  if (name.empty()) return name;
  // A name that starts with a backslash or has a drive colon is kept as it is. "a.txt" with
  // initial folder "D:\w" becomes "D:\w\a.txt".
  bool absolute = name[0] == u'\\' || (name.size() > 1 && name[1] == u':');
  if (!absolute && ofn->lpstrInitialDir && ofn->lpstrInitialDir[0]) {
    std::u16string folder;
    for (const WCHAR* c = ofn->lpstrInitialDir; *c; ++c) folder.push_back(*c);
    if (folder.back() != u'\\') folder.push_back(u'\\');
    name = folder + name;
  }
  size_t last = name.find_last_of(u'\\');
  // Only the last path part is searched for a dot. "D:\w.d\a" has no extension, so with default
  // extension "txt" it becomes "D:\w.d\a.txt".
  bool has_extension = name.find(u'.', last == std::u16string::npos ? 0 : last) != name.npos;
  if (!has_extension && ofn->lpstrDefExt && ofn->lpstrDefExt[0]) {
    name.push_back(u'.');
    for (const WCHAR* c = ofn->lpstrDefExt; *c; ++c) name.push_back(*c);
  }
  return name;
}

// winapi's file-dialog handler: takes the oldest answer; FALSE cancels.
BOOL answer_dialog(bool save, OPENFILENAMEW* ofn) {
  const char* shown = save ? "save" : "open";
  // An empty queue cancels the dialog and reports it on stderr, but records no fault.
  if (answers.empty()) {
    std::string title = ofn->lpstrTitle ? " \"" + utf16_to_utf8(ofn->lpstrTitle) + "\"" : "";
    std::cerr << "borvin-host: the plug-in's " << shown << " file dialog" << title
              << " was cancelled: no answer was given for it\n";
    return FALSE;
  }
  // The answer is used up even when it then fails for being of the wrong kind or naming a missing
  // file, so later dialogs take later answers.
  queued_answer a = std::move(answers.front());
  answers.pop_front();
  if (a.kind == dialog_answer_kind::cancel) return FALSE;
  if ((a.kind == dialog_answer_kind::save) != save) {
    note_fault(std::string("the plug-in showed ") + (save ? "a save" : "an open") +
               " file dialog, but the answer of line " + std::to_string(a.line) + " is for " +
               (save ? "an open" : "a save") + " dialog");
    return FALSE;
  }
  if (save && a.path.empty()) {  // Save pressed on the suggested name
    std::u16string name = suggested_file(ofn);
    if (!name.empty()) return winapi_fill_file_name(ofn, name);
    note_fault("the save dialog suggested no file name, so the answer of line " +
               std::to_string(a.line) + " cannot take it");
    return FALSE;
  }
  std::error_code ec;
  // Existence is checked only for open dialogs that set OFN_FILEMUSTEXIST, and it is checked on
  // the host path. With an error code passed in, exists returns false on failure, which counts as
  // a missing file.
  if (!save && (ofn->Flags & OFN_FILEMUSTEXIST) && !std::filesystem::exists(a.path, ec)) {
    note_fault("the open file dialog needs an existing file, but " + a.path + " (line " +
               std::to_string(a.line) + ") does not exist");
    return FALSE;
  }
  // The dialog receives the answer as a Windows path, converted to UTF-16.
  std::u16string windows_path = winapi_utf8_to_utf16(winapi_to_windows_path(a.path));
  return winapi_fill_file_name(ofn, windows_path);
}

#endif

}  // namespace

void answer_file_dialogs() {
#ifndef _WIN32
  winapi_set_file_dialog_handler(answer_dialog);
#endif
}

bool queue_dialog_answer(dialog_answer_kind kind, const std::string& host_path, int line,
                         std::string& message) {
#ifdef _WIN32
  (void)kind, (void)host_path, (void)line;
  message = "answer: on Windows the real file dialog asks the user; scripts cannot answer it";
  return false;
#else
  // The handler is installed each time an answer is queued, so queuing alone is enough to make
  // dialogs take answers.
  answer_file_dialogs();
  answers.push_back({kind, host_path, line});
  (void)message;
  return true;
#endif
}

bool take_dialog_fault(std::string& message) {
  if (fault.empty()) return false;
  message = std::move(fault);
  // The moved-from string is cleared so the next fault can be recorded.
  fault.clear();
  return true;
}

bool clear_dialog_answers(int& line, std::string& message) {
  bool empty = answers.empty();
  if (!empty) {
    line = answers.front().line;
    // Reports only the oldest leftover answer and how many follow it. With three left over, the
    // message ends in "(2 more after it)".
    message = describe(answers.front()) + " was never used: no file dialog asked for it";
    if (answers.size() > 1)
      message += " (" + std::to_string(answers.size() - 1) + " more after it)";
  }
  answers.clear();
  // A fault not yet taken is dropped along with the answers.
  fault.clear();
  return empty;
}
