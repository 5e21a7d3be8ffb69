// Rating lists read by their header line, from text files or zip archives.
#include "listreader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "playerlist/playercodes.h"

namespace {

constexpr std::string_view MONTH_NAMES[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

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

struct header_word {
  size_t at;
  std::string_view text;
};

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
  if (f.begin >= line.size()) return {};
  std::string_view t =
      line.substr(f.begin, f.end == std::string_view::npos ? line.npos : f.end - f.begin);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

// A field of digits only, as a number; -1 for anything else or an empty field.
int64_t field_number(std::string_view t) {
  if (t.empty() || t.size() > 10) return -1;
  int64_t v = 0;
  for (char c : t) {
    if (!is_digit(c)) return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::string base_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file mapped for reading; empty for an empty file.
struct mapped_file {
  const char* data = nullptr;
  size_t size = 0;
  ~mapped_file() {
    if (data) munmap(const_cast<char*>(data), size);
  }
};

bool map_file(const std::string& path, mapped_file& file, std::string& message) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    message = path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    message = path + ": not a regular file";
    return false;
  }
  file.size = static_cast<size_t>(st.st_size);
  if (file.size > 0) {
    void* p = mmap(nullptr, file.size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (p == MAP_FAILED) {
      close(fd);
      message = path + ": " + std::strerror(errno);
      return false;
    }
    file.data = static_cast<const char*>(p);
  }
  close(fd);
  return true;
}

bool is_zip(const mapped_file& file) {
  return file.size >= 4 && file.data[0] == 'P' && file.data[1] == 'K' &&
         ((file.data[2] == 3 && file.data[3] == 4) || (file.data[2] == 5 && file.data[3] == 6));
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
    if (n.size() > 4 && same_letters(n.substr(n.size() - 4), ".txt")) {
      chosen = i;
      member = std::string(n);
      ++texts;
    }
  }
  bool ok = false;
  zip_stat_t st;
  if (texts != 1) {
    message = path + (texts == 0 ? ": the archive holds no text file"
                                 : ": the archive holds several text files");
  } else if (zip_stat_index(archive, static_cast<zip_uint64_t>(chosen), 0, &st) != 0 ||
             !(st.valid & ZIP_STAT_SIZE)) {
    message = path + ": the archive is damaged";
  } else if (zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(chosen), 0)) {
    buffer.resize(static_cast<size_t>(st.size));
    const zip_int64_t got = zip_fread(f, buffer.data(), st.size);
    ok = got == static_cast<zip_int64_t>(st.size);
    zip_fclose(f);
    if (!ok) message = path + ": the archive is damaged";
  } else {
    message = path + ": the archive is damaged";
  }
  zip_discard(archive);
  return ok;
}

}  // namespace

int32_t month_of_column_name(std::string_view name) {
  return month_of_five(name);
}

int32_t month_in_file_name(std::string_view file_name) {
  for (size_t i = 0; i + 5 <= file_name.size(); ++i) {
    // Not inside a longer run of letters or digits ("xjan190").
    if (i > 0 && is_letter(file_name[i - 1])) continue;
    if (i + 5 < file_name.size() && is_digit(file_name[i + 5])) continue;
    if (int32_t m = month_of_five(file_name.substr(i, 5)); m >= 0) return m;
  }
  return -1;
}

bool find_list_columns(std::string_view header, list_columns& columns, std::string& missing) {
  columns = list_columns{};
  if (header.starts_with("\xEF\xBB\xBF")) header.remove_prefix(3);
  std::vector<header_word> words = words_of(header);
  // "ID Number" is one column's name.
  std::vector<header_word> names;
  for (size_t i = 0; i < words.size(); ++i) {
    names.push_back(words[i]);
    if (same_letters(words[i].text, "ID") && i + 1 < words.size() &&
        same_letters(words[i + 1].text, "Number"))
      ++i;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string_view w = names[i].text;
    list_field f{names[i].at, i + 1 < names.size() ? names[i + 1].at : std::string_view::npos};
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
  missing = !columns.id.found()       ? "identifier"
            : !columns.name.found()   ? "name"
            : !columns.rating.found() ? "rating"
                                      : "";
  return missing.empty();
}

bool read_list_text(std::string_view text, const std::string& file_name, int32_t month_option,
                    month_list& list, std::string& message) {
  list = month_list{};
  const size_t header_end = std::min(text.find('\n'), text.size());
  std::string_view header = text.substr(0, header_end);
  if (header.ends_with('\r')) header.remove_suffix(1);
  list_columns columns;
  std::string missing;
  if (!find_list_columns(header, columns, missing)) {
    message = file_name + ": no " + missing + " column in its header line";
    return false;
  }
  const int32_t named = month_in_file_name(base_name(file_name));
  if (columns.month >= 0 && named >= 0 && columns.month != named) {
    message = file_name + ": the rating column " + columns.rating_name + " says " +
              month_text(columns.month) + ", the file name " + month_text(named);
    return false;
  }
  list.month = columns.month >= 0 ? columns.month : named >= 0 ? named : month_option;
  if (list.month < 0) {
    message = file_name + ": no month in its rating column (" + columns.rating_name +
              ") or its name; give it with --month YYYY-MM";
    return false;
  }

  std::vector<history_entry>& players = list.players;
  players.reserve(text.size() / 120);
  const char* p = text.data() + std::min(header_end + 1, text.size());
  const char* const end = text.data() + text.size();
  bool sorted = true;
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* line_end = nl ? nl : end;
    std::string_view line(p, static_cast<size_t>(line_end - p));
    p = nl ? nl + 1 : end;
    const int64_t id = field_number(field_text(line, columns.id));
    if (id <= 0 || id > INT32_MAX) continue;
    int64_t elo = field_number(field_text(line, columns.rating));
    if (elo < 0 || elo > 0xFFFF) elo = 0;
    const uint8_t title =
        columns.title.found() ? title_code(field_text(line, columns.title)) : NO_TITLE;
    if (elo == 0 && title == NO_TITLE) continue;
    if (!players.empty() && players.back().fide_id >= id) sorted = false;
    players.push_back({static_cast<int32_t>(id), static_cast<uint16_t>(elo), title});
  }
  if (!sorted) {
    std::stable_sort(
        players.begin(), players.end(),
        [](const history_entry& a, const history_entry& b) { return a.fide_id < b.fide_id; });
    players.erase(std::unique(players.begin(), players.end(),
                              [](const history_entry& a, const history_entry& b) {
                                return a.fide_id == b.fide_id;
                              }),
                  players.end());
  }
  return true;
}

bool read_list_file(const std::string& path, int32_t month_option, month_list& list,
                    std::string& buffer, std::string& message) {
  mapped_file file;
  if (!map_file(path, file, message)) return false;
  if (!is_zip(file))
    return read_list_text(std::string_view(file.data, file.size), path, month_option, list,
                          message);
  std::string member;
  if (!unzip_text(path, buffer, member, message)) return false;
  // The month from the archive's name, else from its member's.
  const std::string named = month_in_file_name(base_name(path)) >= 0 ? path : member;
  if (!read_list_text(buffer, named, month_option, list, message)) {
    if (named != path) message = path + " (" + message + ")";
    return false;
  }
  return true;
}
