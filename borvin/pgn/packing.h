// Compressed and archived files through libarchive: what a file is packed
// as (told by its first bytes), its members read in order, and a new packed
// file written member by member. gzip, bzip2, xz and zstd hold one stream;
// a zip archive holds named members. Plain files go through the same
// reader and writer as a single unnamed member.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

struct archive;

enum class packing { plain, gzip, bzip2, xz, zstd, zip };

// What the first bytes of the file at `path` say it is packed as; plain
// when they match no format (or the file cannot be read).
packing sniff_packing(const std::string& path);

// What an output name asks for by its extension (.gz, .bz2, .xz, .zst,
// .zip; letter case ignored); plain for any other name.
packing packing_for_name(std::string_view name);

// The format's name for messages: "gzip", "bzip2", "xz", "zstd", "zip", "plain".
const char* packing_name(packing kind);

// A decompression bomb: reading stops once the text read from a packed file
// is past UNPACK_FREE bytes and more than UNPACK_RATIO_MAX times the packed
// file's size. Real PGN packs 3 to 20 times smaller.
constexpr uint64_t UNPACK_RATIO_MAX = 1000;
constexpr uint64_t UNPACK_FREE = uint64_t{64} << 20;

// One member of a packed file; a compressed stream is one unnamed member.
struct packed_entry {
  std::string name;        // as the archive holds it; empty for a stream
  bool folder = false;     // a folder entry of an archive (no data)
  bool encrypted = false;  // its data is encrypted
  int64_t mtime = 0;       // seconds since the epoch; 0 when the archive holds none
  uint32_t mode = 0644;    // permission bits
};

// A packed file open for reading, member after member.
struct packed_reader {
  struct archive* a = nullptr;
  std::string path;
  uint64_t packed_size = 0;  // the file's size, for the bomb's bound
  uint64_t unpacked = 0;     // text read so far, all members
  std::string error;         // why the last call failed
};

// Opens the file at `path`, packed as `kind`, for reading. False with
// `message` ("PATH: reason") when it cannot be opened.
bool open_packed(packed_reader& r, const std::string& path, packing kind, std::string& message);

// Moves to the next member: 1 with `entry` filled, 0 past the last, -1 on
// failure (r.error says why: a damaged or truncated file).
int next_packed_entry(packed_reader& r, packed_entry& entry);

// Reads up to `size` bytes of the current member's data: how many, 0 at its
// end, -1 on failure (r.error: damaged or truncated data, a wrong password,
// the bomb's bound).
long long read_packed(packed_reader& r, char* buffer, size_t size);

// Closes the reader; harmless when it is not open.
void close_packed(packed_reader& r);

// A packed file being written into an open stdio stream.
struct packed_writer {
  struct archive* a = nullptr;  // null for plain output, written to `out` as it is
  std::FILE* out = nullptr;
  packing kind = packing::plain;
  int entries = 0;
  std::string error;  // why the last call failed
};

// Starts writing a file packed as `kind` into `out` (which stays the
// caller's to flush and close). zstd is written at level 1, gzip at level
// 6, bzip2 at level 9, xz at level 6 (libarchive's defaults but for zstd).
bool open_packed_writer(packed_writer& w, std::FILE* out, packing kind, std::string& message);

// Starts the next member (for a zip, under entry.name; a stream or plain
// output takes one member and ignores the name).
bool begin_packed_entry(packed_writer& w, const packed_entry& entry);

// Appends to the current member's data.
bool write_packed(packed_writer& w, const char* data, size_t size);

// Finishes the file (the zip's directory, the stream's end) and frees the
// writer. False with w.error on failure.
bool close_packed_writer(packed_writer& w);
