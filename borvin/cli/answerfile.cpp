// Review and answers files: escaping, reading, appending, writing.
#include "cli/answerfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pgn/textcode.h"

namespace {

std::string errno_text() {
  return std::strerror(errno);
}

// The fields of one line, split at tabs (still escaped).
std::vector<std::string_view> split_fields(std::string_view line) {
  // Always returns at least one field: an empty line gives one empty field and a trailing tab
  // gives an empty last field, e.g. "a\t" gives "a" and "".
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

std::string_view trim_blanks(std::string_view text) {
  // An all-blank or empty text has no non-blank position, so it yields an empty view.
  size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
  return b == std::string_view::npos ? std::string_view() : text.substr(b, e - b + 1);
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Where the header puts `name` and `answer`; false when it lacks one, with
// the missing column's name in `missing`.
bool header_columns(std::string_view header, size_t& name_column, size_t& answer_column,
                    std::string& missing) {
  std::vector<std::string_view> fields = split_fields(header);
  // The first column whose trimmed, lower-cased header matches is taken; a miss returns
  // fields.size(), which the caller uses as "absent".
  auto find = [&](std::string_view column) {
    for (size_t i = 0; i < fields.size(); ++i)
      if (lower_ascii(trim_blanks(fields[i])) == column) return i;
    return fields.size();
  };
  name_column = find("name");
  answer_column = find("answer");
  if (answer_column == fields.size()) missing = "answer";
  // Checked after "answer", so when both columns are missing the message names "name". `missing`
  // must be empty on entry for the result to be right.
  if (name_column == fields.size()) missing = "name";
  return missing.empty();
}

// Reads the answer field: an identifier, skip or stop. False for anything else.
bool parse_answer(std::string_view text, file_answer& answer) {
  // Keywords ignore letter case; the caller has already trimmed the blanks around the text.
  std::string word = lower_ascii(text);
  if (word == "skip") {
    answer.kind = answer_kind::skip;
    return true;
  }
  if (word == "stop") {
    answer.kind = answer_kind::stop;
    return true;
  }
  // Only plain digits are accepted, with no sign; the bound check on each step stops before int64
  // can overflow, and leading zeros are allowed, so "007" reads as 7.
  int64_t id = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    id = id * 10 + (c - '0');
    if (id > INT32_MAX) return false;
  }
  // Empty text and all-zero text such as "000" both end here as 0 and are rejected.
  if (id == 0) return false;
  answer.kind = answer_kind::fide_id;
  answer.fide_id = static_cast<int32_t>(id);
  return true;
}

bool read_whole(const std::string& path, std::string& text, std::string& message) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    message = path + ": cannot open: " + errno_text();
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    message = path + ": cannot read: " + errno_text();
    return false;
  }
  return true;
}

bool looks_utf16(std::string_view text) {
  if (text.size() >= 2 &&
      ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF')))
    return true;
  // Without a byte-order mark: ASCII text in UTF-16 has a NUL in every
  // other byte of its first characters.
  size_t n = std::min<size_t>(text.size(), 64) & ~size_t{1};
  // n is the first 64 bytes or fewer, rounded down to even; a flag needs NULs in at least three
  // quarters of the even or of the odd bytes, e.g. 24 of 32 when n is 64.
  if (n < 4) return false;
  size_t even = 0, odd = 0;
  for (size_t i = 0; i < n; i += 2) {
    even += text[i] == '\0';
    odd += text[i + 1] == '\0';
  }
  return even * 4 >= n * 3 / 2 || odd * 4 >= n * 3 / 2;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // Writes may be partial, so the loop advances by what was written; EINTR is retried, and a
    // zero-byte write counts as a failure so the loop cannot spin.
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Appends `text` to `out` escaped as escape_field does: the runs between the
// characters to escape in one piece.
void append_escaped(std::string& out, std::string_view text) {
  size_t from = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* escaped;
    switch (text[i]) {
      case '\t':
        escaped = "\\t";
        break;
      case '\n':
        escaped = "\\n";
        break;
      case '\r':
        escaped = "\\r";
        break;
      case '\\':
        escaped = "\\\\";
        break;
      default:
        continue;
    }
    // Copies the unescaped run before this character in one append, then the two-character escape.
    out.append(text.substr(from, i - from));
    out += escaped;
    from = i + 1;
  }
  out.append(text.substr(from));
}

}  // namespace

std::string escape_field(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(out, text);
  return out;
}

// Escapes are read left to right, so "\\\\t" gives a backslash followed by 't', not a tab.
bool unescape_field(std::string_view field, std::string& out) {
  out.clear();
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out += field[i];
      continue;
    }
    if (++i == field.size()) return false;
    switch (field[i]) {
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        return false;
    }
  }
  return true;
}

bool read_answers_file(const std::string& path, answer_book& book, std::string& message) {
  // Resetting the book first means any failure leaves it empty apart from its path.
  book = answer_book{};
  book.path = path;
  std::string text;
  if (!read_whole(path, text, message)) return false;
  // Checked before the NUL test, because UTF-16 text is full of NUL bytes and would otherwise get
  // the less helpful message.
  if (looks_utf16(text)) {
    message = path + ": the file is UTF-16 text; save it as UTF-8";
    return false;
  }
  if (size_t nul = text.find('\0'); nul != std::string::npos) {
    // The line number counts the newlines before the NUL, e.g. a NUL on the third line reports
    // ":3:".
    message = path + ":" + std::to_string(1 + std::count(text.begin(), text.begin() + nul, '\n')) +
              ": a NUL byte: this is not a text file";
    return false;
  }
  std::string_view rest(text);
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);

  size_t name_column = 0, answer_column = 0;
  bool have_header = false;
  // The last line is handled even without a closing newline; line numbers count blank lines too,
  // so they match an editor's.
  for (int64_t line_no = 1; !rest.empty(); ++line_no) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto fail = [&](const std::string& reason) {
      message = path + ":" + std::to_string(line_no) + ": " + reason;
      return false;
    };
    if (!is_utf8(line)) return fail("not UTF-8 text");
    if (trim_blanks(line).empty()) continue;
    if (!have_header) {
      std::string missing;
      if (!header_columns(line, name_column, answer_column, missing))
        return fail("the header row has no \"" + missing + "\" column");
      have_header = true;
      continue;
    }
    std::vector<std::string_view> fields = split_fields(line);
    // Extra fields beyond the two columns are ignored; a short row is an error rather than a
    // missing answer.
    if (name_column >= fields.size()) return fail("the row has no \"name\" field");
    if (answer_column >= fields.size()) return fail("the row has no \"answer\" field");
    file_answer answer;
    std::string answer_text;
    if (!unescape_field(fields[name_column], answer.name) ||
        !unescape_field(fields[answer_column], answer_text))
      return fail("a backslash that is not \\t, \\n, \\r or \\\\");
    std::string_view given = trim_blanks(answer_text);
    // A row with a blank answer adds nothing and does not remove an earlier answer for the same
    // name.
    if (given.empty()) continue;
    if (!parse_answer(given, answer))
      return fail("the answer \"" + std::string(given) +
                  "\" is not a FIDE identifier (a number above 0), skip or stop");
    answer.line = line_no;
    // The key is the Windows-1251 form so that find_answer matches names passed in that code page;
    // insert_or_assign lets a later row replace an earlier one.
    std::string key = utf8_to_cp1251(answer.name);
    book.by_name.insert_or_assign(std::move(key), std::move(answer));
  }
  return true;
}

file_answer* find_answer(answer_book& book, std::string_view cp1251_name) {
  // The returned pointer points into the map and stays usable while the entry exists; callers mark
  // `used` through it.
  if (book.by_name.empty()) return nullptr;
  auto it = book.by_name.find(std::string(cp1251_name));
  return it == book.by_name.end() ? nullptr : &it->second;
}

std::vector<const file_answer*> unused_answers(const answer_book& book) {
  std::vector<const file_answer*> unused;
  for (const auto& entry : book.by_name)
    if (!entry.second.used) unused.push_back(&entry.second);
  // The map has no order, so sorting by line number restores the order in the file.
  std::sort(unused.begin(), unused.end(),
            [](const file_answer* a, const file_answer* b) { return a->line < b->line; });
  return unused;
}

bool open_answer_log(const std::string& path, answer_log& log, std::string& message) {
  // Closes any descriptor left from an earlier call before the struct is reset.
  close_answer_log(log);
  log = answer_log{};
  log.path = path;
  std::string text;
  std::error_code ec;
  // An error while checking counts as "does not exist", and the later open with O_CREAT then
  // decides.
  bool exists = std::filesystem::exists(path, ec);
  if (exists && !read_whole(path, text, message)) return false;
  std::string_view rest(text);
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  std::string start;  // written before the first row
  if (trim_blanks(rest).find_first_not_of("\r\n") == std::string_view::npos) {
    start = "name\tanswer\n";  // a new file, or one with nothing in it
  } else {
    size_t first = rest.find_first_not_of("\r\n \t");
    // The header is the line holding the first non-blank character, so blank lines before it are
    // passed over.
    size_t line_start = rest.rfind('\n', first);
    line_start = line_start == std::string_view::npos ? 0 : line_start + 1;
    size_t end = rest.find('\n', line_start);
    std::string_view header = rest.substr(line_start, end - line_start);
    if (!header.empty() && header.back() == '\r') {
      header.remove_suffix(1);
      log.newline = "\r\n";
    }
    std::string missing;
    if (!header_columns(header, log.name_column, log.answer_column, missing)) {
      message = path + ":1: the header row has no \"" + missing + "\" column";
      return false;
    }
    // A file whose last row has no line end gets one first, so the next row starts on its own
    // line.
    if (text.back() != '\n') start = log.newline;  // the last row gets its line end
  }
  // O_APPEND makes every write land at the current end of the file.
  log.fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (log.fd < 0) {
    message = path + ": cannot open for appending: " + errno_text();
    return false;
  }
  if (!start.empty() && !write_all(log.fd, start)) {
    message = path + ": cannot write: " + errno_text();
    close_answer_log(log);
    return false;
  }
  return true;
}

bool append_answer(answer_log& log, std::string_view name, std::string_view answer,
                   std::string& message) {
  if (log.fd < 0) {
    message = log.path + ": not open";
    return false;
  }
  // The row has as many fields as the higher of the two columns needs; the other columns stay
  // empty.
  size_t columns = std::max(log.name_column, log.answer_column) + 1;
  std::string row;
  for (size_t i = 0; i < columns; ++i) {
    if (i) row += '\t';
    if (i == log.name_column) row += escape_field(name);
    if (i == log.answer_column) row += escape_field(answer);
  }
  // The row is built in full before any write, so it goes out through one write_all call.
  row += log.newline;
  if (!write_all(log.fd, row)) {
    message = log.path + ": cannot write: " + errno_text();
    return false;
  }
  return true;
}

void close_answer_log(answer_log& log) {
  if (log.fd >= 0) ::close(log.fd);
  // Resetting to -1 makes a second close and a later append_answer see the log as closed.
  log.fd = -1;
}

bool write_review_file(const std::string& path, const std::vector<review_row>& rows,
                       std::string& message) {
  size_t widest = 0;
  // The widest row sets how many id and candidate column pairs the header lists; shorter rows are
  // not padded.
  for (const review_row& row : rows) widest = std::max(widest, row.candidates.size());
  std::string temporary = path + ".borvin-new-" + std::to_string(::getpid());
  // O_EXCL makes creation fail if a file of this process-specific temporary name already exists.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    message = path + ": cannot create: " + errno_text();
    return false;
  }
  std::string out = "name\tsides\tresult\tanswer";
  for (size_t i = 1; i <= widest; ++i)
    out += "\tid" + std::to_string(i) + "\tcandidate" + std::to_string(i);
  out += '\n';
  bool ok = true;
  for (const review_row& row : rows) {
    append_escaped(out, row.name);
    out += '\t';
    append_escaped(out, row.sides);
    out += '\t';
    out += row.result;
    out += '\t';
    append_escaped(out, row.answer);
    for (const review_candidate& c : row.candidates) {
      out += '\t';
      if (c.fide_id > 0) out += std::to_string(c.fide_id);
      out += '\t';
      append_escaped(out, c.text);
    }
    out += '\n';
    // The buffer is flushed every 64 KiB; once a write fails, the && leaves later writes undone.
    if (out.size() >= (1u << 16)) {
      ok = ok && write_all(fd, out);
      out.clear();
    }
  }
  // fsync before rename makes the new contents durable before they replace the old file.
  ok = ok && write_all(fd, out) && ::fsync(fd) == 0;
  // errno is saved before close, which could overwrite it; a failing close also fails the whole
  // write.
  int saved = errno;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    saved = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    message = path + ": cannot write: " + std::strerror(saved);
  }
  return ok;
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  // equivalent needs both paths to exist; for a path not yet created, the fallback compares the
  // normalised paths.
  if (std::filesystem::equivalent(a, b, ec)) return true;
  std::error_code ea, eb;
  auto ca = std::filesystem::weakly_canonical(a, ea), cb = std::filesystem::weakly_canonical(b, eb);
  return !ea && !eb && ca == cb;
}
