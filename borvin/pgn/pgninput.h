// PGN as users hand it over: a plain file, a file compressed with gzip,
// bzip2, xz or zstd, a zip archive of PGN members, standard input ("-") or
// another pipe. The game table is read from the text of the PGN members
// (one text, the members one after the other) and written back by reading
// the source again from the start, so the movetext is never held in memory:
// a packed file is decompressed a second time when it is saved, and
// standard input or a pipe is first kept in a temporary file. Plain files
// are read and written by gamefile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pgn/gamefile.h"
#include "pgn/packing.h"

// A member of a packed source and where its text stands among the others.
struct pgn_member {
  packed_entry entry;
  bool pgn = false;    // its games are in the table; otherwise it is only copied
  uint64_t begin = 0;  // offset of its first byte in the table's text (PGN members)
  uint64_t size = 0;   // bytes of its text (PGN members)
};

// The source the game table was read from.
struct pgn_input {
  std::string shown;  // the name given: a path, or "-" for standard input
  std::string path;   // where it is read: the file, or the kept copy of a pipe
  packing kind = packing::plain;
  bool piped = false;               // standard input or a pipe, kept in a temporary file
  int kept_fd = -1;                 // that temporary: created without a name, gone with the process
  std::vector<pgn_member> members;  // a packed source's members, in order
  gamefile file;                    // a plain source as gamefile read it
  uint64_t size = 0;                // of `path` when read
  int64_t write_time = 0;           // of `path` when read, in nanoseconds
};

// Reads the games of `path` into `table` (the current game number kept).
// "-" is standard input; it and a pipe are copied first into a temporary
// file in `keep_folder` (empty: $TMPDIR, else /tmp) that has no name in the
// folder, so it disappears however the process ends, Ctrl-C and kills
// included. What the bytes are is told by their first bytes: gzip, bzip2,
// xz, zstd, zip, else plain PGN. In a zip archive the members whose names
// end in ".pgn" are read in member order; other members are named on
// `options.warnings` and skipped. Refused with `message` set, leaving
// `table` and `input` unchanged: damaged or truncated data, an archive
// without a PGN member, an encrypted member, a member named with ".." or an
// absolute path, text past the decompression bomb's bound (packing.h).
bool open_pgn_input(const std::string& path, const std::string& keep_folder,
                    const gamefile_options& options, gametable& table, pgn_input& input,
                    std::string& message);

// Writes the games of `table`, read from `input`, to `target`:
// - "-" is standard output, plain PGN, written at once; a reader that goes
//   away early is an error;
// - empty: back where they came from, packed as the source is (an archive
//   with the same members, those not PGN copied unchanged); standard input
//   and pipes go to standard output;
// - a name ending in .gz, .bz2, .xz or .zst: compressed that way; .zip: an
//   archive of the source's members when it is one, else of one member
//   named after the input;
// - any other name: plain PGN (write_games_file for a plain source).
// A file is replaced as write_games_file replaces it (a complete new file
// flushed and renamed); the source must not change meanwhile. False with
// `message` set on failure; nothing is replaced then.
bool save_pgn_output(gametable& table, pgn_input& input, const std::string& target,
                     std::string& message, const save_options& options = {});

// Closes the kept copy of a pipe, if any; the input is then empty.
void close_pgn_input(pgn_input& input);
