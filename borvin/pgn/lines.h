// Text cut into lines at LF, CR LF or a lone CR, read through a buffer of
// fixed size, so a text of any size and any line length is read in
// constant memory: a line longer than the buffer arrives in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

struct pgn_source;

// An allocator whose new elements are left as they are, not zeroed: a
// buffer of bytes about to be overwritten costs no pass over its memory
// (a 1 MiB buffer for a text of a few bytes touches only the pages read).
template <typename T>
struct uninitialized_allocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = uninitialized_allocator<U>;
  };
  uninitialized_allocator() = default;
  template <typename U>
  uninitialized_allocator(const uninitialized_allocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// Bytes that resize() does not zero.
using byte_buffer = std::vector<char, uninitialized_allocator<char>>;

// Size of a line_reader's buffer: the longest line that arrives whole.
constexpr size_t LINE_BUFFER_SIZE = size_t{1} << 20;

// One line, or one piece of a line longer than the buffer.
struct text_line {
  std::string_view text;   // without its line break
  std::string_view brk;    // "\n", "\r\n", "\r", or "" at the end of the text or of a piece
  uint64_t offset = 0;     // of the first byte of `text`
  bool continued = false;  // a later piece of a long line
  bool complete = true;    // the line ends with this piece
};

// Reads lines from `source` through `buffer`; the caller sets `source` and
// sizes `buffer` (LINE_BUFFER_SIZE bytes; the pieces of a long line are that long).
struct line_reader {
  const pgn_source* source = nullptr;
  byte_buffer buffer;
  size_t begin = 0, end = 0;  // unread bytes
  uint64_t base = 0;          // offset of buffer[0] in the text
  bool at_end = false;
  bool in_line = false;  // the last piece did not end its line
  // What the last search for each byte of find_in_line found: its first
  // occurrence at `at` (`found`), or none before `at`.
  struct next_byte {
    size_t at = 0;
    bool found = false;
    bool known = false;
  };
  next_byte next[5];
  int64_t line_no = 0;  // line of the last piece returned
};

// Makes `r` read from `offset` of its source on, counting lines from
// `line_no` + 1; the source must stand at `offset`.
void start_reading(line_reader& r, uint64_t offset, int64_t line_no);

// Moves the unread bytes to the front of the buffer and reads until it is
// full or the source ends; false on a read failure.
bool fill_buffer(line_reader& r);

// The next line or piece; false at the end of the text or on a read failure
// (then `failed` is set). `line` points into the buffer until the next call.
bool next_line(line_reader& r, text_line& line, bool& failed);

// The bytes find_in_line looks for, each with its own slot in line_reader::next.
enum class found_byte { lf, cr, open_brace, close_brace, semicolon };

// Looks for the `which` byte from index `at` of the buffer on, up to
// `line_end` or a stretch of FIND_AHEAD bytes, whichever lies further, and
// notes what it found (the search behind find_in_line).
constexpr size_t FIND_AHEAD = size_t{16} << 10;
void find_next(line_reader& r, found_byte which, size_t at, size_t line_end);

// Offset of the first `which` byte in the line or piece `text` (returned by
// the last next_line of `r`) at or after `from`, or its size. A search looks
// on past the line (a stretch that stays in the processor's cache) and
// remembers what it found, so lines without the byte mostly cost no search.
inline size_t find_in_line(line_reader& r, found_byte which, std::string_view text, size_t from) {
  line_reader::next_byte& n = r.next[static_cast<int>(which)];
  const size_t line_at = static_cast<size_t>(text.data() - r.buffer.data());
  const size_t at = line_at + from, line_end = line_at + text.size();
  if (!n.known || n.at < at || (!n.found && n.at < line_end)) find_next(r, which, at, line_end);
  return n.found && n.at < line_end ? n.at - line_at : text.size();
}

// Offset of the first `a` or `b` in `text` from `pos`, or its size.
size_t first_of_two(std::string_view text, size_t pos, char a, char b);

// Where the line of `text` that starts at `pos` ends (`cut`) and where the
// next one starts (`next`, past its LF, CR LF or CR).
struct line_cut {
  size_t cut = 0;
  size_t next = 0;
};
line_cut cut_line(std::string_view text, size_t pos);
