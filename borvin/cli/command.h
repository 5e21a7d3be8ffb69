// borvin-host's commands. Each command file declares its subcommands and
// their options with an add_*_commands procedure and runs them; main.cpp
// declares the options every command shares, parses the command line and
// runs the command chosen.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <vector>

#include "host/session.h"

// A subcommand and what runs it once the command line is parsed; `run`
// returns the exit status.
struct host_command {
  CLI::App* sub;
  std::function<int()> run;
};
using host_commands = std::vector<host_command>;

// Each adds its subcommands to `app` and their runners to `commands`. A
// runner reads `options` when it runs, so the shared options are parsed by
// then.

// menu, script (menucmd.cpp).
void add_menu_commands(CLI::App& app, const session_options& options, host_commands& commands);

#ifndef _WIN32
// tag, page, download (tagcmd.cpp).
void add_tag_commands(CLI::App& app, const session_options& options, host_commands& commands);

// tag-all (tagall.cpp).
void add_tag_all_commands(CLI::App& app, const session_options& options, host_commands& commands);

// settings, import (settingscmd.cpp).
void add_settings_commands(CLI::App& app, const session_options& options, host_commands& commands);
#endif
