// The `menu` and `script` commands: the player submenu over a game, and a
// UI script run against a started session.
#include <iostream>
#include <memory>
#include <string>

#include "cli/command.h"
#include "cli/script.h"
#include "host/mainwin.h"
#include "host/services.h"
#include "host/session.h"

namespace {

int fail(const std::string& message) {
  std::cerr << "borvin-host: " << message << '\n';
  return 1;
}

struct menu_request {
  std::string pgn;
  int game = 0;
  std::string sort;
};

// The player submenu after a right-button release with game `game` current.
int run_menu(const session_options& options, const menu_request& request) {
  std::string message;
  // The file is read before the plug-in starts, so bad input stops everything.
  if (!open_games(request.pgn, message)) return fail(message);
  if (!request.sort.empty()) sort_view(host_games, request.sort);
  host_games.current = request.game;
  if (!start_session(options, message)) return fail(message);
  right_button_release();
  bool printed = print_player_submenu(std::cout, message);
  end_session();
  if (!printed) return fail(message);
  return 0;
}

int run_script_command(const session_options& options, const std::string& script) {
  std::string message;
  if (!start_session(options, message)) return fail(message);
  // The plug-in is stopped on every way out, also when the script throws.
  session_ender ender;
  if (!run_script_file(script, std::cout, message)) return fail(message);
  return 0;
}

}  // namespace

void add_menu_commands(CLI::App& app, const session_options& options, host_commands& commands) {
  auto menu = std::make_shared<menu_request>();
  CLI::App* menu_cmd = app.add_subcommand(
      "menu", "print the player submenu after a right-button release over a game");
  menu_cmd->add_option("GAMES", menu->pgn, "PGN file")->required();
  menu_cmd->add_option("--game", menu->game, "current game number (default 0)");
  menu_cmd->add_option("--sort", menu->sort, "show the games sorted by this tag (e.g. white)");
  commands.push_back({menu_cmd, [&options, menu] { return run_menu(options, *menu); }});

  auto script = std::make_shared<std::string>();
  CLI::App* script_cmd = app.add_subcommand("script", "run a UI script");
  script_cmd->add_option("FILE", *script, "script file")->required();
  commands.push_back(
      {script_cmd, [&options, script] { return run_script_command(options, *script); }});
}
