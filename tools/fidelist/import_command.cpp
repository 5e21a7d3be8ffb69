// fidelist import LIST.txt: runs the plug-in's own import, answering its
// open-file dialog with LIST.txt.
#include <winapi_ext.h>

#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/ziplist.h"
#include "playerlist/fidelist.h"
#include "playerlist/ratinglist.h"
#include "tool.h"

namespace {

struct import_request {
  std::string list;
  bool force = false;  // import a file whose first line is not the header
};

int import_list(const fidelist_options& options, const std::string& list) {
  open_home(options, true);
  const std::u16string chosen =
      winapi_utf8_to_utf16(winapi_to_windows_path(std::filesystem::absolute(list).string()));
  bool asked = false;
  winapi_set_file_dialog_handler([&](bool save, OPENFILENAMEW* ofn) -> BOOL {
    if (save) return FALSE;
    asked = true;
    return winapi_fill_file_name(ofn, chosen);
  });
  import_rating_list();
  winapi_set_file_dialog_handler(nullptr);
  if (!asked) {
    std::cerr << "fidelist: the import did not ask for a file\n";
    return 1;
  }
  // The plug-in has said what failed on standard error.
  if (failure_messages() > 0) return 1;
  std::cout << "imported " << fideitems.size() << " players into "
            << (std::filesystem::path(options.home) / "plugins" / "players.dat").string() << "\n";
  return 0;
}

// A zip archive's one text member is imported exactly as the text file; the
// list must start with the rating list's header unless forced.
int import_text_list(const fidelist_options& options, const std::string& path, bool force) {
  text_list list;
  std::string message;
  if (!prepare_text_list(path, options.home, force, list, message)) {
    std::cerr << "fidelist: " << message << '\n';
    return 1;
  }
  return import_list(options, list.path);
}

}  // namespace

void add_import_commands(CLI::App& app, const fidelist_options& options,
                         fidelist_commands& commands) {
  auto request = std::make_shared<import_request>();
  CLI::App* sub = app.add_subcommand(
      "import", "Import a FIDE rating list (players_list*.txt) into plugins/players.dat");
  sub->add_option("LIST", request->list, "the rating list text file, or a zip archive holding it")
      ->required();
  sub->add_flag("--force", request->force,
                "import even when the first line is not the rating list's column header");
  commands.push_back({sub, [&options, request] {
                        return import_text_list(options, request->list, request->force);
                      }});
}
