// How the host answers the plug-in's open and save file dialogs. On Linux
// there is no screen: a UI script queues its answers in advance ("answer open
// FILE", "answer save FILE", "answer cancel") and each dialog takes the oldest
// one. On Windows the real dialog asks the user and nothing here is used.
#pragma once

#include <string>

enum class dialog_answer_kind { open, save, cancel };

// Makes winapi hand every file dialog to this module. Idempotent; a dialog
// that finds no queued answer is cancelled and reported on stderr. Does
// nothing on Windows.
void answer_file_dialogs();

// Queues an answer given at script line `line`. `host_path` is the chosen
// file (a host path, ignored for cancel); the dialog receives it as a Windows
// path. A save answer with an empty path takes the file the dialog suggests
// (its pre-filled name in its initial folder, with the default extension),
// as pressing Save does. False with `message` set on Windows, where scripts cannot answer.
bool queue_dialog_answer(dialog_answer_kind kind, const std::string& host_path, int line,
                         std::string& message);

// The first fault since the last call: a dialog that took an answer of the
// other kind, or an open dialog answered with a file that does not exist
// when the dialog asks for an existing one. Such a dialog is cancelled.
// False when there was none; `message` then stays as it was.
bool take_dialog_fault(std::string& message);

// Empties the queue. True when it was empty; otherwise false with `line` set
// to the script line of the oldest unused answer and `message` saying what it
// was.
bool clear_dialog_answers(int& line, std::string& message);
