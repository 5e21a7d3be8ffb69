// Reading PGN text as it is found in files: games are found and their tag
// pairs parsed in one pass over the text, in memory that does not grow with
// the text (the tags of one game at a time). The movetext is only followed,
// never kept: a game is known by its byte offset in the text, and the text
// is copied from the file when the games are written back. The rules are
// listed in borvin/README.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One tag pair; `value` is unescaped (\" and \\ resolved), in the file's bytes.
struct pgn_tag {
  std::string name;
  std::string value;
};

// One game as the reader found it.
struct pgn_game {
  std::vector<pgn_tag> tags;  // in file order, a tag given twice twice
  uint64_t offset = 0;        // byte offset of the game's first line
  uint64_t tags_end = 0;      // offset just past the last tag line; `offset` without tags
  int64_t line = 0;           // line of the game's first line, 1-based
};

// One tag pair as the reader hands it on: `value` unescaped, in the file's
// bytes; `ascii` when no byte of it is 0x80 or above.
struct pgn_tag_view {
  std::string_view name;
  std::string_view value;
  bool ascii = true;
};

// One game as the reader hands it on. The views stay valid only during the
// handler's call.
struct pgn_game_view {
  std::span<const pgn_tag_view> tags;  // in file order, a tag given twice twice
  uint64_t offset = 0;                 // as in pgn_game
  uint64_t tags_end = 0;
  int64_t line = 0;
};

// A stretch of the text that cannot be read as a game.
struct pgn_skipped {
  uint64_t offset = 0;  // its first byte
  int64_t line = 0;     // the line where the fault was found
  std::string reason;
};

// Where and why a text is not PGN (strict reading, or a read failure).
struct pgn_error {
  int64_t line = 0;  // 1-based; 0 when no line is concerned
  std::string message;
};

// What the reader learnt about the text as a whole.
struct pgn_text_info {
  bool bom = false;        // the text starts with a UTF-8 byte-order mark
  bool non_ascii = false;  // a tag value of a game read holds a byte >= 0x80
  bool utf8 = true;        // every such value is well-formed UTF-8
  // Words of such values voting on the file's single-byte encoding
  // (vote_encoding in textcode.h).
  uint64_t latin_votes = 0;
  uint64_t cyrillic_votes = 0;
  std::string newline = "\n";  // the first line break of the text ("\n" when none)
};

// Where the reader takes its bytes from. `read` fills up to `size` bytes
// and returns how many (0 at the end) or -1 on a read failure; `seek` moves
// to a byte offset and returns false on failure.
struct pgn_source {
  std::function<long long(char* buffer, size_t size)> read;
  std::function<bool(uint64_t offset)> seek;
};

// What the reader hands on, in text order.
struct pgn_handlers {
  std::function<void(const pgn_game_view&)> game;
  std::function<void(const pgn_skipped&)> skipped;  // not called when strict
};

// Longest tag section of one game, in bytes; a longer one is not read as a game.
constexpr uint64_t PGN_MAX_TAG_SECTION = 16u << 20;

// Reads the whole source. Without `strict`, a stretch that cannot be read as
// a game goes to `handlers.skipped` and reading goes on; with `strict`, it
// is an error, and so is a tag given twice in one game or a tag value whose
// inner quotes are not escaped. Returns false with `error` set on such an
// error or a read failure.
bool read_pgn(const pgn_source& source, bool strict, const pgn_handlers& handlers,
              pgn_text_info& info, pgn_error& error);

// A text read as a whole: its games, its skipped stretches, what it holds.
struct pgn_file {
  std::vector<pgn_game> games;
  std::vector<pgn_skipped> skipped;
  pgn_text_info info;
};

// read_pgn over a text in memory, collecting into `out`.
bool parse_pgn(std::string_view text, pgn_file& out, pgn_error& error, bool strict = false);

// One tag pair of a tag line and where it stands in the line.
struct pgn_tag_pair {
  pgn_tag tag;
  size_t begin = 0;  // offset of its '['
  size_t end = 0;    // offset just past its ']'
};

// Parses a tag line (its first non-blank is '['): pairs [Name "value"]
// separated by blanks. A line with a single pair whose value holds unescaped
// quotes but still ends with "] is read with the value up to that last quote,
// and `repaired` is set. False with `message` set when the line cannot be
// read; a NUL byte in a value is refused.
bool parse_tag_line(std::string_view line, std::vector<pgn_tag_pair>& pairs, bool& repaired,
                    std::string& message);

// A tag pair as written: [Name "value"] with '"' and '\' escaped.
std::string format_tag_pair(std::string_view name, std::string_view value);
