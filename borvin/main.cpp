// borvin-host: the command line of the stand-in Borvin host.
//   borvin-host [--home DIR] [--plugin PATH] [--strict] [--encoding utf-8|cp1251] menu GAMES.pgn
//               [--game N] [--sort TAG]
//   borvin-host [--home DIR] [--plugin PATH] [--strict] [--encoding utf-8|cp1251] script FILE
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "mainwin.h"
#include "services.h"
#include "session.h"
#include "script.h"

namespace {

// Every failure goes to standard error with the program's prefix and gives exit status 1.
int fail(const std::string& message) {
  std::cerr << "borvin-host: " << message << '\n';
  return 1;
}

// The player submenu after a right-button release with game `game` current.
int run_menu(const session_options& options, const std::string& pgn, int game,
             const std::string& sort) {
  std::string message;
  // The file is read before the plug-in starts, so bad input stops everything.
  if (!open_games(pgn, message)) return fail(message);
  if (!sort.empty()) sort_view(host_games, sort);
  // The table and its current game are set up before the plug-in starts, so it finds them ready.
  host_games.current = game;
  if (!start_session(options, message)) return fail(message);
  // The simulated release makes the plug-in build its submenu. end_session runs before any failure
  // is reported, so the plug-in is stopped either way.
  right_button_release();
  bool printed = print_player_submenu(std::cout, message);
  end_session();
  if (!printed) return fail(message);
  return 0;
}

int run_script_command(const session_options& options, const std::string& script) {
  std::string message;
  // The script runs inside a started session, and the session ends before the result is checked.
  if (!start_session(options, message)) return fail(message);
  bool done = run_script_file(script, std::cout, message);
  end_session();
  if (!done) return fail(message);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"borvin-host: a stand-in Borvin host that loads the player_info plug-in"};
  // Exactly one subcommand is required, and fallthrough lets the global options also follow the
  // subcommand's name.
  app.require_subcommand(1);
  app.fallthrough();
  session_options options;
  // Message windows print to standard output unless changed.
  options.messages = &std::cout;
  app.add_option("--home", options.home,
                 "host folder holding player_info.dat and plugins/players.dat (default: " +
                     default_home_folder() + ")");
  app.add_option("--plugin", options.plugin,
                 "the plug-in to load (default: " + default_plugin_path() + ")");

  bool strict = false;
  std::string encoding;
  app.add_flag("--strict", strict,
               "refuse a PGN file holding a stretch that cannot be read as a game (default: keep "
               "it as it stands, warn and read on)");
  app.add_option("--encoding", encoding,
                 "encoding of the tag values in PGN files (default: detected)")
      ->check(CLI::IsMember({"utf-8", "cp1251"}));

  std::string pgn;
  int game = 0;
  std::string sort;
  CLI::App* menu = app.add_subcommand(
      "menu", "print the player submenu after a right-button release over a game");
  menu->add_option("GAMES", pgn, "PGN file")->required();
  menu->add_option("--game", game, "current game number (default 0)");
  menu->add_option("--sort", sort, "show the games sorted by this tag (e.g. white)");

  std::string script;
  CLI::App* script_cmd = app.add_subcommand("script", "run a UI script");
  script_cmd->add_option("FILE", script, "script file")->required();

  // On a parse error or --help, CLI11_PARSE returns from main with its own exit code.
  CLI11_PARSE(app, argc, argv);
  gamefile_options games_options;
  games_options.strict = strict;
  // An empty --encoding maps to automatic detection.
  games_options.encoding = encoding == "utf-8"    ? text_encoding::utf8
                           : encoding == "cp1251" ? text_encoding::cp1251
                                                  : text_encoding::automatic;
  games_options.warnings = &std::cerr;
  set_games_options(games_options);
  try {
    // When menu was not parsed, script was, since exactly one subcommand is required.
    if (menu->parsed()) return run_menu(options, pgn, game, sort);
    return run_script_command(options, script);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}
