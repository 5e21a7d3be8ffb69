// libarchive does the decoding and encoding; this module only picks its
// filters and formats, keeps the bomb's count and words the errors.
#include "pgn/packing.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstring>
#include <filesystem>

namespace {

// Compares the last suffix.size() bytes of name, lowering only A to Z, so suffix must be given in
// lower case; "GAMES.PGN.GZ" ends in ".GZ", which lowers to ".gz" and matches.
bool ends_with_nocase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  name = name.substr(name.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

// Prefers libarchive's own message and falls back when there is no archive or its message is
// empty.
std::string archive_problem(struct archive* a, const char* fallback) {
  const char* text = a ? archive_error_string(a) : nullptr;
  return text && *text ? text : fallback;
}

}  // namespace

packing sniff_packing(const std::string& path) {
  // The zeroed head and the count `got` keep a short file from matching: a 2-byte file can match
  // only the 2-byte gzip magic.
  unsigned char head[6] = {};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  // A file that cannot be opened is reported as plain.
  if (!f) return packing::plain;
  size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  auto starts = [&](std::initializer_list<unsigned char> magic) {
    return got >= magic.size() && std::equal(magic.begin(), magic.end(), head);
  };
  if (starts({0x1f, 0x8b})) return packing::gzip;
  if (starts({'B', 'Z', 'h'})) return packing::bzip2;
  if (starts({0xfd, '7', 'z', 'X', 'Z', 0x00})) return packing::xz;
  if (starts({0x28, 0xb5, 0x2f, 0xfd})) return packing::zstd;
  // "PK\3\4" starts a zip's first member; "PK\5\6" starts the end record, which is all an empty
  // zip holds.
  if (starts({'P', 'K', 3, 4}) || starts({'P', 'K', 5, 6})) return packing::zip;
  return packing::plain;
}

packing packing_for_name(std::string_view name) {
  if (ends_with_nocase(name, ".gz")) return packing::gzip;
  if (ends_with_nocase(name, ".bz2")) return packing::bzip2;
  if (ends_with_nocase(name, ".xz")) return packing::xz;
  if (ends_with_nocase(name, ".zst")) return packing::zstd;
  if (ends_with_nocase(name, ".zip")) return packing::zip;
  return packing::plain;
}

const char* packing_name(packing kind) {
  switch (kind) {
    case packing::gzip:
      return "gzip";
    case packing::bzip2:
      return "bzip2";
    case packing::xz:
      return "xz";
    case packing::zstd:
      return "zstd";
    case packing::zip:
      return "zip";
    case packing::plain:
      break;
  }
  return "plain";
}

// Closing first lets a reader be reused without leaking the previous archive; if file_size fails
// it yields uintmax_t(-1), so the bomb's bound in read_packed is never reached for that file.
bool open_packed(packed_reader& r, const std::string& path, packing kind, std::string& message) {
  close_packed(r);
  r.path = path;
  r.unpacked = 0;
  std::error_code ec;
  r.packed_size = std::filesystem::file_size(path, ec);
  r.a = archive_read_new();
  if (!r.a) {
    message = path + ": out of memory";
    return false;
  }
  // A zip is read with the zip format and no filter; every other kind gets at most one filter plus
  // the raw format, so its decompressed stream comes back as a single entry, and plain gets only
  // raw.
  if (kind == packing::zip) {
    archive_read_support_format_zip(r.a);
  } else {
    // Only the filter the first bytes named: a file is never taken for
    // another format than the one it was read as.
    switch (kind) {
      case packing::gzip:
        archive_read_support_filter_gzip(r.a);
        break;
      case packing::bzip2:
        archive_read_support_filter_bzip2(r.a);
        break;
      case packing::xz:
        archive_read_support_filter_xz(r.a);
        break;
      case packing::zstd:
        archive_read_support_filter_zstd(r.a);
        break;
      default:
        break;
    }
    archive_read_support_format_raw(r.a);
  }
  // Reads in blocks of 1 MiB (1 << 20 bytes); when libarchive gives no text, the message falls
  // back to errno's description.
  if (archive_read_open_filename(r.a, path.c_str(), size_t{1} << 20) != ARCHIVE_OK) {
    message = path + ": cannot open as " + packing_name(kind) + ": " +
              archive_problem(r.a, std::strerror(errno));
    // Frees the archive and leaves r.a null, so the reader counts as closed.
    close_packed(r);
    return false;
  }
  return true;
}

int next_packed_entry(packed_reader& r, packed_entry& entry) {
  struct archive_entry* e = nullptr;
  int status = archive_read_next_header(r.a, &e);
  if (status == ARCHIVE_EOF) return 0;
  // Only ARCHIVE_FAILED and ARCHIVE_FATAL stop reading; a warning still yields the entry.
  if (status < ARCHIVE_WARN) {
    r.error = archive_problem(r.a, "damaged archive");
    return -1;
  }
  const bool raw = archive_format(r.a) == ARCHIVE_FORMAT_RAW;
  const char* name = archive_entry_pathname(e);
  // The raw format's pathname is not a member name, so a stream gets an empty name.
  entry.name = raw || !name ? "" : name;
  entry.folder = archive_entry_filetype(e) == AE_IFDIR;
  entry.encrypted = archive_entry_is_encrypted(e) != 0;
  entry.mtime = archive_entry_mtime_is_set(e) ? archive_entry_mtime(e) : 0;
  // With no permission bits at all the mode is 0644; otherwise the setuid, setgid and sticky bits
  // are dropped, e.g. 04755 becomes 0755.
  entry.mode = (archive_entry_perm(e) & 07777) ? (archive_entry_perm(e) & 0777) : 0644;
  return 1;
}

long long read_packed(packed_reader& r, char* buffer, size_t size) {
  // A return of 0 is the end of the current member.
  la_ssize_t n = archive_read_data(r.a, buffer, size);
  if (n < 0) {
    r.error = archive_problem(r.a, "damaged or truncated data");
    return -1;
  }
  r.unpacked += static_cast<uint64_t>(n);
  // Counted across all members and checked after the bytes are already in `buffer`; integer
  // division means a 1,000,000-byte file is refused once the count reaches 1,000,001,000, while
  // any file may unpack to 64 MiB.
  if (r.unpacked > UNPACK_FREE && r.unpacked / UNPACK_RATIO_MAX > r.packed_size) {
    r.error = "unpacks to more than " + std::to_string(UNPACK_RATIO_MAX) +
              " times its size: refused as a decompression bomb";
    return -1;
  }
  return n;
}

void close_packed(packed_reader& r) {
  // Nulling the pointer makes a second call do nothing.
  if (r.a) archive_read_free(r.a);
  r.a = nullptr;
}

bool open_packed_writer(packed_writer& w, std::FILE* out, packing kind, std::string& message) {
  // Resetting w clears the count and error of any earlier use; plain output leaves w.a null, so
  // write_packed goes straight to fwrite.
  w = packed_writer{};
  w.out = out;
  w.kind = kind;
  if (kind == packing::plain) return true;
  w.a = archive_write_new();
  if (!w.a) {
    message = "out of memory";
    return false;
  }
  int status = ARCHIVE_OK;
  if (kind == packing::zip) {
    status = archive_write_set_format_zip(w.a);
  } else {
    status = archive_write_set_format_raw(w.a);
    if (status == ARCHIVE_OK) {
      switch (kind) {
        case packing::gzip:
          status = archive_write_add_filter_gzip(w.a);
          break;
        case packing::bzip2:
          status = archive_write_add_filter_bzip2(w.a);
          break;
        case packing::xz:
          status = archive_write_add_filter_xz(w.a);
          break;
        case packing::zstd:
          // The level is set only once the filter is in place; either failure reaches the common
          // error below.
          status = archive_write_add_filter_zstd(w.a);
          // Level 1: compressing costs about what unpacking does, and the
          // file is a few per cent larger than at zstd's default level 3.
          if (status == ARCHIVE_OK)
            status = archive_write_set_filter_option(w.a, "zstd", "compression-level", "1");
          break;
        default:
          break;
      }
    }
  }
  // No padding after the last byte: a stream ends where its data ends.
  if (status == ARCHIVE_OK) status = archive_write_set_bytes_in_last_block(w.a, 1);
  if (status == ARCHIVE_OK) status = archive_write_open_FILE(w.a, out);
  // On failure the archive is freed and nulled here, so close_packed_writer will not touch it.
  if (status != ARCHIVE_OK) {
    message = std::string("cannot write ") + packing_name(kind) + ": " +
              archive_problem(w.a, "not supported by libarchive");
    archive_write_free(w.a);
    w.a = nullptr;
    return false;
  }
  return true;
}

bool begin_packed_entry(packed_writer& w, const packed_entry& entry) {
  // Counted for every kind, including plain, so the stream check below sees the second and later
  // members.
  ++w.entries;
  if (!w.a) return true;
  // A raw stream takes one header; later members' data is appended to the same stream.
  if (w.kind != packing::zip && w.entries > 1) return true;  // a stream: one member, continued
  struct archive_entry* e = archive_entry_new();
  archive_entry_set_pathname(e, entry.name.empty() ? "data" : entry.name.c_str());
  archive_entry_set_filetype(e, AE_IFREG);
  archive_entry_set_perm(e, entry.mode);
  // An mtime of 0 leaves the member's time unset.
  if (entry.mtime) archive_entry_set_mtime(e, entry.mtime, 0);
  int status = archive_write_header(w.a, e);
  archive_entry_free(e);
  if (status < ARCHIVE_WARN) {
    w.error = archive_problem(w.a, "cannot write a member");
    return false;
  }
  return true;
}

bool write_packed(packed_writer& w, const char* data, size_t size) {
  if (size == 0) return true;
  if (!w.a) {
    // A short fwrite is a failure, reported with errno's description.
    if (std::fwrite(data, 1, size, w.out) == size) return true;
    w.error = std::strerror(errno);
    return false;
  }
  la_ssize_t n = archive_write_data(w.a, data, size);
  // A partial write counts as a failure, as does a negative return.
  if (n != static_cast<la_ssize_t>(size)) {
    w.error = archive_problem(w.a, "write failed");
    return false;
  }
  return true;
}

bool close_packed_writer(packed_writer& w) {
  bool ok = true;
  if (w.a) {
    // Closing writes the trailing data into `out`; the archive is freed even when that fails, and
    // the stream itself stays open.
    if (archive_write_close(w.a) != ARCHIVE_OK) {
      w.error = archive_problem(w.a, "write failed");
      ok = false;
    }
    archive_write_free(w.a);
    w.a = nullptr;
  }
  return ok;
}
