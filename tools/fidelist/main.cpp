// fidelist [--home DIR] COMMAND ...: the plug-in's player list from the
// command line (import a rating list, look players up, count them).
#include <iostream>

#include "pi_version.h"
#include "tool.h"

int main(int argc, char** argv) {
  CLI::App app{"The player list of player_info: import, lookup, statistics and name search."};
  app.require_subcommand(1);
  app.set_version_flag("--version", "fidelist " PI_VERSION);
  fidelist_options options;
  options.home = default_home();
  app.add_option("--home", options.home, "host folder (default: " + options.home + ")");

  fidelist_commands commands;
  add_import_commands(app, options, commands);
  add_info_commands(app, options, commands);
  add_search_commands(app, options, commands);
  add_history_commands(app, options, commands);

  CLI11_PARSE(app, argc, argv);
  for (const fidelist_command& command : commands) {
    if (command.sub->parsed()) return command.run();
  }
  return 1;
}
