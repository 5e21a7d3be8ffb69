// fidelist: the player-list tool. Each command group lives in its own file
// and registers its subcommands with add_*_commands; main.cpp parses the
// command line and runs the one chosen.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct fideitem;

// Options shared by every command.
struct fidelist_options {
  std::string home;  // the host folder (host file-system path)
};

// A subcommand and what runs it once the command line is parsed; run returns
// the exit status.
struct fidelist_command {
  CLI::App* sub;
  std::function<int()> run;
};
using fidelist_commands = std::vector<fidelist_command>;

// The per-user host folder of borvin-host: $XDG_DATA_HOME/borvin-host, else
// ~/.local/share/borvin-host.
std::string default_home();

// Points the plug-in's code at options.home: the host folder it reports, and
// a host whose message window prints to standard error. create: make the
// folder and its plugins folder when they are missing (for writing).
void open_home(const fidelist_options& options, bool create = false);

// Loads players.dat from the host folder, as the plug-in's commands do.
void load_home_players();

// Number of messages the plug-in showed with the failure flag set.
int failure_messages();

// Windows-1251 text as UTF-8, for the terminal.
std::string to_utf8(std::string_view cp1251);

// One player's record, one field a line ("name: ...", "fide_id: ..."), with
// federation, title and sex as text.
std::string describe_player(const fideitem& item);

void add_import_commands(CLI::App& app, const fidelist_options& options,
                         fidelist_commands& commands);
void add_info_commands(CLI::App& app, const fidelist_options& options, fidelist_commands& commands);
void add_history_commands(CLI::App& app, const fidelist_options& options,
                          fidelist_commands& commands);
void add_search_commands(CLI::App& app, const fidelist_options& options,
                         fidelist_commands& commands);
