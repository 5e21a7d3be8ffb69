// Host start-up and shut-down, the open PGN file and the submenu listing.
#include "host/session.h"

#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "host/buttons.h"
#include "host/fetch.h"
#include "host/filedialogs.h"
#include "host/mainwin.h"
#include "host/services.h"
#include "pgn/gamefile.h"
#ifndef _WIN32
#include "pgn/pgninput.h"
#endif

#ifdef _WIN32
#include "host/windraw.h"
#else
#include "winapi_ext.h"
#endif

namespace fs = std::filesystem;

namespace {

typedef void(WINAPI* TStartProc)(THostResolver resolver);
typedef void(WINAPI* TStopProc)();

HMODULE plugin_module = nullptr;
TStopProc plugin_stop = nullptr;
#ifdef _WIN32
gamefile games_file;
#else
pgn_input games_input;  // plain, compressed, archived or piped
#endif
gamefile_options games_options;

// A path as the Windows API takes it: UTF-8 on Linux, the ANSI code page on
// Windows (where the command line arrives in it).
wstr path_to_utf16(const std::string& path) {
#ifdef _WIN32
  if (path.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  wstr out(static_cast<size_t>(n > 0 ? n : 0), WCHAR(0));
  if (n > 0)
    MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), out.data(), n);
  return out;
#else
  return utf8_to_utf16(path);
#endif
}

std::string executable_folder() {
#ifdef _WIN32
  WCHAR buffer[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  return fs::path(std::wstring(buffer, n)).parent_path().string();
#else
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
#endif
}

std::string load_failure_reason() {
#ifdef _WIN32
  return "error " + std::to_string(GetLastError());
#else
  return winapi_last_load_error();
#endif
}

bool prepare_home(const session_options& options, std::string& message) {
#ifdef _WIN32
  if (!options.home.empty()) {
    message = "--home is not available on Windows: the host folder is the program's own folder";
    return false;
  }
  // The plug-in keeps its player database in plugins\ below the host folder.
  std::error_code ignored;
  fs::create_directories(fs::path(executable_folder()) / "plugins", ignored);
  return true;
#else
  std::string home = options.home.empty() ? default_home_folder() : options.home;
  std::error_code ec;
  fs::create_directories(fs::path(home) / "plugins", ec);
  if (ec) {
    message = home + ": cannot create the host folder: " + ec.message();
    return false;
  }
  winapi_set_host_folder(home);
  return true;
#endif
}

bool load_plugin(const std::string& path, std::string& message) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    message = path + ": no such plug-in file";
    return false;
  }
  wstr wide = path_to_utf16(fs::absolute(path, ec).string());
  HMODULE module = LoadLibraryW(wide.c_str());
  if (!module) {
    message = path + ": cannot load the plug-in: " + load_failure_reason();
    return false;
  }
  // Through void*: an exported address is cast to its real procedure type.
  auto start = reinterpret_cast<TStartProc>(
      reinterpret_cast<void*>(GetProcAddress(module, "StartBorvinProc")));
  auto stop = reinterpret_cast<TStopProc>(
      reinterpret_cast<void*>(GetProcAddress(module, "StopBorvinProc")));
  if (!start || !stop) {
    message = path + ": not a Borvin plug-in: it does not export " +
              (start ? "StopBorvinProc" : "StartBorvinProc");
    FreeLibrary(module);
    return false;
  }
#ifdef _WIN32
  record_module_drawing(module);  // scripts read the plug-in windows' rows
#endif
  plugin_module = module;
  plugin_stop = stop;
  start(&host_resolver);
  return true;
}

}  // namespace

std::string default_home_folder() {
#ifdef _WIN32
  return executable_folder();
#else
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return (fs::path(xdg) / "borvin-host").string();
  const char* home = std::getenv("HOME");
  return (fs::path(home && *home ? home : ".") / ".local" / "share" / "borvin-host").string();
#endif
}

std::string default_plugin_path() {
#ifdef _WIN32
  return (fs::path(executable_folder()) / "player_info.dll").string();
#else
  const fs::path folder = executable_folder();
  std::error_code ec;
  if (fs::exists(folder / "player_info.so", ec)) return (folder / "player_info.so").string();
  return (folder / PI_PLUGIN_DIR_FROM_BIN / "player_info.so").lexically_normal().string();
#endif
}

bool start_session(const session_options& options, std::string& message) {
  set_message_output(options.messages);
  if (!prepare_home(options, message)) return false;
  if (!create_main_window(message)) return false;
  answer_file_dialogs();  // unanswered dialogs are cancelled and reported
#ifndef _WIN32
  winapi_take_write_failure();  // a reason belongs to this session's failures only
#endif
  std::string plugin = options.plugin.empty() ? default_plugin_path() : options.plugin;
  if (!load_plugin(plugin, message)) {
    destroy_main_window();
    return false;
  }
  return true;
}

void end_session() {
  // The plug-in puts the main window's procedure back before it goes, so
  // the window is destroyed while the library is still loaded either way.
  end_downloads();  // before the plug-in's receivers go
  if (plugin_stop) plugin_stop();
  destroy_main_window();
  forget_buttons();
  if (plugin_module) FreeLibrary(plugin_module);
  plugin_module = nullptr;
  plugin_stop = nullptr;
  set_message_output(nullptr);
}

void set_games_options(const gamefile_options& options) {
  games_options = options;
}

bool open_games(const std::string& path, std::string& message, const std::string& output) {
#ifdef _WIN32
  (void)output;
  return read_games_file(path, games_options, host_games, games_file, message);
#else
  // A pipe is kept beside the output file, else in $TMPDIR.
  std::string folder;
  if (!output.empty() && output != "-") {
    folder = fs::path(output).parent_path().string();
    if (folder.empty()) folder = ".";
  }
  return open_pgn_input(path, folder, games_options, host_games, games_input, message);
#endif
}

const std::string& open_games_path() {
#ifdef _WIN32
  return games_file.path;
#else
  // A packed file's offsets count in its unpacked text, not in the file.
  static const std::string none;
  return games_input.kind == packing::plain ? games_input.path : none;
#endif
}

bool save_games(const std::string& path, std::string& message, const save_options& options) {
#ifdef _WIN32
  if (games_file.path.empty()) {
    message = "no PGN file is open";
    return false;
  }
  return write_games_file(host_games, games_file, path.empty() ? games_file.path : path, message,
                          options);
#else
  return save_pgn_output(host_games, games_input, path, message, options);
#endif
}

bool print_player_submenu(std::ostream& out, std::string& message) {
  HMENU submenu = player_submenu();
  if (!submenu) {
    message = "the plug-in added no submenu to the host's menu";
    return false;
  }
  std::vector<menu_item> items = menu_items(submenu);
  for (size_t pos = 0; pos < items.size(); ++pos)
    out << pos << '\t'
        << (items[pos].separator ? std::string("----") : utf16_to_utf8(items[pos].caption)) << '\n';
  return true;
}
