// fidelist import LIST.txt: runs the plug-in's own import, answering its
// open-file dialog with LIST.txt.
#include <winapi_ext.h>

#include <filesystem>
#include <iostream>

#include "playerlist/fidelist.h"
#include "playerlist/ratinglist.h"
#include "tool.h"

void add_import_commands(CLI::App& app, const fidelist_options& options,
                         fidelist_commands& commands) {
  auto list = std::make_shared<std::string>();
  CLI::App* sub = app.add_subcommand(
      "import", "Import a FIDE rating list (players_list*.txt) into plugins/players.dat");
  sub->add_option("LIST", *list, "the rating list text file")->required();
  commands.push_back(
      {sub, [&options, list] {
         open_home(options);
         const std::string windows_path =
             winapi_to_windows_path(std::filesystem::absolute(*list).string());
         bool asked = false;
         winapi_set_file_dialog_handler([&](bool save, OPENFILENAMEW* ofn) -> BOOL {
           if (save) return FALSE;
           asked = true;
           std::u16string chosen = winapi_utf8_to_utf16(windows_path);
           if (chosen.size() + 1 > ofn->nMaxFile) return FALSE;
           for (size_t i = 0; i < chosen.size(); ++i) ofn->lpstrFile[i] = chosen[i];
           ofn->lpstrFile[chosen.size()] = 0;
           return TRUE;
         });
         import_rating_list();
         winapi_set_file_dialog_handler(nullptr);
         // The plug-in has told what failed on standard error.
         if (!asked || failure_messages() > 0) return 1;
         std::cout << "imported " << fideitems.size() << " players into "
                   << (std::filesystem::path(options.home) / "plugins" / "players.dat").string()
                   << "\n";
         return 0;
       }});
}
