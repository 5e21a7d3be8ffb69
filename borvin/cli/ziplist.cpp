// The text member of a zipped rating list, through libzip.
#include "cli/ziplist.h"

#include <zip.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "ratingcolumns.h"

namespace {

// The first line of `path` without its line ending; empty when unreadable.
std::string first_line(const std::string& path) {
  // When the file cannot be opened, getline fails and leaves `line` empty, so an unreadable file
  // gives "" and never fails a header check on its own.
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::getline(in, line);
  // Dropping a trailing carriage return lets a CRLF file give the same first line as an LF one.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Only the last four characters are lowered, and only ASCII capitals, so "LIST.TXT" matches. Names
// ending in '/' are directory entries in a zip and never count. A bare ".txt" of exactly four
// characters is accepted.
bool is_text_name(const std::string& name) {
  if (name.size() < 4 || name.back() == '/') return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return end == ".txt";
}

struct archive_closer {
  // zip_discard closes without writing anything back, which suits an archive opened ZIP_RDONLY.
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct member_closer {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Copies member `index` of `z` to `target`; false with `message` set.
bool copy_member(zip_t* z, zip_uint64_t index, const std::string& name, const std::string& archive,
                 const std::string& target, std::string& message) {
  // The member is closed by member_closer on every return path below, including the early
  // failures.
  std::unique_ptr<zip_file_t, member_closer> member(zip_fopen_index(z, index, 0));
  if (!member) {
    message = archive + ": cannot read " + name + ": " + zip_strerror(z);
    return false;
  }
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) {
    message = target + ": cannot be written";
    return false;
  }
  std::vector<char> buffer(1 << 16);
  for (;;) {
    zip_int64_t n = zip_fread(member.get(), buffer.data(), buffer.size());
    if (n < 0) {  // also a CRC mismatch at the end of the member
      message = archive + ": " + name + " is damaged: " + zip_file_strerror(member.get());
      return false;
    }
    // A zero-byte read is the member's end; a damaged member ends in the negative branch instead.
    if (n == 0) break;
    out.write(buffer.data(), n);
  }
  // Closing before the check flushes buffered bytes, so a write failure in the last block is
  // reported too.
  out.close();
  if (!out) {
    message = target + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace

bool is_zip_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  // A file shorter than four bytes fails the read and gives false.
  if (!in.read(magic, 4)) return false;
  return magic[0] == 'P' && magic[1] == 'K' &&
         ((magic[2] == 3 && magic[3] == 4) || (magic[2] == 5 && magic[3] == 6));
}

bool extract_text_member(const std::string& archive, const std::string& target,
                         std::string& message) {
  int error = 0;
  // On failure libzip stores its error code in `error`, which is turned into text below through a
  // zip_error_t that is then released.
  std::unique_ptr<zip_t, archive_closer> z(zip_open(archive.c_str(), ZIP_RDONLY, &error));
  if (!z) {
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    message = archive + ": not a readable zip archive: " + zip_error_strerror(&e);
    zip_error_fini(&e);
    return false;
  }
  // A negative count (an error) skips the loop, leaves `text` empty and is reported as an archive
  // with no text file.
  zip_int64_t count = zip_get_num_entries(z.get(), 0);
  std::vector<zip_uint64_t> text;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), 0);
    if (name && is_text_name(name)) text.push_back(static_cast<zip_uint64_t>(i));
  }
  // Exactly one text member is required: with two, the message reads "holds 2 text files (*.txt);
  // one is needed".
  if (text.size() != 1) {
    message = archive + (text.empty() ? ": the archive holds no text file (*.txt)"
                                      : ": the archive holds " + std::to_string(text.size()) +
                                            " text files (*.txt); one is needed");
    return false;
  }
  std::string name = zip_get_name(z.get(), text[0], 0);
  if (!copy_member(z.get(), text[0], name, archive, target, message)) {
    // The partly written target is removed so no truncated list is left behind.
    std::remove(target.c_str());
    return false;
  }
  return true;
}

text_list::~text_list() {
  // Only the unpacked copy is deleted; a plain file given by the user sits in `path` and is never
  // removed.
  if (!temporary.empty()) std::remove(temporary.c_str());
}

bool prepare_text_list(const std::string& path, const std::string& folder, bool force,
                       text_list& list, std::string& message) {
  std::error_code ec;
  list.path = std::filesystem::absolute(path, ec).string();
  if (is_zip_file(path)) {
    std::filesystem::create_directories(folder, ec);
    // The process id keeps concurrent runs in one folder apart: pid 4321 gives
    // "players_list.unzipped-4321.txt". A failed create_directories is not reported here; it shows
    // up when the target cannot be written.
    std::string target = (std::filesystem::path(folder) /
                          ("players_list.unzipped-" + std::to_string(getpid()) + ".txt"))
                             .string();
    if (!extract_text_member(path, target, message)) return false;
    // `temporary` is set only after a complete extraction, because a failed one has already
    // removed the target itself.
    list.temporary = list.path = target;
  }
  // Binary garbage or a list of another layout would give junk players. A
  // file that cannot be read is left to the import, which reports it.
  if (!force && std::filesystem::is_regular_file(list.path, ec) &&
      !is_rating_list_header(first_line(list.path))) {
    message = path +
              " does not start with the FIDE rating list's header (\"ID Number\", \"Name\", "
              "\"Fed\", \"Sex\", \"Tit\" at their columns); nothing is imported (--force "
              "imports it anyway)";
    return false;
  }
  return true;
}
