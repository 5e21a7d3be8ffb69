// Reading streams the file through the PGN reader into the table; writing
// streams it again from the start to a new file, row by row, putting the
// changed tag pairs of the rows set_tag touched in place of the old ones.
#include "pgn/gamefile.h"

#include "pgn/lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t COPY_BLOCK = size_t{1} << 20;
constexpr size_t KERNEL_COPY_STEP = size_t{1} << 30;  // bytes asked for per call

struct file_closer {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

bool seek_to(std::FILE* f, uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(f, static_cast<long long>(offset), SEEK_SET) == 0;
#else
  return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// Copies the bytes of `in` from `pos` up to `limit` (its end for
// UINT64_MAX) to the end of `out` inside the kernel, advancing `pos` and
// leaving both streams positioned after what was copied. When the kernel
// cannot copy between the two files, `usable` is cleared and the caller
// copies the rest itself; an error (a full disk) clears `ok`. Stops early at
// the end of `in`.
void kernel_copy(std::FILE* in, std::FILE* out, uint64_t& pos, uint64_t limit, bool& ok,
                 bool& usable) {
#ifdef __linux__
  if (std::fflush(out) != 0) {
    ok = false;
    return;
  }
  const int from = fileno(in), to = fileno(out);
  off_t offset = static_cast<off_t>(pos);
  bool moved = false;
  while (pos < limit) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(KERNEL_COPY_STEP, limit - pos));
    ssize_t n = copy_file_range(from, &offset, to, nullptr, want, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
          errno == EBADF)
        usable = false;
      else
        ok = false;
      break;
    }
    if (n == 0) break;
    pos += static_cast<uint64_t>(n);
    moved = true;
  }
  // The input was copied from by offset and the output written past its
  // stdio buffer: both streams are put where the copy ended.
  if (moved && (!seek_to(in, pos) || fseeko(out, 0, SEEK_END) != 0)) ok = false;
#else
  (void)in, (void)out, (void)pos, (void)limit, (void)ok;
  usable = false;
#endif
}

// Where a save to `target` lands: when `target` is a symbolic link, the file
// it leads to (the chain followed to its end, also when that file does not
// exist yet), so the link stays a link; otherwise `target` itself.
fs::path save_destination(const std::string& target) {
  fs::path path = target;
  std::error_code ec;
  for (int hops = 0; hops < 40; ++hops) {
    if (!fs::is_symlink(fs::symlink_status(path, ec)) || ec) break;
    fs::path link = fs::read_symlink(path, ec);
    if (ec) break;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return path;
}

int process_id() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(getpid());
#endif
}

// What the temporary files of saves to `destination` are called: the
// file's name, ".borvin-new-", the writing process's id, "-" and a number.
std::string temporary_prefix(const fs::path& destination) {
  return destination.filename().string() + ".borvin-new-";
}

// Removes the temporary files that runs killed while saving to
// `destination` left beside it: those whose process no longer exists. A
// temporary of a run that is still writing is left alone.
void remove_stale_temporaries(const fs::path& destination) {
#ifndef _WIN32
  const std::string prefix = temporary_prefix(destination);
  fs::path folder = destination.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    char* rest = nullptr;
    long pid = std::strtol(name.c_str() + prefix.size(), &rest, 10);
    if (pid <= 0 || rest == nullptr || *rest != '-') continue;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
#else
  (void)destination;  // left as they are: nothing ever reads them
#endif
}

// Creates `path` as a new file for writing; null when it exists already or
// cannot be created (errno says why).
std::FILE* create_new_file(const std::string& path) {
#ifdef _WIN32
  int fd = _open(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
  return fd < 0 ? nullptr : _fdopen(fd, "wb");
#else
  int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, "wb");
  if (!f) close(fd);
  return f;
#endif
}

// A new temporary file beside `destination` under a name no other run uses;
// null with `message` set when none can be created.
file_ptr create_temporary(const fs::path& destination, std::string& temp, std::string& message) {
  static unsigned counter = 0;
  const std::string base = (destination.parent_path() / temporary_prefix(destination)).string() +
                           std::to_string(process_id()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = base + std::to_string(counter++);
    if (std::FILE* f = create_new_file(temp)) return file_ptr(f);
    if (errno != EEXIST) break;
  }
  message = temp + ": cannot create: " + std::strerror(errno);
  return nullptr;
}

// The last bytes of the file at `path` as it is now (up to TAIL_CHECK of
// them before `size`); empty when it cannot be read.
constexpr uint64_t TAIL_CHECK = 4096;
std::string tail_bytes(const std::string& path, uint64_t size) {
  file_ptr in(std::fopen(path.c_str(), "rb"));
  const uint64_t start = size > TAIL_CHECK ? size - TAIL_CHECK : 0;
  std::string bytes(static_cast<size_t>(size - start), '\0');
  if (!in || !seek_to(in.get(), start) ||
      std::fread(bytes.data(), 1, bytes.size(), in.get()) != bytes.size())
    return {};
  return bytes;
}

// Whether the file at `path` lacks write permission (mode 444), which
// editors take as "do not replace"; root, for whom access() always allows,
// is held to the mode too.
bool is_write_protected(const fs::path& path) {
  std::error_code ec;
  const fs::perms perms = fs::status(path, ec).permissions();
  if (ec) return false;
  constexpr fs::perms writable =
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if ((perms & writable) == fs::perms::none) return true;
#ifndef _WIN32
  return access(path.c_str(), W_OK) != 0 && errno == EACCES;
#else
  return false;
#endif
}

// Whether `destination`, where the games of `target` go, may be replaced by
// a new file renamed over it: a rename would put a plain file in place of a
// device or a pipe (as root, /dev/null itself), a folder cannot be replaced
// at all, and a write-protected file only with --force. `message` says why
// not.
bool may_replace(const std::string& target, const fs::path& destination,
                 const save_options& options, std::string& message) {
  std::error_code ec;
  const fs::file_status existing = fs::status(destination, ec);
  if (ec || !fs::exists(existing)) return true;
  if (fs::is_directory(existing)) {
    message = target + ": is a folder, not a PGN file; the games are not written";
    return false;
  }
  if (!fs::is_regular_file(existing)) {
    message =
        target + ": not a regular file (a device, a pipe or a socket); the games are not written";
    return false;
  }
  if (!options.replace_protected && is_write_protected(destination)) {
    message = target + ": is write-protected; the games are not written (--force replaces it)";
    return false;
  }
  return true;
}

// Flushes `f` and its file to the disk, so the rename that follows never
// puts a name over data still in flight.
bool flush_to_disk(std::FILE* f) {
  if (std::fflush(f) != 0 || std::ferror(f)) return false;
#ifdef _WIN32
  return _commit(_fileno(f)) == 0;
#else
  return fsync(fileno(f)) == 0;
#endif
}

// Makes the folder's new entry durable after a rename (Linux); Windows
// writes folder entries through by itself.
void flush_folder(const fs::path& file) {
#ifndef _WIN32
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
#else
  (void)file;
#endif
}

// Size and modification time of a regular file; false when it has none.
bool file_identity(const std::string& path, uint64_t& size, int64_t& write_time) {
  std::error_code ec;
  size = fs::file_size(path, ec);
  if (ec) return false;
  auto time = fs::last_write_time(path, ec);
  if (ec) return false;
  write_time = static_cast<int64_t>(time.time_since_epoch().count());
  return true;
}

// What patch_tags needs for one game, kept from game to game.
struct patch_scratch {
  struct span {
    size_t begin, end;
  };
  std::vector<pgn_tag> pairs;  // the tags of the section, in file order
  std::vector<span> spans;     // where each stands in the section
  std::vector<pgn_tag_pair> line_pairs;
  std::vector<int32_t> slots;
  std::vector<char> in_file;  // by slot: the tag stands in the section
  std::string message;
};

// True when the plug-in's value `now` is what the file's `value` shows it.
bool shows(std::string_view now, std::string_view value, text_encoding encoding) {
  if (encoding == text_encoding::cp1251 || is_ascii(value)) return now == value;
  return now == file_text_to_cp1251(value, encoding);
}

// Appends to `out` the tag section `region` of row `row` with the pairs
// whose values the plug-in changed rewritten, and the tags it added after
// the last tag line.
void patch_tags(const gametable& table, int32_t row, std::string_view region, patch_scratch& s,
                std::string& out) {
  s.pairs.clear();
  s.spans.clear();
  std::string_view brk, last_brk;
  for (size_t pos = 0; pos < region.size();) {
    auto [cut, next] = cut_line(region, pos);
    if (brk.empty() && next > cut) brk = region.substr(cut, next - cut);
    last_brk = region.substr(cut, next - cut);
    std::string_view line = region.substr(pos, cut - pos);
    size_t first = line.find_first_not_of(" \t\v\f");
    bool repaired;
    s.line_pairs.clear();
    if (first != std::string_view::npos && line[first] == '[' &&
        parse_tag_line(line, s.line_pairs, repaired, s.message)) {
      for (pgn_tag_pair& p : s.line_pairs) {
        s.pairs.push_back(std::move(p.tag));
        s.spans.push_back({pos + p.begin, pos + p.end});
      }
    }
    pos = next;
  }
  s.slots.resize(s.pairs.size());
  tag_slots(s.pairs.data(), s.pairs.size(), s.slots.data());

  const TTagSlot* tags = table.games[row].tags;
  size_t count = static_cast<size_t>(dyn_length(tags));
  s.in_file.assign(count, 0);
  size_t cursor = 0;
  for (size_t k = 0; k < s.pairs.size(); ++k) {
    size_t slot = static_cast<size_t>(s.slots[k]);
    if (slot >= count) continue;
    s.in_file[slot] = 1;
    std::string_view now = host_text(tags[slot].value);
    if (shows(now, s.pairs[k].value, table.encoding)) continue;
    out.append(region.substr(cursor, s.spans[k].begin - cursor));
    out += format_tag_pair(s.pairs[k].name, cp1251_to_file_text(now, table.encoding));
    cursor = s.spans[k].end;
  }
  out.append(region.substr(cursor));

  std::string_view newline = brk.empty() ? std::string_view(table.newline) : brk;
  // The added lines go where the region's last break was; a lone CR there,
  // before text that began after a LF, would pair with a LF that follows
  // (a blank line between games) and hide it: then they end as that line did.
  if (newline == "\r" && last_brk.ends_with('\n')) newline = last_brk;
  bool added = false;
  for (size_t slot = 0; slot < count; ++slot) {
    if (s.in_file[slot]) continue;
    std::string_view now = host_text(tags[slot].value);
    if (slot < ROSTER_SLOTS && now == unknown_values[slot]) continue;
    if (!added && !out.empty() && out.back() != '\n' && out.back() != '\r') out += newline;
    added = true;
    out += format_tag_pair(cp1251_to_file_text(host_text(tags[slot].name), table.encoding),
                           cp1251_to_file_text(now, table.encoding));
    out += newline;
  }
  if (added && region.empty())
    out += newline;  // a game without tags: a blank line before its moves
}

}  // namespace

bool read_games_file(const std::string& path, const gamefile_options& options, gametable& table,
                     gamefile& file, std::string& message) {
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (!ec && fs::is_directory(status)) {
    message = path + ": is a folder, not a PGN file";
    return false;
  }
  if (!ec && fs::exists(status) && !fs::is_regular_file(status)) {
    message = path +
              ": not a regular file (a device, a pipe or a socket); PGN is read only from "
              "regular files";
    return false;
  }
  file_ptr in(std::fopen(path.c_str(), "rb"));
  if (!in) {
    message = path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  gamefile read;
  read.path = path;
  if (!file_identity(path, read.size, read.write_time)) {
    message = path + ": cannot read its size and time";
    return false;
  }

  pgn_source source;
  source.read = [&](char* buffer, size_t size) -> long long {
    size_t got = std::fread(buffer, 1, size, in.get());
    if (got < size && std::ferror(in.get())) return -1;
    return static_cast<long long>(got);
  };
  source.seek = [&](uint64_t offset) { return seek_to(in.get(), offset); };
  gametable fresh;
  begin_loading(fresh);
  pgn_handlers handlers;
  handlers.game = [&](const pgn_game_view& game) { add_game(fresh, game); };
  handlers.skipped = [&](const pgn_skipped& skipped) {
    ++read.skipped;
    if (options.warnings)
      *options.warnings << path << ":" << skipped.line << ": " << skipped.reason
                        << "; the stretch is kept as it stands and not shown to the plug-in\n";
  };
  pgn_text_info info;
  pgn_error error;
  if (!read_pgn(source, options.strict, handlers, info, error)) {
    clear_games(fresh);
    message =
        path + ":" + (error.line > 0 ? std::to_string(error.line) + ":" : "") + " " + error.message;
    return false;
  }
  if (read.skipped > 0 && options.warnings)
    *options.warnings << path << ": " << read.skipped
                      << (read.skipped == 1 ? " stretch is not read as a game"
                                            : " stretches are not read as games")
                      << " and will be written back unchanged\n";
  adopt_loaded_games(table, fresh, info, options);
  file = std::move(read);
  return true;
}

void adopt_loaded_games(gametable& table, gametable& fresh, const pgn_text_info& info,
                        const gamefile_options& options) {
  finish_loading(
      fresh,
      options.encoding == text_encoding::automatic ? detected_encoding(info) : options.encoding,
      info.newline);
  int32_t current = table.current;
  clear_games(table);
  table = std::move(fresh);
  table.current = current;
}

bool write_games_file(gametable& table, gamefile& file, const std::string& target,
                      std::string& message, const save_options& options) {
  uint64_t size = 0;
  int64_t write_time = 0;
  if (!file_identity(file.path, size, write_time) || size != file.size ||
      write_time != file.write_time) {
    message = file.path + ": the file changed since it was opened; open it again to save";
    return false;
  }
  std::error_code ec;
  bool same_file = fs::exists(target, ec) && fs::equivalent(target, file.path, ec);
  file_ptr in(std::fopen(file.path.c_str(), "rb"));
  if (!in) {
    message = file.path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  const fs::path destination = save_destination(target);
  if (!may_replace(target, destination, options, message)) return false;
  const std::string tail_before = tail_bytes(file.path, file.size);
  remove_stale_temporaries(destination);
  std::string temp;
  file_ptr out = create_temporary(destination, temp, message);
  if (!out) return false;
  lent_buffer lent(COPY_BLOCK);
  byte_buffer& block = lent.bytes;
  uint64_t pos = 0;
  bool ok = true;
  bool in_kernel = options.kernel_copy;
  // Copies the source up to `limit` (to its end for UINT64_MAX).
  auto copy_to = [&](uint64_t limit) {
    if (ok && in_kernel && limit - pos >= KERNEL_COPY_MIN)
      kernel_copy(in.get(), out.get(), pos, limit, ok, in_kernel);
    while (ok && pos < limit) {
      size_t want = static_cast<size_t>(std::min<uint64_t>(block.size(), limit - pos));
      size_t got = std::fread(block.data(), 1, want, in.get());
      if (got > 0 && std::fwrite(block.data(), 1, got, out.get()) != got) ok = false;
      pos += got;
      if (got < want) {
        if (limit != UINT64_MAX || std::ferror(in.get())) ok = false;
        return;
      }
    }
  };

  int32_t count = game_count(table);
  std::vector<uint64_t> new_offsets;
  std::vector<uint32_t> new_lengths;
  if (same_file) {
    new_offsets.reserve(static_cast<size_t>(count));
    new_lengths = table.tag_lengths;
  }
  int64_t shift = 0;  // bytes written minus bytes read so far
  std::string region, patched;
  patch_scratch scratch;
  for (int32_t row = 0; row < count && ok; ++row) {
    size_t r = static_cast<size_t>(row);
    if (same_file) new_offsets.push_back(table.offsets[r] + static_cast<uint64_t>(shift));
    if (!table.touched[r]) continue;
    copy_to(table.offsets[r]);
    region.resize(table.tag_lengths[r]);
    if (!ok || std::fread(region.data(), 1, region.size(), in.get()) != region.size()) {
      ok = false;
      break;
    }
    pos += region.size();
    patched.clear();
    patch_tags(table, row, region, scratch, patched);
    if (std::fwrite(patched.data(), 1, patched.size(), out.get()) != patched.size()) ok = false;
    shift += static_cast<int64_t>(patched.size()) - static_cast<int64_t>(region.size());
    if (same_file) new_lengths[r] = static_cast<uint32_t>(patched.size());
  }
  copy_to(UINT64_MAX);
  if (ok && pos != file.size) ok = false;
  in.reset();
  if (options.flush ? !flush_to_disk(out.get()) : std::fflush(out.get()) != 0) ok = false;
  if (std::fclose(out.release()) != 0) ok = false;
  if (!ok) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    message = target + ": cannot write the games (" + file.path +
              " could not be read back whole, or the disk refused the new file)";
    return false;
  }
  if (options.after_copy) options.after_copy(file.path);
  // Another program may have written the source while it was copied: the
  // copy would lose that, so it does not replace anything.
  if (!file_identity(file.path, size, write_time) || size != file.size ||
      write_time != file.write_time || tail_bytes(file.path, file.size) != tail_before) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    message = file.path +
              ": the file changed while it was being saved; nothing is written, open it again "
              "to save";
    return false;
  }
  fs::file_status old = fs::status(destination, ec);
  if (!ec && fs::exists(old)) fs::permissions(temp, old.permissions(), ec);
  fs::rename(temp, destination, ec);
  if (!ec && options.flush) flush_folder(destination);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    message = target + ": cannot replace: " + ec.message();
    return false;
  }
  if (same_file) {
    // The new file is the source now.
    table.offsets = std::move(new_offsets);
    table.tag_lengths = std::move(new_lengths);
    table.touched.assign(table.touched.size(), false);
    file_identity(file.path, file.size, file.write_time);
  }
  table.changed = false;
  return true;
}

void append_patched_tags(const gametable& table, int32_t row, std::string_view region,
                         std::string& out) {
  static patch_scratch scratch;  // kept from game to game
  patch_tags(table, row, region, scratch, out);
}

bool begin_replacement(const std::string& target, gamefile_replacement& r, std::string& message,
                       const save_options& options) {
  r = gamefile_replacement{};
  r.target = target;
  r.flush = options.flush;
  const fs::path destination = save_destination(target);
  r.destination = destination.string();
  std::error_code ec;
  if (!may_replace(target, destination, options, message)) return false;
  remove_stale_temporaries(destination);
  file_ptr out = create_temporary(destination, r.temp, message);
  if (!out) return false;
  r.out = out.release();
  return true;
}

bool finish_replacement(gamefile_replacement& r, std::string& message) {
  bool ok = r.flush ? flush_to_disk(r.out) : std::fflush(r.out) == 0;
  if (std::fclose(r.out) != 0) ok = false;
  r.out = nullptr;
  if (!ok) {
    drop_replacement(r);
    message = r.target + ": cannot write the games (the disk refused the new file)";
    return false;
  }
  std::error_code ec;
  fs::file_status old = fs::status(r.destination, ec);
  if (!ec && fs::exists(old)) fs::permissions(r.temp, old.permissions(), ec);
  fs::rename(r.temp, r.destination, ec);
  if (ec) {
    drop_replacement(r);
    message = r.target + ": cannot replace: " + ec.message();
    return false;
  }
  if (r.flush) flush_folder(r.destination);
  r.temp.clear();
  return true;
}

void drop_replacement(gamefile_replacement& r) {
  if (r.out) std::fclose(r.out);
  r.out = nullptr;
  std::error_code ignored;
  if (!r.temp.empty()) fs::remove(r.temp, ignored);
  r.temp.clear();
}
