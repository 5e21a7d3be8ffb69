// plugins/history.dat in a host folder: read for lookups, and replaced
// safely (a temporary beside it, flushed, renamed over it), as the plug-in
// replaces players.dat.
#pragma once

#include <string>
#include <string_view>

#include "historyfile.h"

// HOME/plugins/history.dat.
std::string history_file(const std::string& home);

// Reads and checks the file at `path` into `view`. A missing file is the
// empty history. False with `message` naming the file when it cannot be read
// or is not a sound history.
bool load_history(const std::string& path, history_view& view, std::string& message);

// Replaces the file at `path` with `bytes`, through a temporary file of its
// own, flushed before the rename. False with `message` naming the file when
// it cannot be written; the former file is then unchanged.
bool save_history(const std::string& path, std::string_view bytes, std::string& message);
