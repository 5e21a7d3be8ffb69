// One run of the host: the host folder, the main window, the plug-in loaded
// and started, the open PGN file. Commands and scripts are built on it.
#pragma once

#include <iosfwd>
#include <string>

#include "pgn/gamefile.h"
#include "plugcommon.h"

struct session_options {
  std::string home;                  // host folder; empty: the default (see default_home_folder)
  std::string plugin;                // the plug-in's file; empty: player_info beside the executable
  std::ostream* messages = nullptr;  // where message windows are printed; null: quiet
};

// The per-user host folder: $XDG_DATA_HOME/borvin-host, else
// ~/.local/share/borvin-host. On Windows the folder of the executable.
std::string default_home_folder();

// The plug-in the host loads without --plugin: player_info.dll in the
// executable's folder on Windows. On Linux player_info.so in the executable's
// folder (the build folder) when it is there, else where the installed
// layout keeps it: PI_PLUGIN_DIR_FROM_BIN (../lib/player_info) from that
// folder.
std::string default_plugin_path();

// Creates the host folder and its plugins/ subfolder when missing, makes it
// the folder the plug-in sees as the host's, creates the main window, loads
// the plug-in and calls its StartBorvinProc. False with `message` set when
// any of it fails; nothing is left running then.
bool start_session(const session_options& options, std::string& message);

// Calls the plug-in's StopBorvinProc, destroys the main window and unloads
// the plug-in. Harmless when no session runs.
void end_session();

// Ends the session (end_session) when it goes out of scope, on every way out
// of the scope that started it, exceptions included.
struct session_ender {
  session_ender() = default;
  session_ender(const session_ender&) = delete;
  session_ender& operator=(const session_ender&) = delete;
  ~session_ender() { end_session(); }
};

// How open_games reads files from now on: strict or not, the encoding, where
// warnings go. Default: not strict, encoding detected, quiet.
void set_games_options(const gamefile_options& options);

// Reads a PGN file into the host's game table (identity view, no current
// game change), as read_games_file does. On Linux also a compressed file, a
// zip archive of PGN members, "-" for standard input or a pipe (see
// open_pgn_input); a pipe is kept in a temporary file beside `output` (the
// file the games will be saved to, if known), else in $TMPDIR. On failure
// the table is unchanged and `message` names the file (and line).
bool open_games(const std::string& path, std::string& message, const std::string& output = {});

// The plain PGN file the open games are read from, where their offsets
// point (for a pipe, its kept copy); empty when none is open or it is
// compressed or an archive.
const std::string& open_games_path();

// Writes the game table to `path` (the open file when empty; "-" standard
// output), copying the open file and rewriting the changed tags (see
// write_games_file and, on Linux, save_pgn_output for packed files and
// pipes), which take `options`. False with `message` set on failure; the old file is then
// unchanged.
bool save_games(const std::string& path, std::string& message, const save_options& options = {});

// Prints the player submenu, one line per item: its position, a tab and its
// caption in UTF-8, or "----" for a separator. False with `message` set when
// the plug-in added no submenu.
bool print_player_submenu(std::ostream& out, std::string& message);
