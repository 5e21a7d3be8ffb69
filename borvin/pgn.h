// PGN files: reading them into games (tag pairs and movetext) and writing
// games back. Texts are kept as the bytes of the file (Windows-1251 for
// names). A file in the usual export form (tag pairs one per line, a blank
// line, the movetext, a blank line) is written back byte for byte; what the
// writer normalises in other input is listed in borvin/README.md.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One tag pair; `value` is unescaped (\" and \\ resolved).
struct pgn_tag {
  std::string name;
  std::string value;
};

// One game: its tags in file order and its movetext, the movetext lines as
// they stand in the file joined by the file's line break, without the blank
// lines around it.
struct pgn_game {
  std::vector<pgn_tag> tags;
  std::string movetext;
  int line = 0;  // line of the game's first tag or movetext, 1-based
};

// A whole file. `newline` is the line break of the file's first line ("\n"
// when the file has none, "\r\n" for Windows files); the writer uses it for
// every line.
struct pgn_file {
  std::vector<pgn_game> games;
  std::string newline = "\n";
};

// Where and why a text is not PGN.
struct pgn_error {
  int line = 0;  // 1-based
  std::string message;
};

// Parses `text`. On failure returns false with `error` set and `out` left
// unspecified. Rejected: a malformed tag line, a tag name given twice in one
// game, a NUL byte in a tag value, a brace comment still open at the end.
bool parse_pgn(std::string_view text, pgn_file& out, pgn_error& error);

// The text of `file`: per game its tags as [Name "value"] lines, a blank
// line, the movetext (when there is any) and a blank line.
std::string format_pgn(const pgn_file& file);

// Reads and parses the file at `path`. On failure returns false with
// `message` set to "PATH: reason" or "PATH:LINE: reason".
bool read_pgn_file(const std::string& path, pgn_file& out, std::string& message);

// Writes `file` to `path` as a complete new file beside it that is then
// renamed over the old one, so a failure leaves the old file as it was.
// Returns false with `message` set on failure.
bool write_pgn_file(const std::string& path, const pgn_file& file, std::string& message);
