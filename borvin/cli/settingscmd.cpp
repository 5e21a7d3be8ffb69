// The settings and import commands, driven through winapi's idle handler
// inside the settings window's message loop.
#include "cli/settingscmd.h"

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/ziplist.h"
#include "host/buttons.h"
#include "host/filedialogs.h"
#include "host/mainwin.h"
#include "host/modal.h"
#include "host/services.h"
#include "winapi_ext.h"

namespace fs = std::filesystem;

// setting_names[i] is read from the box labelled BOX_LABELS[i], so the two lists must keep the
// same order and length.
const std::vector<std::string> setting_names = {
    "save_country",    "overwrite_country", "save_sex",      "overwrite_sex", "save_title",
    "overwrite_title", "save_elo",          "overwrite_elo", "rename_to_fide"};

namespace {

// The box of each setting, by its label in the window (see read_window).
const char* const BOX_LABELS[] = {
    "Страна: left", "Страна: right", "Пол: left",
    "Пол: right",   "Титул: left",   "Титул: right",
    "ELO: left",    "ELO: right",    "Поменять имя, если в FIDE оно другое"};

const WCHAR SETTINGS_ITEM[] = U16("Настройки...");

// Always 1, so a command can return fail(...) as its exit status.
int fail(const std::string& message) {
  std::cerr << "borvin-host: " << message << '\n';
  return 1;
}

// One step of work in the settings window, run each time its loop waits:
// `step` gets the window and the number of the step; it gives the window its
// input and returns true, or returns false when it has nothing more to give
// (the window then ends as cancelled).
std::function<bool(HWND, int)> step;
// step, steps_done and step_error are file-level because the idle handler takes no arguments.
// steps_done counts calls since in_settings_window began, and step_error holds the failure text a
// step sets.
int steps_done = 0;
std::string step_error;

bool run_step() {
  // The plug-in's top window is looked up again on every idle call. steps_done++ numbers the calls
  // 0, 1, 2, and so on.
  HWND wnd = top_plugin_window();
  if (!wnd || !step) return false;
  return step(wnd, steps_done++);
}

// Opens the settings window from the submenu and runs `work` in it.
bool in_settings_window(std::function<bool(HWND, int)> work, std::string& message) {
  HMENU submenu = player_submenu();
  int position = submenu ? find_menu_item(submenu, SETTINGS_ITEM) : -1;
  if (position < 0) {
    message = "the plug-in's submenu has no item \"Настройки...\"";
    return false;
  }
  // The step is set before the handler is installed and the handler removed as soon as
  // choose_menu_item returns, so no step outlives its window.
  step = std::move(work);
  steps_done = 0;
  step_error.clear();
  winapi_set_idle_handler(run_step);
  bool chosen = choose_menu_item(submenu, position, message);
  winapi_set_idle_handler(nullptr);
  step = nullptr;
  // A step's error replaces the menu result. Zero steps means the loop never saw a plug-in window.
  if (chosen && !step_error.empty()) {
    message = step_error;
    return false;
  }
  if (chosen && steps_done == 0) {
    message = "the plug-in opened no settings window";
    return false;
  }
  return chosen;
}

// The window's boxes by setting name; false with step_error set when one is
// missing.
bool boxes_by_name(HWND wnd, std::map<std::string, window_box>& boxes) {
  window_view view = read_window(wnd);
  for (size_t i = 0; i < setting_names.size(); ++i) {
    // A negative index means the label is absent, and the first missing box stops the read.
    int k = find_window_box(view, BOX_LABELS[i]);
    if (k < 0) {
      step_error = "the settings window has no check box \"" + std::string(BOX_LABELS[i]) + "\" (" +
                   setting_names[i] + ")";
      return false;
    }
    boxes[setting_names[i]] = view.boxes[static_cast<size_t>(k)];
  }
  return true;
}

// Presses the window's button `caption`; false with step_error set when it
// has none.
bool press(HWND wnd, const WCHAR* caption) {
  HWND button = find_button(wnd, caption);
  if (!button) {
    step_error = "the settings window has no button \"" + utf16_to_utf8(caption) + "\"";
    return false;
  }
  click_button(button);
  return true;
}

bool parse_changes(const std::vector<std::string>& args, std::map<std::string, bool>& changes,
                   std::string& message) {
  for (const std::string& arg : args) {
    size_t eq = arg.find('=');
    // Without '=' the value is empty and fails the 0/1 check, so "save_elo" alone is an error. A
    // later duplicate overwrites an earlier one: "save_elo=1 save_elo=0" leaves false.
    std::string name = arg.substr(0, eq), value = eq == std::string::npos ? "" : arg.substr(eq + 1);
    bool known = false;
    for (const std::string& n : setting_names) known = known || n == name;
    if (!known) {
      message = "unknown setting \"" + name + "\"; the settings are:";
      for (const std::string& n : setting_names) message += " " + n;
      return false;
    }
    if (value != "0" && value != "1") {
      message = "setting " + name + " needs the value 0 or 1, as in " + name + "=1";
      return false;
    }
    changes[name] = value == "1";
  }
  return true;
}

// Compared before and after the import. The defaulted == compares existence, size and time
// together.
struct file_state {
  bool exists = false;
  uintmax_t size = 0;
  fs::file_time_type time;
  bool operator==(const file_state&) const = default;
};

file_state state_of(const fs::path& path) {
  // The error_code overloads keep a missing or unreadable file from throwing; a missing file keeps
  // size 0 and the default time.
  std::error_code ec;
  file_state s;
  s.exists = fs::is_regular_file(path, ec);
  if (s.exists) {
    s.size = fs::file_size(path, ec);
    s.time = fs::last_write_time(path, ec);
  }
  return s;
}

}  // namespace

int run_settings_command(const session_options& options, const std::vector<std::string>& args) {
  std::string message;
  std::map<std::string, bool> changes;
  if (!parse_changes(args, changes, message)) return fail(message);
  if (!start_session(options, message)) return fail(message);
  std::map<std::string, window_box> shown;
  bool done = in_settings_window(
      [&](HWND wnd, int n) {
        // Any call after the first returns false without setting step_error.
        if (n > 0) return false;  // still open after its answer
        if (!boxes_by_name(wnd, shown)) return false;
        // With no changes the window is only read and closed with Escape. shown keeps the boxes,
        // which are printed after the session ends.
        if (changes.empty()) {
          PostMessageW(wnd, WM_KEYDOWN, VK_ESCAPE, 1);
          return true;
        }
        for (const auto& [name, value] : changes)
          if (shown[name].ticked != value) click_button(shown[name].wnd);
        return press(wnd, U16("Сохранить"));
      },
      message);
  // The session ends before the result is examined, whether the window work succeeded or not.
  end_session();
  if (!done) return fail(message);
  if (changes.empty())
    for (const std::string& name : setting_names)
      std::cout << name << '=' << (shown[name].ticked ? 1 : 0) << '\n';
  return 0;
}

int run_import_command(const session_options& options, const std::string& list, bool force) {
  std::string message;
  std::error_code ec;
  if (!fs::is_regular_file(list, ec)) return fail(list + ": no such file");
  if (!start_session(options, message)) return fail(message);
  // An empty home option falls back to default_home_folder, and players.dat is looked for in its
  // plugins folder.
  fs::path home = options.home.empty() ? default_home_folder() : options.home;
  fs::path players = home / "plugins" / "players.dat";
  // A zipped list is unpacked into the host folder for the plug-in's dialog.
  text_list unpacked;
  if (!prepare_text_list(list, home.string(), force, unpacked, message)) {
    end_session();
    return fail(message);
  }
  const std::string& chosen = unpacked.path;
  // The state is taken before the window opens, so a write by the import shows as a change.
  file_state before = state_of(players);
  bool done = in_settings_window(
      [&](HWND wnd, int n) {
        if (n == 0) {
          std::string why;
          // The open-file answer is queued before the button is pressed, so it is waiting when the
          // plug-in asks. Step 1 closes the window, and later steps end it.
          if (!queue_dialog_answer(dialog_answer_kind::open, chosen, 0, why)) {
            step_error = why;
            return false;
          }
          return press(wnd, U16("Новый список FIDE"));
        }
        if (n == 1) return press(wnd, U16("Закрыть"));
        return false;
      },
      message);
  int unused_line;
  std::string unused;
  // Its result is read as whether the plug-in asked for a file. The line and text it hands back
  // are not used.
  bool asked = clear_dialog_answers(unused_line, unused);
  std::string fault;
  bool faulty = take_dialog_fault(fault);
  end_session();
  // The failures are checked in order: window, dialog fault, no file asked, file unchanged. The
  // first one found gives the message.
  if (!done) return fail(message);
  if (faulty) return fail(fault);
  if (!asked) return fail("the plug-in's import asked for no file");
  file_state after = state_of(players);
  // A file that is missing afterwards, or unchanged in size and time, counts as not written.
  if (!after.exists || after == before) return fail("the import did not write " + players.string());
  std::cout << "players.dat: " << after.size << " bytes\n";
  return 0;
}

void add_settings_commands(CLI::App& app, const session_options& options, host_commands& commands) {
  // The parsed values live in shared objects held by the command lambdas, because CLI11 fills them
  // after this function returns. options is captured by reference and must outlive the commands.
  auto changes = std::make_shared<std::vector<std::string>>();
  CLI::App* settings = app.add_subcommand(
      "settings",
      "print the plug-in's settings as its window shows them, or change them there (NAME=0|1 "
      "... clicks the boxes that differ and presses \"Сохранить\")");
  std::string names;
  // Builds "save_country, overwrite_country, ..." for the help text.
  for (const std::string& n : setting_names) names += (names.empty() ? "" : ", ") + n;
  settings->add_option("CHANGES", *changes, "NAME=0|1, NAME one of: " + names);
  commands.push_back(
      {settings, [&options, changes] { return run_settings_command(options, *changes); }});

  struct import_request {
    std::string list;
    bool force = false;
  };
  auto request = std::make_shared<import_request>();
  CLI::App* import = app.add_subcommand(
      "import",
      "import a FIDE rating list with the settings window's \"Новый список FIDE\" (a zip "
      "archive holding the list's text file is unpacked first)");
  import->add_option("LIST", request->list, "players_list*.txt, or a zip archive holding it")
      ->required();
  import->add_flag("--force", request->force,
                   "import even when the first line is not the rating list's column header");
  commands.push_back({import, [&options, request] {
                        return run_import_command(options, request->list, request->force);
                      }});
}
