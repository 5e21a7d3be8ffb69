// borvin-host's commands. Each command file declares its subcommands and
// their options with an add_*_commands procedure and runs them; main.cpp
// declares the options every command shares, parses the command line and
// runs the command chosen.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "host/session.h"

// A subcommand and what runs it once the command line is parsed; `run`
// returns the exit status.
struct host_command {
  CLI::App* sub;
  std::function<int()> run;
};
using host_commands = std::vector<host_command>;

// While it lives, and when a command's games go to standard output (`-o -`,
// or input `-` without -o), what the command prints there otherwise (its
// summary, message windows) goes to standard error instead, so standard
// output holds nothing but the games.
struct stdout_for_games {
  std::streambuf* kept = nullptr;
  stdout_for_games(const std::string& input, const std::string& output) {
    if (output == "-" || (input == "-" && output.empty()))
      kept = std::cout.rdbuf(std::cerr.rdbuf());
  }
  stdout_for_games(const stdout_for_games&) = delete;
  stdout_for_games& operator=(const stdout_for_games&) = delete;
  ~stdout_for_games() {
    if (kept) std::cout.rdbuf(kept);
  }
};

// What `tag` and `tag-all` say in --help about their GAMES and -o.
inline const char* const GAMES_HELP =
    "PGN file: plain, compressed (gzip, bzip2, xz, zstd; told by its first bytes), a zip archive "
    "of .pgn members, or - for standard input. Standard input and pipes are kept in a temporary "
    "file of their size beside OUT, else in $TMPDIR, removed however the program ends";
inline const char* const OUTPUT_HELP =
    "where the games go (default: back into GAMES, packed as it is; standard output for -): "
    "OUT.gz, .bz2, .xz, .zst compress, OUT.zip is an archive, - is standard output";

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
