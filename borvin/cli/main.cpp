// borvin-host: the command line of the stand-in Borvin host.
//   borvin-host [--home DIR] [--plugin PATH] [--strict] [--encoding utf-8|cp1251] menu GAMES.pgn
//               [--game N] [--sort TAG]
//   borvin-host [--home DIR] [--plugin PATH] [--strict] [--encoding utf-8|cp1251] script FILE
//   borvin-host [--home DIR] [--plugin PATH] [--strict] [--encoding utf-8|cp1251] tag GAMES.pgn
//               --game N --white|--black|--both [-o OUT.pgn] [--choose ROW | --skip] [--browser]
//               [--answers FILE]
//   borvin-host [--home DIR] [--plugin PATH] [--strict] [--encoding utf-8|cp1251] tag-all
//               GAMES.pgn [-o OUT.pgn] [--ambiguous ask|skip|first|stop] [--review FILE]
//               [--answers FILE]
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "cli/script.h"
#include "host/fetch.h"
#include "host/mainwin.h"
#include "host/services.h"
#include "host/session.h"
#include "siteinfo.h"
#ifndef _WIN32
#include "cli/settingscmd.h"
#include "cli/tagall.h"
#include "cli/tagcmd.h"
#endif

namespace {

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
  host_games.current = game;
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
                 "the plug-in to load (default: " + default_plugin_path() + ")");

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

#ifndef _WIN32
  // tag: one of the plug-in's tagging items for one game.
  tag_request tag_req;
  bool white = false, black = false, both = false, skip = false;
  int choose = -1;
  CLI::App* tag = app.add_subcommand(
      "tag", "add the FIDE tags of a game's player(s) with the plug-in and write the games");
  tag->add_option("GAMES", tag_req.pgn, "PGN file")->required();
  tag->add_option("--game", tag_req.game, "the game's number")->required();
  CLI::Option* white_opt = tag->add_flag("--white", white, "White's player");
  CLI::Option* black_opt = tag->add_flag("--black", black, "Black's player");
  CLI::Option* both_opt = tag->add_flag("--both", both, "both players");
  white_opt->excludes(black_opt)->excludes(both_opt);
  black_opt->excludes(both_opt);
  tag->add_option("-o,--output", tag_req.output, "where the games go (default: back into GAMES)");
  CLI::Option* choose_opt = tag->add_option(
      "--choose", choose, "answer each search window with row ROW (Down ROW times, Enter)");
  choose_opt->check(CLI::NonNegativeNumber);
  tag->add_flag("--skip", skip, "answer each search window with Escape")->excludes(choose_opt);
  tag->add_option("--answers", tag_req.answers,
                  "answer the search windows of the names FILE answers (it wins over --choose "
                  "and --skip); on a terminal the answers given are appended to FILE");
  tag->add_flag("--browser", tag_req.open_pages,
                "open the pages the plug-in shows in the browser (xdg-open), not only print them");
  tag->callback([&] {
    if (!white && !black && !both) throw CLI::RequiredError("--white, --black or --both");
  });

  // tag-all: the plug-in's batch over every game.
  tag_all_request all_req;
  CLI::App* tag_all = app.add_subcommand(
      "tag-all", "add the FIDE tags of every game's players with the plug-in and write the games");
  tag_all->add_option("GAMES", all_req.pgn, "PGN file")->required();
  tag_all->add_option("-o,--output", all_req.output,
                      "where the games go (default: back into GAMES)");
  tag_all->add_flag("--timing", all_req.timing,
                    "where the time went (reading, the plug-in's parts, writing), on stderr");
  std::string ambiguous = "ask";
  tag_all
      ->add_option("--ambiguous", ambiguous,
                   "ambiguous names: ask on the terminal (default; skip without one), skip, take "
                   "the first candidate, or stop the batch")
      ->check(CLI::IsMember({"ask", "skip", "first", "stop"}));
  tag_all->add_option("--review", all_req.review,
                      "after the batch, list the names it skipped, stopped at or settled by "
                      "'first' in FILE (tab-separated UTF-8, one row per name with the "
                      "candidates the search window offered)");
  tag_all->add_option("--answers", all_req.answers,
                      "answer the search windows of the names FILE answers (a FIDE identifier, "
                      "skip or stop in its answer column); with --ambiguous ask on a terminal "
                      "the answers given are appended to FILE");

  // settings, import: the plug-in's settings window.
  std::vector<std::string> setting_changes;
  CLI::App* settings = app.add_subcommand(
      "settings",
      "print the plug-in's settings as its window shows them, or change them there (NAME=0|1 "
      "... clicks the boxes that differ and presses \"Сохранить\")");
  std::string names;
  for (const std::string& n : setting_names) names += (names.empty() ? "" : ", ") + n;
  settings->add_option("CHANGES", setting_changes, "NAME=0|1, NAME one of: " + names);
  std::string list;
  CLI::App* import = app.add_subcommand(
      "import",
      "import a FIDE rating list with the settings window's \"Новый список FIDE\" (a zip "
      "archive holding the list's text file is unpacked first)");
  import->add_option("LIST", list, "players_list*.txt, or a zip archive holding it")->required();
  bool force_import = false;
  import->add_flag("--force", force_import,
                   "import even when the first line is not the rating list's column header");

  // page, download: the plug-in's items for the games site.
  tag_request site_req;
  bool site_white = false, site_black = false;
  auto add_side_options = [&](CLI::App* cmd) {
    cmd->add_option("GAMES", site_req.pgn, "PGN file")->required();
    cmd->add_option("--game", site_req.game, "the game's number")->required();
    cmd->add_flag("--white", site_white, "White's player")
        ->excludes(cmd->add_flag("--black", site_black, "Black's player"));
    CLI::Option* choose_o = cmd->add_option(
        "--choose", choose, "answer each search window with row ROW (Down ROW times, Enter)");
    choose_o->check(CLI::NonNegativeNumber);
    cmd->add_flag("--skip", skip, "answer each search window with Escape")->excludes(choose_o);
    cmd->callback([&] {
      if (!site_white && !site_black) throw CLI::RequiredError("--white or --black");
    });
  };
  CLI::App* page = app.add_subcommand(
      "page",
      "print the address of a game player's page on the games site (the plug-in's item "
      "NAME + \" на \" + the site's name)");
  add_side_options(page);
  page->add_flag("--open", site_req.open_pages, "also open the page in the browser (xdg-open)");
  CLI::App* download = app.add_subcommand(
      "download",
      "download all games of a game's player from the games site and save them (the "
      "plug-in's item \"Скачать все партии \" + NAME; its save dialog gets FILE)");
  add_side_options(download);
  download->add_option("-o,--output", site_req.save_as,
                       "where the games go (default: the name the plug-in suggests, in the host "
                       "folder)");
#endif

  CLI11_PARSE(app, argc, argv);
  gamefile_options games_options;
  games_options.strict = strict;
  games_options.encoding = encoding == "utf-8"    ? text_encoding::utf8
                           : encoding == "cp1251" ? text_encoding::cp1251
                                                  : text_encoding::automatic;
  games_options.warnings = &std::cerr;
  set_games_options(games_options);
  set_site_address(SITE_BASE_ADDRESS, site);
  try {
    if (menu->parsed()) return run_menu(options, pgn, game, sort);
#ifndef _WIN32
    if (tag->parsed()) {
      tag_req.side = both ? tag_side::both : black ? tag_side::black : tag_side::white;
      tag_req.policy = skip          ? window_policy::skip
                       : choose >= 0 ? window_policy::choose
                                     : window_policy::terminal;
      tag_req.choose_row = choose;
      return run_tag_command(options, tag_req);
    }
    if (tag_all->parsed()) {
      all_req.policy = ambiguous == "skip"    ? ambiguous_policy::skip
                       : ambiguous == "first" ? ambiguous_policy::first
                       : ambiguous == "stop"  ? ambiguous_policy::stop
                                              : ambiguous_policy::ask;
      return run_tag_all_command(options, all_req);
    }
    if (settings->parsed()) return run_settings_command(options, setting_changes);
    if (import->parsed()) return run_import_command(options, list, force_import);
    if (page->parsed() || download->parsed()) {
      site_req.item = page->parsed() ? player_item::page : player_item::download;
      site_req.side = site_black ? tag_side::black : tag_side::white;
      site_req.policy = skip          ? window_policy::skip
                        : choose >= 0 ? window_policy::choose
                                      : window_policy::terminal;
      site_req.choose_row = choose;
      return run_tag_command(options, site_req);
    }
#endif
    return run_script_command(options, script);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}
