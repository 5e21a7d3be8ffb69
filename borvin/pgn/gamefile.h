// A PGN file and the game table: reading the file's games into the table
// and writing the table back. Writing copies the file as it stands and
// rewrites only the tag pairs the plug-in changed, so nothing else of the
// file changes: movetext, comments, stretches that are not games, line
// breaks, the byte-order mark.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "pgn/games.h"
#include "pgn/textcode.h"

struct gamefile_options {
  bool strict = false;  // a stretch that is not a game rejects the file
  text_encoding encoding = text_encoding::automatic;
  std::ostream* warnings = nullptr;  // one line per skipped stretch, then a count; null: quiet
};

// The file a table was read from, to write it back.
struct gamefile {
  std::string path;
  uint64_t size = 0;       // when it was read
  int64_t write_time = 0;  // when it was read, in the file system's clock
  int64_t skipped = 0;     // stretches that are not games
};

// How write_games_file saves.
struct save_options {
  // Whether stretches of KERNEL_COPY_MIN bytes or more are copied inside the
  // kernel where the system offers it (Linux: copy_file_range, falling back
  // to the plain copy between files it cannot copy); false copies
  // everything through the process's own buffer. Both write the same bytes.
  bool kernel_copy = true;

  // Whether a write-protected target (no write permission, as `chmod 444`
  // leaves it) is replaced; false refuses it, as editors do. --force sets it.
  bool replace_protected = false;

  // Whether the new file, and its folder after the rename, are flushed to
  // the disk; false only where nothing must survive a crash of the system
  // (files in memory, as the fuzz targets write them).
  bool flush = true;

  // Called after the new file is written and flushed, just before the
  // source is checked again; empty by default. Tests set it to change the
  // source at that moment, as another program writing it would.
  std::function<void(const std::string& source)> after_copy;
};

constexpr uint64_t KERNEL_COPY_MIN = uint64_t{1} << 20;

// Ends the loading of `fresh` (begun with begin_loading, its games added),
// its values in the encoding `options` force, else in the one `info`
// detected, and puts it in place of `table`, whose current game number it
// keeps.
void adopt_loaded_games(gametable& table, gametable& fresh, const pgn_text_info& info,
                        const gamefile_options& options);

// Reads the PGN file at `path` into `table` (the current game number is
// kept). The encoding, unless forced, is UTF-8 when the file starts with a
// byte-order mark or its non-ASCII tag values are all UTF-8, else
// Windows-1252 or Windows-1251 as the values' words vote (textcode.h). A file that is not a regular
// file is refused. False with `message` set to "PATH: reason" or "PATH:LINE: reason" on failure;
// the table is then unchanged.
bool read_games_file(const std::string& path, const gamefile_options& options, gametable& table,
                     gamefile& file, std::string& message);

// Writes the games of `table`, read from `file`, to `target`: a complete new
// file beside it, under a name no other run uses (TARGET.borvin-new-PID-N,
// created exclusively), flushed to the disk and renamed over it. A `target`
// that is a symbolic link keeps being one: the file it leads to is replaced.
// Temporaries that killed runs left beside the target are removed first (on
// Linux: those whose process is gone). A target that is a folder, a device,
// a pipe or a socket is refused, and so is a write-protected one unless
// `options.replace_protected`. The source must be as it was when read, and
// still be so after the copy, just before the rename (its size, time and
// last bytes checked again), so nothing another program wrote meanwhile is
// lost. When `target` is the source itself, the table and `file` then
// describe the new file. False with `message` set on failure; the target is
// then unchanged.
bool write_games_file(gametable& table, gamefile& file, const std::string& target,
                      std::string& message, const save_options& options = {});

// Appends to `out` the tag section `region` of row `row` (its bytes as the
// source holds them) as a save writes it: the pairs whose values the
// plug-in changed rewritten in place, the tags it added after the last tag
// line. What write_games_file does for each row set_tag touched, for
// writers that stream the source themselves.
void append_patched_tags(const gametable& table, int32_t row, std::string_view region,
                         std::string& out);

// A new file that replaces `target` once it is complete, as
// write_games_file replaces its target: begin_replacement refuses what
// write_games_file refuses (a folder, a device, a pipe, a socket, a
// write-protected file unless options.replace_protected), removes the
// temporaries of killed runs and creates the temporary `out` beside the
// file `target` leads to; finish_replacement flushes it (to the disk when
// options.flush, as write_games_file does), gives
// it the old file's permissions and renames it over; drop_replacement
// removes it. Each false leaves `message` set and the target unchanged.
struct gamefile_replacement {
  std::string target;
  std::string destination;  // where the rename lands (a link's file)
  std::string temp;
  std::FILE* out = nullptr;
  bool flush = true;  // to the disk
};
bool begin_replacement(const std::string& target, gamefile_replacement& r, std::string& message,
                       const save_options& options = {});
bool finish_replacement(gamefile_replacement& r, std::string& message);
void drop_replacement(gamefile_replacement& r);
