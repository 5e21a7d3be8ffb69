// Rating lists read by their header line, from text files or zip archives.
#include "listreader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "playerlist/playercodes.h"

namespace {

// Indexed by month - 1 and compared without regard to case.
constexpr std::string_view MONTH_NAMES[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Compares ASCII letters without regard to case; all other bytes must match exactly.
bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return upper(x) == upper(y); });
}

bool one_of(std::string_view word, std::initializer_list<std::string_view> names) {
  return std::any_of(names.begin(), names.end(),
                     [&](std::string_view n) { return same_letters(word, n); });
}

// The month of five characters MMMYY, or -1.
int32_t month_of_five(std::string_view t) {
  // Example: "Mar25" is 2025-03. Years 70 to 99 go to the 1900s, so "JAN99" is 1999-01.
  if (t.size() != 5 || !is_digit(t[3]) || !is_digit(t[4])) return -1;
  for (int m = 0; m < 12; ++m) {
    if (!same_letters(t.substr(0, 3), MONTH_NAMES[m])) continue;
    const int yy = (t[3] - '0') * 10 + (t[4] - '0');
    return month_number(yy < 70 ? 2000 + yy : 1900 + yy, m + 1);
  }
  return -1;
}

bool is_letter(char c) {
  return upper(c) >= 'A' && upper(c) <= 'Z';
}

// A header word and its byte offset in the line, which becomes the start of its column.
struct header_word {
  size_t at;
  std::string_view text;
};

// Splits on runs of spaces and tabs and keeps each word's offset.
std::vector<header_word> words_of(std::string_view header) {
  std::vector<header_word> words;
  size_t i = 0;
  while (i < header.size()) {
    while (i < header.size() && (header[i] == ' ' || header[i] == '\t')) ++i;
    const size_t start = i;
    while (i < header.size() && header[i] != ' ' && header[i] != '\t') ++i;
    if (i > start) words.push_back({start, header.substr(start, i - start)});
  }
  return words;
}

// The field's text, spaces around it removed; empty when the line ends before it.
std::string_view field_text(std::string_view line, const list_field& f) {
  // A line that ends before the field starts gives an empty field. A field with no end (npos) runs
  // to the end of the line.
  if (f.begin >= line.size()) return {};
  // Skips only spaces at the front, but both spaces and tabs at the back.
  const char* s = line.data() + f.begin;
  const char* t = line.data() + std::min(f.end, line.size());
  while (s < t && *s == ' ') ++s;
  while (t > s && (t[-1] == ' ' || t[-1] == '\t')) --t;
  return std::string_view(s, static_cast<size_t>(t - s));
}

// A field of digits only (spaces around them), as a number; -1 for anything
// else or an empty field.
int64_t field_number(std::string_view line, const list_field& f) {
  if (f.begin >= line.size()) return -1;
  const char* s = line.data() + f.begin;
  const char* const t = line.data() + std::min(f.end, line.size());
  while (s < t && *s == ' ') ++s;
  int64_t v = 0;
  int digits = 0;
  for (; s < t && is_digit(*s); ++s) {
    // More than ten digits are refused, which keeps v within int64_t.
    if (++digits > 10) return -1;
    v = v * 10 + (*s - '0');
  }
  while (s < t && (*s == ' ' || *s == '\t')) ++s;
  // Example: "  1503014 " gives 1503014, while "12a" or a field of spaces gives -1.
  return digits > 0 && s == t ? v : -1;
}

std::string base_name(const std::string& path) {
  // Only '/' is taken as a folder separator.
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The one text member of a zip archive into `buffer`, its name into `member`.
bool unzip_text(const std::string& path, std::string& buffer, std::string& member,
                std::string& message) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) {
    message = path + ": not a readable zip archive";
    return false;
  }
  zip_int64_t chosen = -1;
  int texts = 0;
  const zip_int64_t entries = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    std::string_view n = name ? name : "";
    // A member counts as text when its name is longer than ".txt" and ends with it in any case.
    if (n.size() > 4 && same_letters(n.substr(n.size() - 4), ".txt")) {
      chosen = i;
      member = std::string(n);
      ++texts;
    }
  }
  bool ok = false;
  zip_stat_t st;
  // Exactly one text member is required. None or several fail, and the message says which.
  if (texts != 1) {
    message = path + (texts == 0 ? ": the archive holds no text file"
                                 : ": the archive holds several text files");
  } else if (zip_stat_index(archive, static_cast<zip_uint64_t>(chosen), 0, &st) != 0 ||
             !(st.valid & ZIP_STAT_SIZE)) {
    message = path + ": the archive is damaged";
  } else if (zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(chosen), 0)) {
    // The member is read in one call into a buffer of its stated size, and a short read counts as
    // damage.
    buffer.resize(static_cast<size_t>(st.size));
    const zip_int64_t got = zip_fread(f, buffer.data(), st.size);
    ok = got == static_cast<zip_int64_t>(st.size);
    zip_fclose(f);
    if (!ok) message = path + ": the archive is damaged";
  } else {
    message = path + ": the archive is damaged";
  }
  // zip_discard closes the archive without writing to it.
  zip_discard(archive);
  return ok;
}

}  // namespace

int32_t month_of_column_name(std::string_view name) {
  return month_of_five(name);
}

int32_t month_in_file_name(std::string_view file_name) {
  // Example: "standard_mar25frl.txt" gives 2025-03, because "mar25" follows '_' and is followed by
  // 'f'.
  for (size_t i = 0; i + 5 <= file_name.size(); ++i) {
    // Not inside a longer run of letters or digits ("xjan190").
    if (i > 0 && is_letter(file_name[i - 1])) continue;
    // A digit right after the five characters rejects "jan190", and a letter right before them
    // rejects "xjan19".
    if (i + 5 < file_name.size() && is_digit(file_name[i + 5])) continue;
    if (int32_t m = month_of_five(file_name.substr(i, 5)); m >= 0) return m;
  }
  return -1;
}

bool find_list_columns(std::string_view header, list_columns& columns, std::string& missing) {
  columns = list_columns{};
  // Drops a three-byte prefix that can begin the first line, so word offsets match the data lines,
  // which lack it.
  if (header.starts_with("\xEF\xBB\xBF")) header.remove_prefix(3);
  std::vector<header_word> words = words_of(header);
  // "ID Number" is one column's name.
  std::vector<header_word> names;
  // Merging the two words makes the identifier field run up to the word after "Number" instead of
  // ending there.
  for (size_t i = 0; i < words.size(); ++i) {
    names.push_back(words[i]);
    if (same_letters(words[i].text, "ID") && i + 1 < words.size() &&
        same_letters(words[i + 1].text, "Number"))
      ++i;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string_view w = names[i].text;
    // Each field runs from its name's start to the next name's start, and the last one to the end
    // of the line. Example: in "ID Number   Name" the identifier field is every byte before
    // "Name".
    list_field f{names[i].at, i + 1 < names.size() ? names[i + 1].at : std::string_view::npos};
    // For each column the first matching name wins, and later duplicates are ignored.
    if (one_of(w, {"ID", "ID_NO", "IDNO", "ID_Number", "FIDE_ID", "FIDEID"})) {
      if (!columns.id.found()) columns.id = f;
    } else if (same_letters(w, "Name")) {
      if (!columns.name.found()) columns.name = f;
    } else if (one_of(w, {"Tit", "Titl", "Title"})) {
      if (!columns.title.found()) columns.title = f;
    } else if (!columns.rating.found()) {
      const int32_t month = month_of_column_name(w);
      if (month >= 0 || one_of(w, {"SRtng", "Rtng", "Rating", "Elo"})) {
        columns.rating = f;
        columns.rating_name = std::string(w);
        columns.month = month;
      }
    }
  }
  // Reports the first missing column, checked in this order.
  missing = !columns.id.found()       ? "identifier"
            : !columns.name.found()   ? "name"
            : !columns.rating.found() ? "rating"
                                      : "";
  return missing.empty();
}

namespace {

// A list being read: its columns, and the players so far.
struct list_reading {
  list_columns columns;
  // Points at the caller's list, which begin_list sets.
  month_list* list = nullptr;
  // Cleared once an identifier is not greater than the one before it, so finish_list sorts only
  // then.
  bool sorted = true;
};

// Finds the columns and the month from the header line; false with
// `message` naming the file when the list cannot be read.
bool begin_list(std::string_view header, const std::string& file_name, int32_t month_option,
                month_list& list, list_reading& reading, std::string& message) {
  // The list is reset even when the header is refused.
  list = month_list{};
  reading.list = &list;
  // A header from a CR LF file loses its CR here, as take_lines does for every line.
  if (header.ends_with('\r')) header.remove_suffix(1);
  list_columns& columns = reading.columns;
  std::string missing;
  if (!find_list_columns(header, columns, missing)) {
    message = file_name + ": no " + missing + " column in its header line";
    return false;
  }
  const int32_t named = month_in_file_name(base_name(file_name));
  // Column and file name must agree when both name a month: a column "MAR25" in a file named
  // "apr25.txt" is refused.
  if (columns.month >= 0 && named >= 0 && columns.month != named) {
    message = file_name + ": the rating column " + columns.rating_name + " says " +
              month_text(columns.month) + ", the file name " + month_text(named);
    return false;
  }
  // The column's month comes first, then the file name's, and --month is used only when neither
  // gives one.
  list.month = columns.month >= 0 ? columns.month : named >= 0 ? named : month_option;
  if (list.month < 0) {
    message = file_name + ": no month in its rating column (" + columns.rating_name +
              ") or its name; give it with --month YYYY-MM";
    return false;
  }
  return true;
}

// Takes the player lines of [p, end): whole lines, the last one ending at
// `end`.
void take_lines(list_reading& reading, const char* p, const char* const end) {
  const list_columns& columns = reading.columns;
  std::vector<history_entry>& players = reading.list->players;
  while (p < end) {
    // The last line may have no newline, in which case it ends at `end`.
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* line_end = nl ? nl : end;
    std::string_view line(p, static_cast<size_t>(line_end - p));
    if (line.ends_with('\r')) line.remove_suffix(1);
    p = nl ? nl + 1 : end;
    const int64_t id = field_number(line, columns.id);
    // Lines whose identifier is not a positive number that fits int32_t are skipped, which also
    // drops blank lines and headings.
    if (id <= 0 || id > INT32_MAX) continue;
    int64_t elo = field_number(line, columns.rating);
    // A rating that is missing, not a number or beyond 16 bits is kept as 0, meaning no rating.
    if (elo < 0 || elo > 0xFFFF) elo = 0;
    const uint8_t title =
        columns.title.found() ? title_code(field_text(line, columns.title)) : NO_TITLE;
    // A player with neither a rating nor a title adds nothing to the history, so he is left out.
    if (elo == 0 && title == NO_TITLE) continue;
    // A repeated identifier also clears `sorted`, so finish_list removes the repeat.
    if (!players.empty() && players.back().fide_id >= id) reading.sorted = false;
    players.push_back({static_cast<int32_t>(id), static_cast<uint16_t>(elo), title});
  }
}

// Puts the players in identifier order, a player listed twice keeping his
// first line.
void finish_list(list_reading& reading) {
  std::vector<history_entry>& players = reading.list->players;
  // A list that is already ascending with each player once is left as read.
  if (reading.sorted) return;
  // stable_sort keeps lines with the same identifier in file order, so unique keeps the first of
  // them.
  std::stable_sort(
      players.begin(), players.end(),
      [](const history_entry& a, const history_entry& b) { return a.fide_id < b.fide_id; });
  players.erase(std::unique(players.begin(), players.end(),
                            [](const history_entry& a, const history_entry& b) {
                              return a.fide_id == b.fide_id;
                            }),
                players.end());
}

// Reads a text file in blocks of `buffer`'s size, whole lines at a time: the
// blocks stay in the cache, and the file is not mapped page by page.
bool read_text_file(int fd, const std::string& path, int32_t month_option, month_list& list,
                    std::string& buffer, std::string& message) {
  constexpr size_t BLOCK = 1 << 20;
  // The buffer belongs to the caller and is reused across files, so it only needs to grow once.
  if (buffer.size() < BLOCK) buffer.resize(BLOCK);
  size_t held = 0;  // bytes in the buffer not taken yet
  bool header_read = false, at_end = false;
  list_reading reading;
  while (!at_end) {
    // A full buffer with no newline in it holds part of one long line, and doubling the buffer
    // lets the next read complete it.
    if (held == buffer.size()) buffer.resize(buffer.size() * 2);  // a line longer than a block
    // Reads into the space after the bytes carried over from the last round.
    const ssize_t got = ::read(fd, buffer.data() + held, buffer.size() - held);
    if (got < 0) {
      if (errno == EINTR) continue;
      message = path + ": " + std::strerror(errno);
      return false;
    }
    at_end = got == 0;
    held += static_cast<size_t>(got);
    const char* begin = buffer.data();
    const char* end = begin + held;
    // Whole lines only, unless the file has ended.
    const char* last = at_end ? end : begin;
    // `last` is just past the final newline, so only whole lines are taken. At the end of the file
    // the rest is a last line without a newline.
    if (!at_end)
      for (const char* q = end; q > begin; --q)
        if (q[-1] == '\n') {
          last = q;
          break;
        }
    // The header is parsed once a whole line is in the buffer, or at the end of a file with a
    // single line.
    if (!header_read && (last > begin || at_end)) {
      const char* nl =
          static_cast<const char*>(std::memchr(begin, '\n', static_cast<size_t>(end - begin)));
      const char* header_end = nl ? nl : end;
      if (!begin_list(std::string_view(begin, static_cast<size_t>(header_end - begin)), path,
                      month_option, list, reading, message))
        return false;
      header_read = true;
      begin = nl ? nl + 1 : end;
    }
    if (header_read && last > begin) take_lines(reading, begin, last);
    // Until the header has been read every byte stays held, so a long header makes the buffer
    // grow.
    if (!header_read) continue;
    // The bytes after the last whole line move to the front, where the next read completes them.
    held = static_cast<size_t>(end - std::max(last, begin));
    std::memmove(buffer.data(), end - held, held);
  }
  // An empty file has no header line, so begin_list on an empty line reports the missing
  // identifier column.
  if (!header_read && !begin_list({}, path, month_option, list, reading, message)) return false;
  finish_list(reading);
  return true;
}

}  // namespace

bool read_list_text(std::string_view text, const std::string& file_name, int32_t month_option,
                    month_list& list, std::string& message) {
  // With no newline, the whole text is the header.
  const size_t header_end = std::min(text.find('\n'), text.size());
  list_reading reading;
  if (!begin_list(text.substr(0, header_end), file_name, month_option, list, reading, message))
    return false;
  // Estimates the player count from the text's size; a wrong guess only costs reallocation.
  list.players.reserve(text.size() / 120);
  // min keeps the start inside the text when nothing follows the header.
  take_lines(reading, text.data() + std::min(header_end + 1, text.size()),
             text.data() + text.size());
  finish_list(reading);
  return true;
}

bool read_list_file(const std::string& path, int32_t month_option, month_list& list,
                    std::string& buffer, std::string& message) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  // Anything other than a regular file, such as a folder, is refused, and the descriptor is closed
  // on each path out.
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    message = path + (fd < 0 ? ": " + std::string(std::strerror(errno)) : ": not a regular file");
    if (fd >= 0) close(fd);
    return false;
  }
  char magic[4] = {};
  // pread leaves the file offset at 0, so read_text_file still starts at the first byte. Either of
  // two four-byte signatures at the start of a zip archive selects the zip path.
  const bool zip = pread(fd, magic, 4, 0) == 4 && magic[0] == 'P' && magic[1] == 'K' &&
                   ((magic[2] == 3 && magic[3] == 4) || (magic[2] == 5 && magic[3] == 6));
  if (!zip) {
    const bool read = read_text_file(fd, path, month_option, list, buffer, message);
    close(fd);
    return read;
  }
  close(fd);
  std::string member;
  if (!unzip_text(path, buffer, member, message)) return false;
  // The month from the archive's name, else from its member's.
  const std::string named = month_in_file_name(base_name(path)) >= 0 ? path : member;
  if (!read_list_text(buffer, named, month_option, list, message)) {
    // When the member's name was used, the archive's path is added so the message names the file
    // that was given.
    if (named != path) message = path + " (" + message + ")";
    return false;
  }
  return true;
}

bool read_list_files(const std::vector<std::string>& paths, int32_t month_option,
                     std::vector<month_list>& lists, std::string& message) {
  lists.assign(paths.size(), month_list{});
  std::vector<std::string> messages(paths.size());
  // Uses char rather than bool so that each flag is its own byte, which several threads may write
  // at once; vector<bool> packs them into bits.
  std::vector<char> read(paths.size(), 0);
  std::atomic<size_t> next{0};
  // Each worker keeps one buffer across its files and takes indexes from `next` until none are
  // left. Each index is handled by one worker only, so its list, message and flag need no lock.
  auto work = [&] {
    std::string buffer;
    for (size_t i; (i = next++) < paths.size();)
      read[i] = read_list_file(paths[i], month_option, lists[i], buffer, messages[i]);
  };
  // At most four workers, and never more than the number of files. The calling thread is one of
  // them.
  const size_t workers =
      std::min<size_t>(paths.size(), std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  std::vector<std::thread> threads;
  for (size_t k = 1; k < workers; ++k) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  // The first failure in path order is reported, and every list is dropped, including those that
  // were read.
  for (size_t i = 0; i < paths.size(); ++i)
    if (!read[i]) {
      message = messages[i];
      lists.clear();
      return false;
    }
  return true;
}
