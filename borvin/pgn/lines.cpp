// Cutting text into lines from a buffer of fixed size.
#include "pgn/lines.h"

#include <algorithm>
#include <cstring>

#include "pgn/pgn.h"

// Offset of the first `a` or `b` in `text` from `pos`, or its size.
size_t first_of_two(std::string_view text, size_t pos, char a, char b) {
  const char* begin = text.data() + pos;
  size_t n = text.size() - pos;
  const void* pa = std::memchr(begin, a, n);
  size_t at = pa ? static_cast<size_t>(static_cast<const char*>(pa) - begin) : n;
  const void* pb = std::memchr(begin, b, at);
  if (pb) at = static_cast<size_t>(static_cast<const char*>(pb) - begin);
  return pos + at;
}

namespace {

thread_local byte_buffer kept_buffer;

}  // namespace

byte_buffer take_buffer(size_t size) {
  byte_buffer buffer;
  buffer.swap(kept_buffer);
  buffer.resize(size);
  return buffer;
}

void give_back_buffer(byte_buffer&& buffer) {
  if (buffer.capacity() > kept_buffer.capacity()) kept_buffer.swap(buffer);
}

void start_reading(line_reader& r, uint64_t offset, int64_t line_no) {
  r.begin = r.end = 0;
  r.base = offset;
  r.at_end = false;
  r.in_line = false;
  for (line_reader::next_byte& n : r.next) n.known = false;
  r.line_no = line_no;
}

void find_next(line_reader& r, found_byte which, size_t at, size_t line_end) {
  static constexpr char BYTES[] = {'\n', '\r', '{', '}', ';'};
  line_reader::next_byte& n = r.next[static_cast<int>(which)];
  const size_t stop = std::min(r.end, std::max(line_end, at + FIND_AHEAD));
  const char* from = r.buffer.data() + at;
  const void* found = std::memchr(from, BYTES[static_cast<int>(which)], stop - at);
  n.found = found != nullptr;
  n.at = found ? static_cast<size_t>(static_cast<const char*>(found) - r.buffer.data()) : stop;
  n.known = true;
}

bool fill_buffer(line_reader& r) {
  for (line_reader::next_byte& n : r.next) n.known = false;
  if (r.begin > 0) {
    std::memmove(r.buffer.data(), r.buffer.data() + r.begin, r.end - r.begin);
    r.base += r.begin;
    r.end -= r.begin;
    r.begin = 0;
  }
  while (r.end < r.buffer.size() && !r.at_end) {
    long long got = r.source->read(r.buffer.data() + r.end, r.buffer.size() - r.end);
    if (got < 0) return false;
    if (got == 0) r.at_end = true;
    r.end += static_cast<size_t>(got);
  }
  return true;
}

bool next_line(line_reader& r, text_line& line, bool& failed) {
  failed = false;
  for (;;) {
    const char* data = r.buffer.data() + r.begin;
    size_t size = r.end - r.begin;
    // The line up to its LF, then a CR before that: in text without CRs
    // the CR search mostly finds the answer of an earlier one. The LF is
    // looked for near the line's start; farther on only by find_in_line, so
    // that in text without LFs one search serves many lines.
    const std::string_view rest(data, size);
    const line_reader::next_byte& lf = r.next[static_cast<int>(found_byte::lf)];
    size_t cut = size;
    if (lf.known && !lf.found && lf.at > r.begin) {
      cut = find_in_line(r, found_byte::lf, rest, 0);
    } else if (const void* near = std::memchr(data, '\n', std::min(size, FIND_AHEAD))) {
      cut = static_cast<size_t>(static_cast<const char*>(near) - data);
    } else if (size > FIND_AHEAD) {
      cut = find_in_line(r, found_byte::lf, rest, FIND_AHEAD);
    }
    cut = find_in_line(r, found_byte::cr, std::string_view(data, cut), 0);
    size_t brk = 0;
    if (cut < size) {
      brk = 1;
      if (data[cut] == '\r' && cut + 1 == size && !r.at_end) {
        // A CR at the end of the buffer: a LF may follow. In a full buffer
        // the CR starts the next piece.
        if (r.begin == 0 && r.end == r.buffer.size()) {
          brk = 0;
        } else {
          if (!fill_buffer(r)) return failed = true, false;
          continue;
        }
      } else if (data[cut] == '\r' && cut + 1 < size && data[cut + 1] == '\n') {
        brk = 2;
      }
    } else if (!r.at_end && !(r.begin == 0 && r.end == r.buffer.size())) {
      if (!fill_buffer(r)) return failed = true, false;
      continue;
    } else if (size == 0) {
      return false;
    }
    // A line without its break: the last of the text, or a piece of a long line.
    bool piece = brk == 0 && !r.at_end;
    line.text = std::string_view(data, cut);
    line.brk = std::string_view(data + cut, brk);
    line.offset = r.base + r.begin;
    line.continued = r.in_line;
    line.complete = !piece;
    if (!r.in_line) ++r.line_no;
    r.in_line = piece;
    r.begin += cut + brk;
    return true;
  }
}

line_cut cut_line(std::string_view text, size_t pos) {
  size_t cut = first_of_two(text, pos, '\n', '\r');
  size_t next = cut;
  if (next < text.size())
    next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
  return {cut, next};
}
