// borvin-host: the command line of the stand-in Borvin host. Every command
// takes the shared options first:
//   borvin-host [--home DIR] [--plugin PATH] [--site URL] [--strict]
//               [--encoding utf-8|cp1251|windows-1252] COMMAND ...
// (borvin-host --version prints the version.)
// The commands (each declared in its own file, see command.h; --help lists
// them, COMMAND --help their options):
//   menu GAMES.pgn [--game N] [--sort TAG]                      menucmd.cpp
//   script FILE                                                 menucmd.cpp
//   tag GAMES.pgn --game N --white|--black|--both [-o OUT.pgn]  tagcmd.cpp
//       [--choose ROW | --skip] [--force] [--browser] [--at-date] [--answers FILE]
//   page GAMES.pgn --game N --white|--black [--choose ROW | --skip] [--open]
//   download GAMES.pgn --game N --white|--black [--choose ROW | --skip] [-o FILE]
//   tag-all GAMES.pgn [-o OUT.pgn] [--ambiguous ask|skip|first|stop] [--force] [--timing]
//       [--at-date] [--review FILE] [--answers FILE]               tagall.cpp
//   settings [NAME=0|1 ...]                                     settingscmd.cpp
//   import LIST [--force]                                       settingscmd.cpp
// The Windows build (borvin-host.exe) has menu and script.
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "cli/command.h"
#include "host/fetch.h"
#include "host/session.h"
#include "pi_version.h"
#include "siteinfo.h"

int main(int argc, char** argv) {
  CLI::App app{"borvin-host: a stand-in Borvin host that loads the player_info plug-in"};
  app.require_subcommand(1);
  app.fallthrough();
  session_options options;
  options.messages = &std::cout;
  app.add_option("--home", options.home,
                 "host folder holding player_info.dat and plugins/players.dat (default: " +
                     default_home_folder() + ")");
  app.add_option("--plugin", options.plugin,
#ifdef _WIN32
                 "the plug-in to load (default: player_info.dll in the program's folder)");
#else
                 "the plug-in to load (default: player_info.so in the program's folder, else "
                 "in " PI_PLUGIN_DIR_FROM_BIN " from it, where the packages install it)");
#endif
  app.set_version_flag("--version", "borvin-host " PI_VERSION);

  std::string site;
  app.add_option("--site", site,
                 "fetch the games site's downloads from this address instead (scheme, host and "
                 "port, e.g. http://127.0.0.1:8080)");

  bool strict = false;
  std::string encoding;
  app.add_flag("--strict", strict,
               "refuse a PGN file holding a stretch that cannot be read as a game (default: keep "
               "it as it stands, warn and read on)");
  app.add_option("--encoding", encoding,
                 "encoding of the tag values in PGN files (default: detected)")
      ->check(CLI::IsMember({"utf-8", "cp1251", "windows-1251", "windows-1252", "cp1252"}));

  host_commands commands;
  add_menu_commands(app, options, commands);
#ifndef _WIN32
  add_tag_commands(app, options, commands);
  add_tag_all_commands(app, options, commands);
  add_settings_commands(app, options, commands);
#endif

  CLI11_PARSE(app, argc, argv);
  gamefile_options games_options;
  games_options.strict = strict;
  games_options.encoding =
      encoding == "utf-8"                                  ? text_encoding::utf8
      : encoding == "cp1251" || encoding == "windows-1251" ? text_encoding::cp1251
      : encoding == "cp1252" || encoding == "windows-1252" ? text_encoding::cp1252
                                                           : text_encoding::automatic;
  games_options.warnings = &std::cerr;
  set_games_options(games_options);
  std::string site_problem;
  if (!site.empty() && !valid_site_address(site, site_problem)) {
    std::cerr << "borvin-host: " << site_problem << '\n';
    return 1;
  }
  set_site_address(SITE_BASE_ADDRESS, site);
  try {
    for (const host_command& command : commands)
      if (command.sub->parsed()) return command.run();
  } catch (const std::exception& e) {
    std::cerr << "borvin-host: " << e.what() << '\n';
  }
  return 1;
}
