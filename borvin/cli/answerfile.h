// The review file that `tag-all --review` writes and the answers file that
// `tag-all --answers` and `tag --answers` read and append to. Both are
// tab-separated UTF-8 text with a header row; a review file with its answer
// column filled in is an answers file. Fields escape a tab, a line end and a
// backslash as \t, \n (\r for a carriage return) and \\.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A field as written: tab, CR, LF and backslash escaped.
std::string escape_field(std::string_view text);

// A field as read back: \t, \n, \r and \\ resolved. False (with `out`
// unspecified) for any other backslash sequence or a lone backslash at the end.
bool unescape_field(std::string_view field, std::string& out);

// ---- answers ----------------------------------------------------------------

enum class answer_kind { fide_id, skip, stop };

// One decision of an answers file.
struct file_answer {
  answer_kind kind = answer_kind::skip;
  int32_t fide_id = 0;  // for fide_id: a positive identifier
  std::string name;     // the name as the file gives it (UTF-8, unescaped)
  int64_t line = 0;     // the line it was read from (1-based)
  bool used = false;    // set by whoever applies it
};

// The answers of a file, by name as the plug-in sees it: the UTF-8 name
// converted to Windows-1251 as the host converts a UTF-8 file's names (a
// character the code page lacks becomes '?'). A name answered twice keeps
// its last answer.
struct answer_book {
  std::string path;
  std::unordered_map<std::string, file_answer> by_name;
};

// Reads an answers file: a header row naming the columns (`name` and
// `answer` are needed, any others are ignored), then one row per name; blank
// lines are skipped, rows with an empty answer give none. An answer is a
// FIDE identifier (digits), `skip` or `stop` (letter case ignored, blanks
// around it too). A UTF-8 byte-order mark and CR LF line ends are accepted.
// An empty file holds no answers. False with `message` set ("PATH: reason"
// or "PATH:LINE: reason") for a file that cannot be read, is UTF-16, holds a
// NUL byte or text that is not UTF-8, has no such columns, a row without a
// name or answer field, a bad escape or an answer that is none of the three.
bool read_answers_file(const std::string& path, answer_book& book, std::string& message);

// The answer for a name in Windows-1251, or null when the book has none.
file_answer* find_answer(answer_book& book, std::string_view cp1251_name);

// The book's answers no window used, in file order.
std::vector<const file_answer*> unused_answers(const answer_book& book);

// ---- answers kept as they are given ------------------------------------------

// An answers file open for appending: each answer is written at once.
struct answer_log {
  std::string path;
  int fd = -1;
  size_t name_column = 0, answer_column = 1;  // where the file's header puts them
  std::string newline = "\n";                 // the file's own line end
};

// Opens `path` for appending, creating it with the header "name<TAB>answer"
// when missing or empty. An existing file's header decides where the name
// and the answer go, and its line end is kept. False with `message` set
// when the file cannot be opened or its header lacks either column.
bool open_answer_log(const std::string& path, answer_log& log, std::string& message);

// Appends one row (`name` UTF-8, `answer` "skip" or an identifier) with a
// single write, so a run stopped right after it keeps the whole row.
bool append_answer(answer_log& log, std::string_view name, std::string_view answer,
                   std::string& message);

// Closes the file; harmless when it is not open.
void close_answer_log(answer_log& log);

// ---- the review -------------------------------------------------------------

struct review_candidate {
  int32_t fide_id = 0;  // 0 when the row offered no identifier
  std::string text;     // UTF-8
};

// One name the batch left undecided, stopped at, or settled by its first
// candidate.
struct review_row {
  std::string name;    // UTF-8
  std::string sides;   // the places an answer tags, e.g. "3W 17B"
  std::string result;  // window, none, anonymous, stop, first
  std::string answer;  // empty, an identifier, or skip
  std::vector<review_candidate> candidates;
};

// Writes the rows under the header name, sides, result, answer, id1,
// candidate1, ... (as many pairs as the widest row has) to `path`, as a
// complete new file renamed over any old one. False with `message` set on
// failure; an old file is then unchanged.
bool write_review_file(const std::string& path, const std::vector<review_row>& rows,
                       std::string& message);

// True when `a` and `b` name the same file (the same path, or one file
// reached two ways).
bool same_file(const std::string& a, const std::string& b);
