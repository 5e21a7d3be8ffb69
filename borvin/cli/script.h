// UI scripts: what a user does with the mouse, one action per line, run
// against a started session (see borvin/README.md for the actions). Lines
// are UTF-8; '#' starts a comment line; blank lines are ignored.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

// Runs the script in the file at `path`; relative file names in it are taken
// from the script's folder. Printed output (menus) goes to `out`. Stops at
// the first action that fails: false with `message` = "FILE:LINE: reason".
bool run_script_file(const std::string& path, std::ostream& out, std::string& message);

// Runs script text; `name` is used in messages, `folder` resolves relative
// file names.
bool run_script(std::string_view text, const std::string& name, const std::string& folder,
                std::ostream& out, std::string& message);
