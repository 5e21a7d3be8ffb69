// PGN reader. Lines come from a line_reader (lines.h); a line longer than
// its buffer arrives in pieces, which only movetext can hold. A line whose first non-blank is '['
// (outside a brace comment) is a tag line; the other lines are followed as movetext, looking only
// at brace and ';' comments and at the last token, so the work is linear in the text whatever its
// tokens.
#include "pgn/pgn.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_set>

#include "pgn/lines.h"
#include "pgn/textcode.h"

namespace {

// Classes of bytes, looked up in one step: blanks, tag name characters
// (letters, digits, '_') and the bytes a tag value's scan stops at ('"',
// '\\', NUL).
constexpr uint8_t BLANK = 1, NAME = 2, VALUE_STOP = 4;
constexpr std::array<uint8_t, 256> byte_classes() {
  std::array<uint8_t, 256> classes{};
  for (int c : {' ', '\t', '\v', '\f'}) classes[static_cast<size_t>(c)] |= BLANK;
  for (int c = 0; c < 256; ++c)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')
      classes[static_cast<size_t>(c)] |= NAME;
  for (char c : {'"', '\\', '\0'}) classes[static_cast<size_t>(c)] |= VALUE_STOP;
  return classes;
}
constexpr std::array<uint8_t, 256> BYTE_CLASSES = byte_classes();

bool has_class(char c, uint8_t cls) {
  return (BYTE_CLASSES[static_cast<unsigned char>(c)] & cls) != 0;
}

bool is_blank_char(char c) {
  return has_class(c, BLANK);
}

bool is_name_char(char c) {
  return has_class(c, NAME);
}

size_t skip_blanks(std::string_view text, size_t i) {
  while (i < text.size() && is_blank_char(text[i])) ++i;
  return i;
}

// ---- tag lines ------------------------------------------------------------

// A tag pair as it stands in its line: views into the line, the value with
// its escapes unresolved.
struct raw_pair {
  size_t begin = 0;  // offset of its '['
  size_t end = 0;    // offset just past its ']'
  std::string_view name;
  std::string_view value;
  bool escaped = false;  // the value holds a backslash
  bool ascii = true;     // no byte of the value is 0x80 or above
  bool nul = false;      // the value holds a NUL byte
};

// Scans the value that starts at `i` (just after its opening quote) up to
// its closing quote (\" and \\ are escapes) into `pair`; returns the offset
// past the quote or npos when the line ends first.
size_t scan_quoted(std::string_view line, size_t i, raw_pair& pair) {
  const char* s = line.data();
  const size_t n = line.size(), start = i;
  unsigned char high = 0;
  bool nul = false, escaped = false;
  for (;;) {
    while (i < n && !has_class(s[i], VALUE_STOP)) high |= static_cast<unsigned char>(s[i++]);
    if (i == n) return std::string_view::npos;
    if (s[i] == '"') break;
    if (s[i] == '\\') {
      escaped = true;
      if (i + 1 < n && (s[i + 1] == '"' || s[i + 1] == '\\')) ++i;
    } else {
      nul = true;
    }
    ++i;
  }
  pair.value = line.substr(start, i - start);
  pair.escaped = escaped;
  pair.ascii = high < 0x80;
  pair.nul = nul;
  return i + 1;
}

// Appends `raw` to `out` with \" and \\ resolved (other backslashes kept).
void unescape_into(std::string_view raw, std::string& out) {
  for (size_t k = 0; k < raw.size(); ++k) {
    char c = raw[k];
    if (c == '\\' && k + 1 < raw.size() && (raw[k + 1] == '"' || raw[k + 1] == '\\')) c = raw[++k];
    out.push_back(c);
  }
}

// The next pair of `pairs` to fill, `used` of them being filled; its
// fields are left as they were, for the parser to set.
raw_pair& next_pair(std::vector<raw_pair>& pairs, size_t& used) {
  if (used == pairs.size()) pairs.emplace_back();
  return pairs[used++];
}

bool parse_pairs(std::string_view line, std::vector<raw_pair>& pairs, size_t& used,
                 std::string& message) {
  size_t i = skip_blanks(line, 0);
  while (i < line.size()) {
    if (line[i] != '[') {
      message = "unexpected text after a tag pair";
      return false;
    }
    raw_pair& pair = next_pair(pairs, used);
    pair.begin = i;
    i = skip_blanks(line, i + 1);
    size_t start = i;
    while (i < line.size() && is_name_char(line[i])) ++i;
    if (i == start) {
      message = "tag name expected after '['";
      return false;
    }
    pair.name = line.substr(start, i - start);
    i = skip_blanks(line, i);
    if (i >= line.size() || line[i] != '"') {
      message = "value of tag " + std::string(pair.name) + " must stand in double quotes";
      return false;
    }
    i = scan_quoted(line, i + 1, pair);
    if (i == std::string_view::npos) {
      message = "value of tag " + std::string(pair.name) + " is not closed by a double quote";
      return false;
    }
    i = skip_blanks(line, i);
    if (i >= line.size() || line[i] != ']') {
      message = "']' expected after the value of tag " + std::string(pair.name);
      return false;
    }
    pair.end = i + 1;
    i = skip_blanks(line, i + 1);
  }
  return true;
}

// [Name "value with "inner" quotes"]: the value runs to the quote before the
// closing bracket at the end of the line.
bool parse_loose_pair(std::string_view line, std::vector<raw_pair>& pairs, size_t& used) {
  size_t first = skip_blanks(line, 0);
  size_t last = line.size();
  while (last > first && is_blank_char(line[last - 1])) --last;
  if (last - first < 4 || line[last - 1] != ']') return false;
  size_t close = last - 2;
  while (close > first && is_blank_char(line[close])) --close;
  size_t i = skip_blanks(line, first + 1);
  size_t start = i;
  while (i < line.size() && is_name_char(line[i])) ++i;
  if (i == start) return false;
  size_t name_end = i;
  i = skip_blanks(line, i);
  if (i >= close || line[i] != '"' || line[close] != '"') return false;
  raw_pair& pair = next_pair(pairs, used);
  pair.begin = first;
  pair.end = last;
  pair.name = line.substr(start, name_end - start);
  pair.value = line.substr(i + 1, close - i - 1);
  pair.escaped = pair.nul = false;
  pair.ascii = true;
  for (char c : pair.value) {
    pair.escaped |= c == '\\';
    pair.ascii &= static_cast<unsigned char>(c) < 0x80;
    pair.nul |= c == 0;
  }
  return true;
}

// Parses a tag line into `pairs` from `used` on (see parse_tag_line).
bool parse_line(std::string_view line, std::vector<raw_pair>& pairs, size_t& used, bool& repaired,
                std::string& message) {
  repaired = false;
  size_t had = used;
  if (!parse_pairs(line, pairs, used, message)) {
    used = had;
    if (!parse_loose_pair(line, pairs, used)) return false;
    repaired = true;
  }
  for (size_t k = had; k < used; ++k) {
    if (pairs[k].nul) {
      message = "NUL byte in the value of tag " + std::string(pairs[k].name);
      used = had;
      return false;
    }
  }
  return true;
}

// ---- movetext -------------------------------------------------------------

bool is_termination(std::string_view token) {
  return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*";
}

// One tag of the game being read: where its name and unescaped value stand
// in the game's `bytes`.
struct tag_ref {
  uint32_t name_at, name_size, value_at, value_size;
  bool ascii;
};

// The game being read and the state of its movetext.
struct game_state {
  bool open = false;
  uint64_t offset = 0;
  uint64_t tags_end = 0;
  int64_t line = 0;
  std::string bytes;               // the names and values of its tags, one after the other
  std::vector<tag_ref> tags;       // in file order
  std::vector<int64_t> tag_lines;  // line of each of the game's tags, when strict
  bool bad = false;
  int64_t bad_line = 0;
  std::string bad_reason;
  bool in_brace = false;
  int64_t brace_line = 0;
  bool blank_in_brace = false;  // the last line inside the open comment was blank
  bool has_restart = false;     // a tag line after a blank line inside the open comment
  uint64_t restart_offset = 0;
  int64_t restart_line = 0;
  bool in_line_comment = false;  // after ';' up to the end of the line
  char token[8] = {};            // the last token outside comments (its first 8 bytes)
  size_t token_size = 0;
  bool token_open = false;  // the last token reaches the end of what was scanned
};

void mark_bad(game_state& g, int64_t line, std::string reason) {
  if (g.bad) return;
  g.bad = true;
  g.bad_line = line;
  g.bad_reason = std::move(reason);
  g.bytes.clear();
  g.tags.clear();
  g.tag_lines.clear();
}

std::string_view tag_name(const game_state& g, const tag_ref& t) {
  return std::string_view(g.bytes).substr(t.name_at, t.name_size);
}

// Appends a tag read from a tag line to the game.
void add_tag(game_state& g, const raw_pair& pair) {
  tag_ref t;
  t.name_at = static_cast<uint32_t>(g.bytes.size());
  t.name_size = static_cast<uint32_t>(pair.name.size());
  g.bytes.append(pair.name);
  t.value_at = static_cast<uint32_t>(g.bytes.size());
  if (pair.escaped)
    unescape_into(pair.value, g.bytes);
  else
    g.bytes.append(pair.value);
  t.value_size = static_cast<uint32_t>(g.bytes.size() - t.value_at);
  t.ascii = pair.ascii;
  g.tags.push_back(t);
}

// Takes in the last token of a stretch of movetext outside comments.
void take_tokens(game_state& g, std::string_view text, bool ends_token) {
  size_t e = text.size();
  while (e > 0 && is_blank_char(text[e - 1])) --e;
  if (e == 0) {
    if (!text.empty()) g.token_open = false;
    if (ends_token) g.token_open = false;
    return;
  }
  size_t s = e;
  while (s > 0 && !is_blank_char(text[s - 1])) --s;
  std::string_view token = text.substr(s, e - s);
  if (!(s == 0 && g.token_open)) g.token_size = 0;
  for (char c : token) {
    if (g.token_size < sizeof g.token) g.token[g.token_size] = c;
    if (g.token_size <= sizeof g.token) ++g.token_size;
  }
  g.token_open = e == text.size() && !ends_token;
}

bool last_token_ends_game(const game_state& g) {
  return g.token_size <= sizeof g.token &&
         is_termination(std::string_view(g.token, std::min(g.token_size, sizeof g.token)));
}

// Follows comments and tokens through a line or piece of movetext (the
// last one `r` returned).
void scan_moves(game_state& g, line_reader& r, const text_line& line, int64_t line_no) {
  std::string_view text = line.text;
  size_t pos = 0;
  while (pos < text.size() && !g.in_line_comment) {
    if (g.in_brace) {
      size_t close = find_in_line(r, found_byte::close_brace, text, pos);
      if (close == text.size()) return;
      g.in_brace = false;
      pos = close + 1;
      continue;
    }
    size_t i = std::min(find_in_line(r, found_byte::open_brace, text, pos),
                        find_in_line(r, found_byte::semicolon, text, pos));
    take_tokens(g, text.substr(pos, i - pos), i < text.size());
    if (i == text.size()) break;
    if (text[i] == '{') {
      g.in_brace = true;
      g.brace_line = line_no;
      g.blank_in_brace = false;
      g.has_restart = false;
    } else {
      g.in_line_comment = true;
    }
    pos = i + 1;
  }
  if (line.complete) {
    g.in_line_comment = false;
    g.token_open = false;
  }
}

enum class section { between, tags, tags_blank, moves };

// Index of the game's first tag named `name`, or -1.
long find_tag(const game_state& g, std::string_view name) {
  for (size_t k = 0; k < g.tags.size(); ++k)
    if (tag_name(g, g.tags[k]) == name) return static_cast<long>(k);
  return -1;
}

}  // namespace

bool parse_tag_line(std::string_view line, std::vector<pgn_tag_pair>& pairs, bool& repaired,
                    std::string& message) {
  thread_local std::vector<raw_pair> raw;  // kept from call to call, for its memory
  size_t used = 0;
  if (!parse_line(line, raw, used, repaired, message)) return false;
  for (size_t k = 0; k < used; ++k) {
    pgn_tag_pair& pair = pairs.emplace_back();
    pair.tag.name.assign(raw[k].name);
    unescape_into(raw[k].value, pair.tag.value);
    pair.begin = raw[k].begin;
    pair.end = raw[k].end;
  }
  return true;
}

std::string format_tag_pair(std::string_view name, std::string_view value) {
  std::string out;
  out.reserve(name.size() + value.size() + 6);
  out += '[';
  out += name;
  out += " \"";
  for (char c : value) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out += "\"]";
  return out;
}

namespace {

// Reads a source game by game for read_pgn. run() cuts the text into lines
// and hands each to the step for its kind: a tag line, a blank line,
// movetext, a line inside a brace comment; start_game and end_game open and
// close a game, no_game marks the game being read as a stretch that is no
// game (or stops a strict reading), end_of_text settles a comment left open.
class pgn_reader {
 public:
  pgn_reader(const pgn_source& source, bool strict, const pgn_handlers& handlers,
             pgn_text_info& info, pgn_error& error)
      : source_(source), strict_(strict), handlers_(handlers), info_(info), error_(error) {}
  ~pgn_reader() { give_back_buffer(std::move(r_.buffer)); }

  // Reads the whole source; false with the error set (see read_pgn).
  bool run();

 private:
  enum class kind { tag, other, moves };  // of the last whole line
  enum class at_end { done, read_again, failed };

  // One step per kind of line; false when reading stops (the error set).
  bool line_step(const text_line& line);
  bool tag_line(const text_line& line);
  void blank_line();
  void comment_line(const text_line& line, size_t first, bool blank);
  void movetext(const text_line& line);

  // The end of the text: a brace comment left open makes the game no game;
  // what follows the first tag line after a blank line inside it is read
  // again (read_again), as a reader that had not seen the '{' would.
  at_end end_of_text();

  void start_game(const text_line& line);
  void end_game();
  // The game being read cannot be a game: with strict, the error, and
  // false; else the game is handed on as a skipped stretch when it ends.
  bool no_game(int64_t line_no, std::string reason);

  const pgn_source& source_;
  const bool strict_;
  const pgn_handlers& handlers_;
  pgn_text_info& info_;
  pgn_error& error_;

  line_reader r_;
  bool newline_seen_ = false;
  section state_ = section::between;
  kind line_kind_ = kind::other;
  game_state g_;
  std::vector<raw_pair> pairs_;  // of the current tag line
  std::vector<pgn_tag_view> views_;
  std::unordered_set<std::string> strict_names_;  // the game's tag names, when strict
};

bool pgn_reader::run() {
  info_ = pgn_text_info{};
  r_.source = &source_;
  r_.buffer = take_buffer(LINE_BUFFER_SIZE);
  if (!fill_buffer(r_)) {
    error_ = {0, "read error"};
    return false;
  }
  if (r_.end >= 3 && std::memcmp(r_.buffer.data(), "\xEF\xBB\xBF", 3) == 0) {
    info_.bom = true;
    r_.begin = 3;
  }
  for (;;) {
    text_line line;
    bool failed = false;
    if (!next_line(r_, line, failed)) {
      if (failed) {
        error_ = {r_.line_no, "read error"};
        return false;
      }
      switch (end_of_text()) {
        case at_end::done:
          return true;
        case at_end::read_again:
          continue;
        case at_end::failed:
          return false;
      }
    }
    if (!newline_seen_ && !line.brk.empty()) {
      info_.newline.assign(line.brk);
      newline_seen_ = true;
    }
    if (line.continued) {
      if (line_kind_ == kind::moves) scan_moves(g_, r_, line, r_.line_no);
      continue;
    }
    if (!line_step(line)) return false;
  }
}

bool pgn_reader::line_step(const text_line& line) {
  std::string_view text = line.text;
  size_t first = skip_blanks(text, 0);
  bool blank = first == text.size() && line.complete;
  if (g_.open && g_.in_brace) {
    comment_line(line, first, blank);
    return true;
  }
  if (!text.empty() && text[0] == '%') {
    line_kind_ = kind::other;  // an escape line: read by no one
    return true;
  }
  if (first == text.size() && !line.complete) {
    // Blanks longer than the buffer: what follows on the line counts only
    // within movetext.
    line_kind_ = state_ == section::moves ? kind::moves : kind::other;
    return true;
  }
  if (blank) {
    blank_line();
    return true;
  }
  if (text[first] == '[') return tag_line(line);
  if (text[first] == ';' && state_ != section::moves) {
    line_kind_ = kind::other;  // a comment line before the movetext
    return true;
  }
  movetext(line);
  return true;
}

bool pgn_reader::tag_line(const text_line& line) {
  const int64_t line_no = r_.line_no;
  std::string_view text = line.text;
  line_kind_ = kind::tag;
  size_t used = 0;
  bool parsed = false, repaired = false;
  std::string message;
  if (line.complete) parsed = parse_line(text, pairs_, used, repaired, message);
  bool new_game = state_ == section::between || state_ == section::moves;
  // After blank lines, a tag line goes on with the game's tag section
  // unless it names a tag the game has (or the section so far is broken).
  if (state_ == section::tags_blank && parsed) {
    new_game = g_.bad;
    for (size_t k = 0; k < used; ++k)
      if (find_tag(g_, pairs_[k].name) >= 0) new_game = true;
  }
  if (new_game) start_game(line);
  state_ = section::tags;
  if (!line.complete) {
    if (!no_game(line_no, "tag line longer than " + std::to_string(LINE_BUFFER_SIZE) + " bytes"))
      return false;
  } else if (!parsed) {
    if (!no_game(line_no, message)) return false;
  } else if (repaired && strict_) {
    return no_game(line_no, "value of tag " + std::string(pairs_[0].name) +
                                " holds a double quote that is not escaped");
  }
  if (g_.bad) return true;
  for (size_t k = 0; k < used; ++k) {
    const raw_pair& pair = pairs_[k];
    if (strict_) {
      if (!strict_names_.emplace(pair.name).second)
        return no_game(
            line_no,
            "tag " + std::string(pair.name) + " given twice in one game (first on line " +
                std::to_string(g_.tag_lines[static_cast<size_t>(find_tag(g_, pair.name))]) + ")");
      g_.tag_lines.push_back(line_no);
    }
    add_tag(g_, pair);
  }
  g_.tags_end = line.offset + text.size() + line.brk.size();
  if (g_.tags_end - g_.offset > PGN_MAX_TAG_SECTION &&
      !no_game(line_no,
               "tag section longer than " + std::to_string(PGN_MAX_TAG_SECTION) + " bytes"))
    return false;
  return true;
}

void pgn_reader::blank_line() {
  line_kind_ = kind::other;
  if (state_ == section::tags) state_ = section::tags_blank;
  if (state_ == section::moves && last_token_ends_game(g_)) {
    end_game();
    state_ = section::between;
  }
}

void pgn_reader::comment_line(const text_line& line, size_t first, bool blank) {
  std::string_view text = line.text;
  line_kind_ = kind::moves;
  if (g_.blank_in_brace && !g_.has_restart && first < text.size() && text[first] == '[' &&
      line.complete) {
    bool repaired;
    std::string message;
    size_t used = 0;
    if (parse_line(text, pairs_, used, repaired, message) && !repaired) {
      g_.has_restart = true;
      g_.restart_offset = line.offset;
      g_.restart_line = r_.line_no;
    }
  }
  g_.blank_in_brace = blank;
  scan_moves(g_, r_, line, r_.line_no);
}

void pgn_reader::movetext(const text_line& line) {
  if (state_ == section::between) start_game(line);
  state_ = section::moves;
  line_kind_ = kind::moves;
  scan_moves(g_, r_, line, r_.line_no);
}

pgn_reader::at_end pgn_reader::end_of_text() {
  if (g_.open && g_.in_brace) {
    std::string reason =
        "comment opened with '{' on line " + std::to_string(g_.brace_line) + " is never closed";
    if (strict_) {
      error_ = {g_.brace_line, "comment opened with '{' is never closed"};
      return at_end::failed;
    }
    mark_bad(g_, g_.brace_line, reason);
    bool restart = g_.has_restart;
    uint64_t offset = g_.restart_offset;
    int64_t line_no = g_.restart_line;
    end_game();
    if (restart) {
      // What follows the first tag line after a blank line in the comment is read again.
      if (!source_.seek(offset)) {
        error_ = {line_no, "read error"};
        return at_end::failed;
      }
      start_reading(r_, offset, line_no - 1);
      state_ = section::between;
      return at_end::read_again;
    }
  }
  end_game();
  return at_end::done;
}

void pgn_reader::start_game(const text_line& line) {
  end_game();
  // The game's buffers keep their memory from game to game.
  std::string bytes = std::move(g_.bytes);
  std::vector<tag_ref> tags = std::move(g_.tags);
  std::vector<int64_t> tag_lines = std::move(g_.tag_lines);
  g_ = game_state{};
  bytes.clear();
  tags.clear();
  tag_lines.clear();
  g_.bytes = std::move(bytes);
  g_.tags = std::move(tags);
  g_.tag_lines = std::move(tag_lines);
  g_.open = true;
  strict_names_.clear();
  g_.offset = line.offset;
  g_.tags_end = line.offset;
  g_.line = r_.line_no;
}

void pgn_reader::end_game() {
  if (!g_.open) return;
  if (g_.bad) {
    if (handlers_.skipped) handlers_.skipped({g_.offset, g_.bad_line, g_.bad_reason});
  } else {
    views_.resize(g_.tags.size());
    std::string_view bytes = g_.bytes;
    for (size_t k = 0; k < g_.tags.size(); ++k) {
      const tag_ref& t = g_.tags[k];
      views_[k] = {bytes.substr(t.name_at, t.name_size), bytes.substr(t.value_at, t.value_size),
                   t.ascii};
      if (t.ascii) continue;
      info_.non_ascii = true;
      if (info_.utf8 && !is_utf8(views_[k].value)) info_.utf8 = false;
      vote_encoding(views_[k].value, info_.latin_votes, info_.cyrillic_votes);
    }
    if (handlers_.game) handlers_.game({views_, g_.offset, g_.tags_end, g_.line});
  }
  g_.open = false;
}

bool pgn_reader::no_game(int64_t line_no, std::string reason) {
  if (strict_) {
    error_ = {line_no, std::move(reason)};
    return false;
  }
  mark_bad(g_, line_no, std::move(reason));
  return true;
}

}  // namespace

bool read_pgn(const pgn_source& source, bool strict, const pgn_handlers& handlers,
              pgn_text_info& info, pgn_error& error) {
  return pgn_reader(source, strict, handlers, info, error).run();
}

bool parse_pgn(std::string_view text, pgn_file& out, pgn_error& error, bool strict) {
  out = pgn_file{};
  uint64_t pos = 0;
  pgn_source source;
  source.read = [&](char* buffer, size_t size) -> long long {
    size_t n = static_cast<size_t>(std::min<uint64_t>(size, text.size() - pos));
    if (n > 0) std::memcpy(buffer, text.data() + pos, n);
    pos += n;
    return static_cast<long long>(n);
  };
  source.seek = [&](uint64_t offset) {
    if (offset > text.size()) return false;
    pos = offset;
    return true;
  };
  pgn_handlers handlers;
  handlers.game = [&](const pgn_game_view& view) {
    pgn_game& game = out.games.emplace_back();
    for (const pgn_tag_view& tag : view.tags)
      game.tags.push_back({std::string(tag.name), std::string(tag.value)});
    game.offset = view.offset;
    game.tags_end = view.tags_end;
    game.line = view.line;
  };
  handlers.skipped = [&](const pgn_skipped& skipped) { out.skipped.push_back(skipped); };
  return read_pgn(source, strict, handlers, out.info, error);
}
