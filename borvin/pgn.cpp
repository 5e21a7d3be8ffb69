// PGN reader and writer. The reader works line by line: a line that begins
// with '[' (outside a brace comment) is a tag line and starts a game when the
// previous line was not a tag line; the other lines are movetext, kept as
// they stand, up to the next tag line or the first blank line after the
// game's result.
#include "pgn.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

namespace {

bool is_blank_char(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool is_blank_line(std::string_view line) {
  for (char c : line)
    if (!is_blank_char(c)) return false;
  return true;
}

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

size_t skip_blanks(std::string_view line, size_t i) {
  while (i < line.size() && is_blank_char(line[i])) ++i;
  return i;
}

// Parses the tag pairs of one tag line into `tags`; false with `message` set
// when the line is not a sequence of [Name "value"] pairs.
bool parse_tag_line(std::string_view line, std::vector<pgn_tag>& tags, std::string& message) {
  size_t i = skip_blanks(line, 0);
  while (i < line.size()) {
    if (line[i] != '[') {
      message = "unexpected text after a tag pair";
      return false;
    }
    i = skip_blanks(line, i + 1);
    size_t start = i;
    while (i < line.size() && is_name_char(line[i])) ++i;
    if (i == start) {
      message = "tag name expected after '['";
      return false;
    }
    pgn_tag tag;
    tag.name.assign(line.substr(start, i - start));
    i = skip_blanks(line, i);
    if (i >= line.size() || line[i] != '"') {
      message = "value of tag " + tag.name + " must stand in double quotes";
      return false;
    }
    ++i;
    bool closed = false;
    while (i < line.size()) {
      char c = line[i++];
      if (c == '"') {
        closed = true;
        break;
      }
      if (c == '\0') {
        message = "NUL byte in the value of tag " + tag.name;
        return false;
      }
      if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
      tag.value.push_back(c);
    }
    if (!closed) {
      message = "value of tag " + tag.name + " is not closed by a double quote";
      return false;
    }
    i = skip_blanks(line, i);
    if (i >= line.size() || line[i] != ']') {
      message = "']' expected after the value of tag " + tag.name;
      return false;
    }
    i = skip_blanks(line, i + 1);
    tags.push_back(std::move(tag));
  }
  return true;
}

// Follows brace comments through one movetext line and keeps the last token
// outside comments in `last_token`. A ';' comment runs to the end of the
// line; a '%' line is an escape line and holds neither tokens nor comments.
void scan_movetext(std::string_view line, int line_no, bool& in_brace, int& brace_line,
                   std::string& last_token) {
  if (!in_brace && !line.empty() && line[0] == '%') return;
  std::string token;
  bool in_token = false;
  for (char c : line) {
    if (in_brace) {
      if (c == '}') in_brace = false;
      continue;
    }
    if (c == '{') {
      in_brace = true;
      brace_line = line_no;
      in_token = false;
    } else if (c == ';') {
      break;
    } else if (is_blank_char(c)) {
      in_token = false;
    } else {
      if (!in_token) token.clear();
      in_token = true;
      token.push_back(c);
      last_token = token;
    }
  }
}

bool is_termination(std::string_view token) {
  return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*";
}

// Joins the collected movetext lines, leaving out blank lines at the end.
std::string join_movetext(std::vector<std::string_view>& lines, const std::string& newline) {
  while (!lines.empty() && is_blank_line(lines.back())) lines.pop_back();
  std::string text;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (k) text += newline;
    text.append(lines[k]);
  }
  lines.clear();
  return text;
}

void append_escaped(std::string& out, const std::string& value) {
  for (char c : value) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
}

}  // namespace

bool parse_pgn(std::string_view text, pgn_file& out, pgn_error& error) {
  out = pgn_file{};
  size_t first_break = text.find('\n');
  if (first_break != std::string_view::npos && first_break > 0 && text[first_break - 1] == '\r')
    out.newline = "\r\n";

  enum { BETWEEN, TAGS, MOVES } state = BETWEEN;
  std::vector<std::string_view> moves;
  std::map<std::string, int> tag_lines;  // tag name -> line, within the current game
  bool in_brace = false;
  int brace_line = 0;
  std::string last_token;  // of the current game's movetext, outside comments
  int line_no = 0;

  auto finish_game = [&] {
    if (!out.games.empty()) out.games.back().movetext = join_movetext(moves, out.newline);
  };
  auto start_game = [&] {
    finish_game();
    out.games.emplace_back();
    out.games.back().line = line_no;
    tag_lines.clear();
    last_token.clear();
  };

  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = next;
    ++line_no;

    size_t first = skip_blanks(line, 0);
    if (!in_brace && first < line.size() && line[first] == '[') {
      if (state != TAGS) start_game();
      state = TAGS;
      std::vector<pgn_tag> tags;
      std::string message;
      if (!parse_tag_line(line, tags, message)) {
        error = {line_no, message};
        return false;
      }
      for (pgn_tag& tag : tags) {
        auto [it, fresh] = tag_lines.emplace(tag.name, line_no);
        if (!fresh) {
          error = {line_no, "tag " + tag.name + " given twice in one game (first on line " +
                                std::to_string(it->second) + ")"};
          return false;
        }
        out.games.back().tags.push_back(std::move(tag));
      }
      continue;
    }
    if (is_blank_line(line) && !in_brace) {
      // A blank line after the result ends the game; one inside the moves is kept.
      if (state == TAGS) state = MOVES;
      if (state == MOVES && !moves.empty()) {
        if (is_termination(last_token))
          state = BETWEEN;
        else
          moves.push_back(line);
      }
      continue;
    }
    if (state == BETWEEN) start_game();
    state = MOVES;
    moves.push_back(line);
    scan_movetext(line, line_no, in_brace, brace_line, last_token);
  }
  if (in_brace) {
    error = {brace_line, "comment opened with '{' is never closed"};
    return false;
  }
  finish_game();
  return true;
}

std::string format_pgn(const pgn_file& file) {
  std::string out;
  for (const pgn_game& game : file.games) {
    for (const pgn_tag& tag : game.tags) {
      out += '[';
      out += tag.name;
      out += " \"";
      append_escaped(out, tag.value);
      out += "\"]";
      out += file.newline;
    }
    out += file.newline;
    if (!game.movetext.empty()) {
      out += game.movetext;
      out += file.newline;
    }
    out += file.newline;
  }
  return out;
}

bool read_pgn_file(const std::string& path, pgn_file& out, std::string& message) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    message = path + ": is a folder, not a PGN file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    message = path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    message = path + ": read error";
    return false;
  }
  pgn_error error;
  if (!parse_pgn(text, out, error)) {
    message = path + ":" + std::to_string(error.line) + ": " + error.message;
    return false;
  }
  return true;
}

bool write_pgn_file(const std::string& path, const pgn_file& file, std::string& message) {
  namespace fs = std::filesystem;
  const std::string temp = path + ".borvin-new";
  std::string text = format_pgn(file);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      message = temp + ": cannot create: " + std::strerror(errno);
      return false;
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temp, ignored);
      message = temp + ": write error";
      return false;
    }
  }
  std::error_code ec;
  fs::file_status old = fs::status(path, ec);
  if (!ec && fs::exists(old)) fs::permissions(temp, old.permissions(), ec);
  fs::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    message = path + ": cannot replace: " + ec.message();
    return false;
  }
  return true;
}
