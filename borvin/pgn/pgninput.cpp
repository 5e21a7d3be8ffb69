// Reading runs the PGN reader over each PGN member's text in turn, the
// offsets of its games shifted to where the member stands in the whole
// text; writing reads the source again member by member and streams each
// PGN member's text through the same patching of changed tag sections as a
// plain save.
#include "pgn/pgninput.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>

namespace fs = std::filesystem;

namespace {

constexpr size_t BLOCK = size_t{1} << 20;

// Compares case-insensitively by lowering only the name's letters, so `suffix` must be given in
// lower case: "GAMES.PGN" ends with ".pgn", but nothing ends with ".PGN".
bool ends_with_nocase(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() &&
         std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(),
                    [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
}

// The write time is the modification time in nanoseconds, seconds and nanoseconds combined, so two
// writes within the same second still differ.
bool identity(const std::string& path, uint64_t& size, int64_t& write_time) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  size = static_cast<uint64_t>(st.st_size);
  write_time = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

// Tells whether the source still has the size and write time recorded when it was opened. Both
// saving and the check after writing rely on it to detect a source that changed under them.
bool unchanged(const pgn_input& input) {
  uint64_t size = 0;
  int64_t write_time = 0;
  return identity(input.path, size, write_time) && size == input.size &&
         write_time == input.write_time;
}

// A member name that would land outside the folder it is unpacked into.
bool escapes(const std::string& name) {
  // A name starting with a slash or backslash is absolute, and a second character ':' marks a
  // drive letter.
  if (name.empty() || name[0] == '/' || name[0] == '\\') return true;
  if (name.size() > 1 && name[1] == ':') return true;  // a drive letter
  size_t start = 0;
  // Walks the components between '/' or '\' separators; only a component that is exactly ".."
  // counts, so "a/../b" escapes while "a/...b" does not. The `<=` lets a trailing separator yield
  // one last empty component before the loop stops.
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

// Copies standard input ("-") or the pipe at `path` into a temporary file of
// `folder` that has no name there; its descriptor in `fd`.
bool keep_pipe(const std::string& path, const std::string& folder, int& fd, std::string& message) {
  std::string where = folder;
  if (where.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    where = tmp && *tmp ? tmp : "/tmp";
  }
  // O_TMPFILE makes a file with no name in the folder. When the file system refuses it, mkstemp
  // names one and the name is unlinked at once, so either way the copy disappears once its
  // descriptor is closed.
  fd = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {  // a file system without unnamed files: a name removed at once
    std::string name = (fs::path(where) / "borvin-input-XXXXXX").string();
    fd = ::mkstemp(name.data());
    if (fd >= 0) ::unlink(name.c_str());
  }
  const std::string shown = path == "-" ? std::string("standard input") : path;
  if (fd < 0) {
    message =
        shown + ": cannot keep it in a temporary file in " + where + ": " + std::strerror(errno);
    return false;
  }
  // Descriptor 0 is standard input. It is read but never closed here, unlike an opened named pipe.
  int in = path == "-" ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    message = path + ": cannot open: " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  std::vector<char> block(BLOCK);
  bool ok = true;
  for (;;) {
    // A read interrupted by a signal (EINTR) is retried rather than treated as a failure; the
    // inner write loop does the same and also resumes after partial writes.
    ssize_t n = ::read(in, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      message = shown + ": cannot read: " + std::strerror(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n && ok;) {
      ssize_t w = ::write(fd, block.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        message = shown + ": cannot keep it in a temporary file in " + where + ": " +
                  std::strerror(errno);
        ok = false;
      } else {
        done += w;
      }
    }
    if (!ok) break;
  }
  if (in != 0) ::close(in);
  // On success `fd` stays open, positioned after the copied bytes; the caller reaches the copy
  // through /proc/self/fd.
  if (!ok) ::close(fd);
  return ok;
}

// A message about the kept copy of a pipe names what the user gave.
void name_in_message(const pgn_input& input, std::string& message) {
  // Messages from the readers begin with the internal path, for example "/proc/self/fd/5: cannot
  // open"; that prefix is replaced with the name the user gave, giving "-: cannot open".
  if (input.piped && message.compare(0, input.path.size(), input.path) == 0)
    message = input.shown + message.substr(input.path.size());
}

// Opens the packed source again, at the start of member `index`.
bool reopen_at(packed_reader& r, const pgn_input& input, size_t index, std::string& message) {
  if (!open_packed(r, input.path, input.kind, message)) return false;
  packed_entry entry;
  // Folder entries are not counted (the decrement cancels the loop's increment), so `index`
  // numbers non-folder members exactly as read_members numbers them.
  for (size_t k = 0;; ++k) {
    if (next_packed_entry(r, entry) != 1) {
      message = input.shown + ": cannot read: " + r.error;
      return false;
    }
    if (entry.folder)
      --k;
    else if (k == index)
      return true;
  }
}

bool read_members(pgn_input& input, const gamefile_options& options, gametable& fresh,
                  pgn_text_info& merged, std::string& message) {
  packed_reader r;
  if (!open_packed(r, input.path, input.kind, message)) return false;
  // Closes the reader on every return path, including the early errors.
  struct closer {
    packed_reader& r;
    ~closer() { close_packed(r); }
  } closing{r};
  // Running total of the PGN members' text sizes. Game offsets are shifted by it, so they point
  // into one text made of the PGN members placed end to end; non-PGN members add nothing to it.
  uint64_t base = 0;
  bool first_pgn = true;
  packed_entry entry;
  for (size_t index = 0;;) {
    int status = next_packed_entry(r, entry);
    if (status == 0) break;
    if (status < 0) {
      message = input.shown + ": cannot read: " + r.error;
      return false;
    }
    if (entry.folder) continue;
    const std::string& name = entry.name;
    if (input.kind == packing::zip && escapes(name)) {
      message = input.shown + ": member \"" + name +
                "\" is named with \"..\" or an absolute path; such an archive is not read";
      return false;
    }
    if (entry.encrypted) {
      message =
          input.shown + ": member \"" + name + "\" is encrypted; encrypted members are not read";
      return false;
    }
    pgn_member member;
    member.entry = entry;
    // A compressed stream has no member names, so its single member is always taken as PGN; only
    // zip members are chosen by their ".pgn" name.
    member.pgn = input.kind != packing::zip || ends_with_nocase(name, ".pgn");
    if (!member.pgn) {
      if (options.warnings)
        *options.warnings << input.shown << ": member \"" << name
                          << "\" is not PGN (its name does not end in .pgn): skipped\n";
      input.members.push_back(std::move(member));
      ++index;
      continue;
    }
    const std::string where =
        input.kind == packing::zip ? input.shown + "(" + name + ")" : input.shown;
    // Bytes of the member read so far. After read_pgn has read the whole member, this is the
    // member's size.
    uint64_t pos = 0;
    pgn_source source;
    source.read = [&](char* buffer, size_t size) -> long long {
      long long n = read_packed(r, buffer, size);
      if (n > 0) pos += static_cast<uint64_t>(n);
      return n;
    };
    // Only a comment never closed reads back: the member is opened again.
    source.seek = [&](uint64_t offset) {
      std::string problem;
      if (!reopen_at(r, input, index, problem)) return false;
      std::vector<char> skip(BLOCK);
      // Reopening starts the member over, so the bytes before `offset` are read and discarded to
      // reach it; `pos` is reset to match.
      for (pos = 0; pos < offset;) {
        long long n = read_packed(r, skip.data(), std::min<uint64_t>(skip.size(), offset - pos));
        if (n <= 0) return false;
        pos += static_cast<uint64_t>(n);
      }
      return true;
    };
    pgn_handlers handlers;
    handlers.game = [&](const pgn_game_view& game) {
      pgn_game_view shifted = game;
      shifted.offset += base;
      shifted.tags_end += base;
      add_game(fresh, shifted);
    };
    handlers.skipped = [&](const pgn_skipped& skipped) {
      ++input.file.skipped;
      if (options.warnings)
        *options.warnings << where << ":" << skipped.line << ": " << skipped.reason
                          << "; the stretch is kept as it stands and not shown to the plug-in\n";
    };
    pgn_text_info info;
    pgn_error error;
    // Cleared so that a non-empty `r.error` after a failure means the packed data could not be
    // read, not that the text is not PGN.
    r.error.clear();
    if (!read_pgn(source, options.strict, handlers, info, error)) {
      message = where + ":" + (error.line > 0 ? std::to_string(error.line) + ":" : "") + " " +
                (r.error.empty() ? error.message : "cannot read: " + r.error);
      return false;
    }
    // The newline and the encoding votes come from the first PGN member only; the three flags are
    // combined across all members.
    if (first_pgn) merged = info;
    merged.bom = merged.bom || info.bom;
    merged.non_ascii = merged.non_ascii || info.non_ascii;
    merged.utf8 = merged.utf8 && info.utf8;
    first_pgn = false;
    member.begin = base;
    member.size = pos;
    base += pos;
    input.members.push_back(std::move(member));
    ++index;
  }
  if (first_pgn) {
    message = input.shown + ": the archive holds no PGN member (no member's name ends in .pgn)";
    return false;
  }
  if (input.file.skipped > 0 && options.warnings)
    *options.warnings << input.shown << ": " << input.file.skipped
                      << (input.file.skipped == 1 ? " stretch is not read as a game"
                                                  : " stretches are not read as games")
                      << " and will be written back unchanged\n";
  return true;
}

// The member a zip made from a single text is named after: the input's name
// without its compression, ending in .pgn.
std::string single_member_name(const pgn_input& input, const std::string& target) {
  // For standard input the zip's target name is used instead, since "-" names nothing.
  std::string name =
      fs::path(input.piped && input.shown == "-" ? target : input.shown).filename().string();
  // Extensions are stripped in list order, each at most once: "x.zip.gz" loses ".gz" and then
  // ".zip", leaving "x", which then becomes "x.pgn".
  for (const char* ext : {".gz", ".bz2", ".xz", ".zst", ".zip"})
    if (ends_with_nocase(name, ext)) name.resize(name.size() - std::strlen(ext));
  if (!ends_with_nocase(name, ".pgn")) name += ".pgn";
  return name;
}

// Streams text through a writer, the tag sections of touched rows patched.
struct text_copy {
  text_copy(gametable& t, packed_writer& w) : table(t), out(w) {}
  gametable& table;
  packed_writer& out;
  std::function<long long(char*, size_t)> read;
  // Next table row to process. It persists across calls to member(), so rows are taken in offset
  // order across all members, and each row belongs to the member whose range covers its offset.
  int32_t row = 0;
  int64_t shift = 0;  // bytes written minus bytes read so far
  // Each row's offset and tag-section length in the written text; after a save to the source's own
  // file they become the table's.
  std::vector<uint64_t> offsets;
  std::vector<uint32_t> lengths;
  std::vector<char> block = std::vector<char>(BLOCK);
  std::string region, patched;
  std::string problem;

  bool copy(uint64_t& pos, uint64_t limit) {
    while (pos < limit) {
      size_t want = static_cast<size_t>(std::min<uint64_t>(block.size(), limit - pos));
      long long n = read(block.data(), want);
      if (n <= 0) return fail_read(n);
      if (!write_packed(out, block.data(), static_cast<size_t>(n))) return fail_write();
      pos += static_cast<uint64_t>(n);
    }
    return true;
  }
  bool fail_read(long long n) {
    // Keeps the first problem recorded; a write failure, by contrast, overwrites it.
    if (problem.empty())
      problem =
          n < 0 ? "the source cannot be read again" : "the source is shorter than when it was read";
    return false;
  }
  bool fail_write() {
    problem = "cannot write: " + out.error;
    return false;
  }
  // The rest of a member that is only copied, to the end of its data.
  bool rest() {
    for (;;) {
      long long n = read(block.data(), block.size());
      if (n == 0) return true;
      if (n < 0) return fail_read(n);
      if (!write_packed(out, block.data(), static_cast<size_t>(n))) return fail_write();
    }
  }
  // The member's text [begin, begin + size).
  bool member(uint64_t begin, uint64_t size) {
    // `pos` and `end` are offsets in the joined text of the PGN members, while `read` returns
    // bytes from the start of the current member. They agree because the rows and members are
    // processed in order.
    uint64_t pos = begin, end = begin + size;
    const int32_t count = game_count(table);
    for (; row < count; ++row) {
      const size_t r = static_cast<size_t>(row);
      if (table.offsets[r] >= end) break;
      // Every row gets its new offset, touched or not, since earlier patches may have moved it by
      // `shift`.
      offsets[r] = table.offsets[r] + static_cast<uint64_t>(shift);
      if (!table.touched[r]) continue;
      if (!copy(pos, table.offsets[r])) return false;
      // The old tag section is read in full and replaced by the patched one. For example, a
      // 120-byte section patched to 135 bytes adds 15 to `shift` for all later rows.
      region.resize(table.tag_lengths[r]);
      for (size_t got = 0; got < region.size();) {
        long long n = read(region.data() + got, region.size() - got);
        if (n <= 0) return fail_read(n);
        got += static_cast<size_t>(n);
      }
      pos += region.size();
      patched.clear();
      append_patched_tags(table, row, region, patched);
      if (!write_packed(out, patched.data(), patched.size())) return fail_write();
      shift += static_cast<int64_t>(patched.size()) - static_cast<int64_t>(region.size());
      lengths[r] = static_cast<uint32_t>(patched.size());
    }
    if (!copy(pos, end)) return false;
    // After the member's recorded size, exactly zero further bytes must remain; any extra byte
    // means the source grew since it was read.
    char extra;
    long long n = read(&extra, 1);
    if (n != 0) {
      if (n > 0)
        problem = "the source is longer than when it was read";
      else
        fail_read(n);
      return false;
    }
    return true;
  }
};

}  // namespace

bool open_pgn_input(const std::string& path, const std::string& keep_folder,
                    const gamefile_options& options, gametable& table, pgn_input& input,
                    std::string& message) {
  // Built apart from `input` and `table` so that a failure leaves both as they were; the closer
  // frees the kept copy on every failed return.
  pgn_input fresh;
  fresh.shown = path;
  fresh.path = path;
  struct stat st {};
  if (path == "-" || (::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode))) {
    if (!keep_pipe(path, keep_folder, fresh.kept_fd, message)) return false;
    fresh.piped = true;
    // The unnamed copy is reached through its descriptor's /proc path, so the rest of the code can
    // open it by path like any file.
    fresh.path = "/proc/self/fd/" + std::to_string(fresh.kept_fd);
  }
  struct closer {
    pgn_input& in;
    bool done = false;
    ~closer() {
      if (!done) close_pgn_input(in);
    }
  } closing{fresh};
  fresh.kind = sniff_packing(fresh.path);
  // Size and write time are recorded before reading, so a change made during the read is caught
  // when saving.
  if (!identity(fresh.path, fresh.size, fresh.write_time)) {
    message = path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  if (fresh.kind == packing::plain) {
    if (!read_games_file(fresh.path, options, table, fresh.file, message)) {
      name_in_message(fresh, message);
      return false;
    }
  } else {
    fresh.file.path = fresh.path;
    // A packed source is loaded into a separate table and handed to `table` only after every
    // member was read.
    gametable loaded;
    begin_loading(loaded);
    pgn_text_info info;
    if (!read_members(fresh, options, loaded, info, message)) {
      name_in_message(fresh, message);
      clear_games(loaded);
      return false;
    }
    adopt_loaded_games(table, loaded, info, options);
  }
  closing.done = true;
  close_pgn_input(input);
  input = std::move(fresh);
  // The moved-from object no longer owns the descriptor, so it is not closed twice.
  fresh.kept_fd = -1;
  return true;
}

bool save_pgn_output(gametable& table, pgn_input& input, const std::string& target,
                     std::string& message, const save_options& options) {
  if (input.path.empty()) {
    message = "no PGN file is open";
    return false;
  }
  // Saving piped input without a target goes to standard output, since the kept copy has no name
  // to write back to.
  const bool to_stdout = target == "-" || (target.empty() && input.piped);
  const std::string file_target = target.empty() ? input.shown : target;
  const packing kind = to_stdout        ? packing::plain
                       : target.empty() ? input.kind
                                        : packing_for_name(target);
  // Plain to plain is handled entirely by gamefile, which does its own checks.
  if (!to_stdout && kind == packing::plain && input.kind == packing::plain)
    return write_games_file(table, input.file, file_target, message, options);
  if (!unchanged(input)) {
    message = input.shown + ": the file changed since it was opened; open it again to save";
    return false;
  }
  std::error_code ec;
  // Only a save onto the very file that was read makes the new offsets valid for the table
  // afterwards.
  const bool same_file = !to_stdout && !input.piped && fs::exists(file_target, ec) &&
                         fs::equivalent(file_target, input.path, ec);

  gamefile_replacement replacement;
  std::FILE* out = stdout;
  struct sigaction ignore {
  }, previous{};
  if (to_stdout) {
    // A reader that goes away is reported, not the end of the program.
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // With SIGPIPE ignored, a write to a reader that has gone away fails with an error instead of
    // ending the process; the previous handler is restored below.
    sigaction(SIGPIPE, &ignore, &previous);
  } else {
    if (!begin_replacement(file_target, replacement, message, options)) return false;
    out = replacement.out;
  }
  packed_writer writer;
  text_copy copy(table, writer);
  const size_t rows = static_cast<size_t>(std::max(game_count(table), 0));
  copy.offsets.assign(rows, 0);
  // Rows that are not patched keep their tag lengths; touched rows are overwritten in member().
  copy.lengths = table.tag_lengths;
  std::vector<pgn_member> written;
  bool ok = open_packed_writer(writer, out, kind, copy.problem);

  if (ok && input.kind == packing::plain) {
    std::FILE* in = std::fopen(input.path.c_str(), "rb");
    if (!in) {
      copy.problem = input.shown + ": cannot open: " + std::strerror(errno);
      ok = false;
    } else {
      copy.read = [in](char* buffer, size_t size) -> long long {
        size_t got = std::fread(buffer, 1, size, in);
        return got < size && std::ferror(in) ? -1 : static_cast<long long>(got);
      };
      pgn_member member;
      if (kind == packing::zip) member.entry.name = single_member_name(input, file_target);
      member.pgn = true;
      member.size = input.size;
      // fail_write returns false, so a failure to begin the entry leaves `ok` false with the
      // problem recorded.
      ok = begin_packed_entry(writer, member.entry) || copy.fail_write();
      ok = ok && copy.member(0, member.size);
      // `shift` is the net change in size, so adding it gives the member's written size.
      member.size += static_cast<uint64_t>(copy.shift);  // as written
      written.push_back(member);
      std::fclose(in);
    }
  } else if (ok) {
    packed_reader r;
    ok = open_packed(r, input.path, input.kind, copy.problem);
    copy.read = [&r](char* buffer, size_t size) { return read_packed(r, buffer, size); };
    // Only a zip written from a zip keeps the member layout, non-PGN members included. Otherwise
    // all PGN members are joined into one entry: a zip holding a.pgn (100 bytes) and b.pgn (50
    // bytes), saved as .gz, yields one entry of 150 bytes plus the patches' shift.
    const bool keep_members = kind == packing::zip && input.kind == packing::zip;
    uint64_t text_end = 0;
    packed_entry entry;
    for (size_t index = 0; ok && index < input.members.size();) {
      int status = next_packed_entry(r, entry);
      if (status < 0) {
        copy.problem = "cannot read " + input.shown + " again: " + r.error;
        ok = false;
        break;
      }
      const pgn_member& member = input.members[index];
      // The archive read again must offer the same members in the same order; an early end or a
      // different name means the source changed.
      if (status == 0 || (!entry.folder && entry.name != member.entry.name)) {
        copy.problem = input.shown + " is not as it was when read";
        ok = false;
        break;
      }
      if (entry.folder) continue;
      ++index;
      // Non-PGN members are dropped when the output is a single text.
      if (!member.pgn && !keep_members) continue;
      pgn_member out_member = member;
      if (kind == packing::zip && !keep_members)
        out_member.entry.name = single_member_name(input, file_target);
      if (kind != packing::zip) out_member.entry.name.clear();  // a stream's one member
      // A new entry is begun for each member kept, or once for the joined text; later PGN members
      // only grow the size of that entry.
      if (written.empty() || keep_members) {
        if (!begin_packed_entry(writer, out_member.entry)) ok = copy.fail_write();
        out_member.begin = text_end;
        out_member.size = 0;
        written.push_back(out_member);
      }
      if (!ok) break;
      if (member.pgn) {
        const int64_t before = copy.shift;
        ok = copy.member(member.begin, member.size);
        const uint64_t size = member.size + static_cast<uint64_t>(copy.shift - before);
        written.back().size += size;
        text_end += size;
      } else {
        ok = copy.rest();
      }
    }
    int more = 0;
    // Past the last known member, only folder entries may remain before the end.
    while (ok && (more = next_packed_entry(r, entry)) == 1 && entry.folder) {
    }
    if (ok && more != 0) {
      copy.problem = input.shown + " is not as it was when read";
      ok = false;
    }
    close_packed(r);
  }
  if (ok && !close_packed_writer(writer)) ok = copy.fail_write();
  // Closed again on failure to release the writer; its result no longer matters.
  if (!ok) close_packed_writer(writer);
  if (to_stdout) {
    // Flushing reveals write errors, such as a reader that left, that buffered output would
    // otherwise hide.
    if (ok && std::fflush(stdout) != 0) {
      copy.problem = std::string("cannot write: ") + std::strerror(errno);
      ok = false;
    }
    sigaction(SIGPIPE, &previous, nullptr);
    if (!ok) {
      message = "standard output: " + copy.problem + "; the games were not all written";
      return false;
    }
  } else {
    // Checked again after writing: if the source changed during the save, the copy may mix two
    // versions, so it is dropped.
    if (ok && !unchanged(input)) {
      copy.problem = input.shown +
                     ": the file changed while it was being saved; nothing is written, open it "
                     "again to save";
      ok = false;
    }
    if (!ok) {
      drop_replacement(replacement);
      // Problems that already begin with the source's name are shown as they stand; the others are
      // prefixed with the target's name.
      message = copy.problem.rfind(input.shown, 0) == 0
                    ? copy.problem
                    : file_target + ": " + copy.problem + "; nothing is written";
      return false;
    }
    if (!finish_replacement(replacement, message)) return false;
  }
  if (same_file) {
    // The new file is the source now.
    table.offsets = std::move(copy.offsets);
    table.tag_lengths = std::move(copy.lengths);
    table.touched.assign(table.touched.size(), false);
    input.kind = kind;
    input.members = std::move(written);
    // Records the new size and time so that the next save's unchanged() check compares against
    // this file.
    identity(input.path, input.size, input.write_time);
    if (kind == packing::plain) {
      input.file.size = input.size;
      input.file.write_time =
          static_cast<int64_t>(fs::last_write_time(input.path, ec).time_since_epoch().count());
    }
  }
  table.changed = false;
  return true;
}

void close_pgn_input(pgn_input& input) {
  // Closing the kept descriptor removes the unnamed copy, because nothing else refers to it.
  if (input.kept_fd >= 0) ::close(input.kept_fd);
  input = pgn_input{};
}
