// The player database: fideitems in memory, players.dat on disk.
//
// players.dat is a count followed by the records in list order; a record is
// fide_id (int32), name (length byte + bytes), elo (word), sex, title and
// federation (bytes), birth_year (word), so a record takes 12 + name bytes.
#include "playerlist/fidelist.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "playerlist/btfile.h"
#include "playerlist/filereplace.h"
#include "playerlist/nameindex.h"
#include "shell/usermsg.h"

std::vector<fideitem> fideitems;

namespace {

// Size of a record with an empty name: the least room any record takes.
constexpr int64_t MIN_RECORD_SIZE = 12;
// The largest record: a name of 255 bytes.
constexpr size_t MAX_RECORD_SIZE = MIN_RECORD_SIZE + 255;

// The names of fideitems that come from a load or an import.
name_store list_names;

// Encodes a record as players.dat holds it (see the top of this file) at
// `out`, which has room for MAX_RECORD_SIZE bytes; the bytes written. A name
// longer than 255 bytes keeps its first 255, so the length byte always
// matches the bytes that follow.
size_t encode_record(const fideitem& item, uint8_t* out) {
  const uint32_t id = static_cast<uint32_t>(item.fide_id);
  const std::string_view name = item.name;
  const size_t length = std::min<size_t>(name.size(), 255);
  out[0] = static_cast<uint8_t>(id >> 24);
  out[1] = static_cast<uint8_t>(id >> 16);
  out[2] = static_cast<uint8_t>(id >> 8);
  out[3] = static_cast<uint8_t>(id);
  out[4] = static_cast<uint8_t>(length);
  bytefile_copy(out + 5, reinterpret_cast<const uint8_t*>(name.data()), length);
  uint8_t* tail = out + 5 + length;
  tail[0] = static_cast<uint8_t>(item.elo >> 8);
  tail[1] = static_cast<uint8_t>(item.elo);
  tail[2] = item.sex;
  tail[3] = item.title;
  tail[4] = item.federation;
  tail[5] = static_cast<uint8_t>(item.birth_year >> 8);
  tail[6] = static_cast<uint8_t>(item.birth_year);
  return MIN_RECORD_SIZE + length;
}

// Writes a new file front to back in large blocks. A block that cannot be
// written completely is tried again, up to five times in all, at its place;
// after that the file is incomplete, and finish() says so.
class block_writer {
 public:
  // `bytes`: about what will be written; a small list takes a small buffer.
  block_writer(HANDLE file, size_t bytes)
      : file_(file),
        capacity_(std::clamp(bytes, MAX_RECORD_SIZE, PLAYERS_FILE_BLOCK)),
        buffer_(std::make_unique_for_overwrite<uint8_t[]>(capacity_)) {}

  // Room for one more record of any size; makes it by writing what is buffered.
  uint8_t* room() {
    if (capacity_ - used_ < MAX_RECORD_SIZE) write_buffer();
    return buffer_.get() + used_;
  }
  void advance(size_t bytes) { used_ += bytes; }
  // Writes what is buffered; false when any block could not be written.
  bool finish() {
    write_buffer();
    return !failed_;
  }

 private:
  static constexpr int WRITE_ATTEMPTS = 5;

  void write_buffer() {
    if (used_ == 0 || failed_) {
      used_ = 0;
      return;
    }
    bool written = false;
    for (int attempt = 0; attempt < WRITE_ATTEMPTS && !written; ++attempt) {
      DWORD done = 0;
      written = SetFilePointer(file_, static_cast<LONG>(offset_), nullptr, FILE_BEGIN) !=
                    INVALID_SET_FILE_POINTER &&
                WriteFile(file_, buffer_.get(), static_cast<DWORD>(used_), &done, nullptr) &&
                done == used_;
    }
    failed_ = !written;
    offset_ += used_;
    used_ = 0;
  }

  HANDLE file_;
  size_t capacity_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t used_ = 0;
  int64_t offset_ = 0;
  bool failed_ = false;
};

// Reads a file front to back in large blocks, keeping the bytes not yet
// consumed in one window. Nothing past the size the file had when it was
// opened is read.
class block_reader {
 public:
  // A file smaller than a block takes a buffer of its own size.
  block_reader(HANDLE file, int64_t size)
      : file_(file),
        left_(size),
        capacity_(static_cast<size_t>(std::min<int64_t>(size, PLAYERS_FILE_BLOCK)) +
                  MAX_RECORD_SIZE),
        buffer_(std::make_unique_for_overwrite<uint8_t[]>(capacity_)) {}

  // The unconsumed bytes; at least `need` of them (need <= MAX_RECORD_SIZE)
  // unless the file has fewer, or a read failed.
  const uint8_t* next() const { return buffer_.get() + begin_; }
  size_t ready() const { return end_ - begin_; }
  bool fill(size_t need) {
    if (ready() >= need) return true;
    std::memmove(buffer_.get(), next(), ready());
    end_ -= begin_;
    begin_ = 0;
    while (end_ < need && left_ > 0) {
      DWORD want = static_cast<DWORD>(std::min<int64_t>(left_, capacity_ - end_));
      DWORD got = 0;
      if (!ReadFile(file_, buffer_.get() + end_, want, &got, nullptr) || got == 0) {
        left_ = 0;
        break;
      }
      end_ += got;
      left_ -= got;
    }
    return end_ >= need;
  }
  void consume(size_t bytes) { begin_ += bytes; }

 private:
  HANDLE file_;
  int64_t left_;
  size_t capacity_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t begin_ = 0, end_ = 0;
};

uint32_t big_endian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint16_t big_endian16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Closes a file handle on every way out.
struct handle_closer {
  HANDLE file;
  ~handle_closer() { CloseHandle(file); }
};

}  // namespace

void replace_players(std::vector<fideitem>&& list, name_store&& names) {
  fideitems.swap(list);
  list_names.swap(names);
  invalidate_name_index();
  // The former list goes before its names (it may still point into them).
  list.clear();
  names = name_store{};
}

name_store take_player_names() {
  return std::move(list_names);
}

size_t players_memory() {
  size_t bytes = fideitems.capacity() * sizeof(fideitem) + list_names.capacity();
  for (const fideitem& item : fideitems) bytes += item.name.owned_bytes();
  return bytes;
}

void load_players(const std::string& path) {
  load_players(ansi_to_wide(path));
}

void load_players(const wstr& path) {
  // The former list goes first, so the two are never in memory together.
  replace_players({}, name_store{});
  // Reading needs no write access: a write-protected file loads too. A save
  // never writes into this file (it renames a new one over it), so sharing
  // it for reading only costs nothing.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return;
  handle_closer closer{file};
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  // A size beyond 32 signed bits is more than the format can describe (its
  // records are counted by a signed 32-bit number and bytefile addresses it
  // by one): such a file is not read at all, never modulo 4 GiB.
  if ((size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0 || size < 4 ||
      size > INT32_MAX)
    return;

  block_reader reader(file, size);
  if (!reader.fill(4)) return;
  const int32_t count = static_cast<int32_t>(big_endian32(reader.next()));
  reader.consume(4);
  if (count <= 0) return;
  // The count is checked against the room the file has, so a damaged count
  // can neither exhaust memory nor produce blank records.
  const int64_t room = (int64_t{size} - 4) / MIN_RECORD_SIZE;
  const int64_t wanted = std::min<int64_t>(count, room);

  std::vector<fideitem> list;
  list.reserve(static_cast<size_t>(wanted));
  // Each record of 12 + L bytes leaves an entry of at most L + 3 bytes, so
  // one block holds the names of a sound file.
  name_store names(static_cast<size_t>(std::max<int64_t>(int64_t{size} - 4 - 9 * wanted, 256)));
  for (int64_t i = 0; i < wanted; ++i) {
    // A record that the file does not hold completely ends the list.
    if (reader.ready() < MAX_RECORD_SIZE) reader.fill(MAX_RECORD_SIZE);
    if (reader.ready() < 5) break;
    const uint8_t* record = reader.next();
    const size_t length = record[4];
    const size_t record_size = MIN_RECORD_SIZE + length;
    if (reader.ready() < record_size) break;
    uint8_t* entry = names.add(length);
    bytefile_copy(entry + 1, record + 5, length);
    const uint8_t* tail = record + 5 + length;
    list.push_back({player_name::in_store(entry), static_cast<int32_t>(big_endian32(record)),
                    big_endian16(tail), tail[2], tail[3], tail[4], big_endian16(tail + 5)});
    reader.consume(record_size);
  }
  replace_players(std::move(list), std::move(names));
}

size_t stored_player_count(const wstr& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return 0;
  handle_closer closer{file};
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  if (high != 0 || size == INVALID_FILE_SIZE || size < 4 || size > INT32_MAX) return 0;
  uint8_t head[4];
  DWORD got = 0;
  if (!ReadFile(file, head, 4, &got, nullptr) || got != 4) return 0;
  const int32_t count = static_cast<int32_t>(big_endian32(head));
  if (count <= 0) return 0;
  return static_cast<size_t>(std::min<int64_t>(count, (int64_t{size} - 4) / MIN_RECORD_SIZE));
}

bool save_players(const std::string& path) {
  return save_players(ansi_to_wide(path));
}

bool save_players(const wstr& path) {
  // Through a symbolic link the file behind it is replaced; the link stays.
  const wstr target = replacement_target(path);
  wstr temporary;
  HANDLE file = create_beside(target, temporary);
  if (file == INVALID_HANDLE_VALUE) return false;
  block_writer writer(file, 4 + fideitems.size() * MAX_RECORD_SIZE);
  const uint32_t count = static_cast<uint32_t>(fideitems.size());
  uint8_t* out = writer.room();
  out[0] = static_cast<uint8_t>(count >> 24);
  out[1] = static_cast<uint8_t>(count >> 16);
  out[2] = static_cast<uint8_t>(count >> 8);
  out[3] = static_cast<uint8_t>(count);
  writer.advance(4);
  // The names of an imported list lie in memory in the order of the
  // rating list, not of the sorted list: each is fetched ahead of its turn.
  constexpr size_t AHEAD = 32;
  const size_t players = fideitems.size();
  for (size_t i = 0; i < players; ++i) {
#if defined(__GNUC__)
    if (i + AHEAD < players) __builtin_prefetch(fideitems[i + AHEAD].name.data());
#endif
    writer.advance(encode_record(fideitems[i], writer.room()));
  }
  // Only a complete file replaces the former one.
  return replace_with(file, temporary, target, writer.finish());
}

bool find_by_fide_id_at(int32_t fide_id, fideitem& item, int32_t& index) {
  for (size_t i = 0; i < fideitems.size(); ++i) {
    if (fideitems[i].fide_id == fide_id) {
      item = fideitems[i];
      index = static_cast<int32_t>(i);
      return true;
    }
  }
  return false;
}

bool find_by_fide_id(int32_t fide_id, fideitem& item) {
  int32_t index = 0;
  return find_by_fide_id_at(fide_id, item, index);
}

wstr players_path() {
  return host_folder() + U16("plugins\\players.dat");
}

void ensure_players_loaded() {
  if (fideitems.empty()) load_players(players_path());
}
