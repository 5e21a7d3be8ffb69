// bytefile: one file, one 2048-byte buffer, values read and written in order.
//
// The buffer is a window onto the file: its first byte lies at file offset
// position - buffer_pos, buffer_fill bytes of it are valid, and buffer_pos of
// those are consumed. A block goes back to the file only when a byte in it
// changed, so rewriting a file with the values it already holds writes nothing.
#include "playerlist/btfile.h"

#include <algorithm>
#include <cstring>

#include "shell/usermsg.h"

namespace {

constexpr int WRITE_ATTEMPTS = 5;
const DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE;

bool is_open(HANDLE file) {
  return file != INVALID_HANDLE_VALUE && file != nullptr;
}

}  // namespace

// Moves the open file to `offset`. The handle's offset is remembered, so a
// block that follows the previous one costs no call to move the file.
void bytefile::move_to(int32_t offset) {
  if (handle_offset == offset) return;
  bool moved = SetFilePointer(file, offset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
  handle_offset = moved ? offset : -1;
}

// Reads up to BUFFER_SIZE bytes at `offset` into the buffer; the number read,
// 0 on a failure or at the end of the file.
int32_t bytefile::read_block(int32_t offset) {
  if (!is_open(file)) return 0;
  move_to(offset);
  DWORD got = 0;
  if (!ReadFile(file, buffer, static_cast<DWORD>(BUFFER_SIZE), &got, nullptr)) {
    handle_offset = -1;
    return 0;
  }
  if (handle_offset >= 0) handle_offset += static_cast<int32_t>(got);
  return static_cast<int32_t>(got);
}

// Writes the buffer's `buffer_fill` bytes at `offset` once; true when all of
// them were written.
bool bytefile::write_block(int32_t offset) {
  if (!is_open(file)) return false;
  move_to(offset);
  DWORD written = 0;
  BOOL ok = WriteFile(file, buffer, static_cast<DWORD>(buffer_fill), &written, nullptr);
  if (!ok)
    handle_offset = -1;
  else if (handle_offset >= 0)
    handle_offset += static_cast<int32_t>(written);
  written_end = std::max(written_end, offset + static_cast<int32_t>(written));
  return ok && written == static_cast<DWORD>(buffer_fill);
}

// write_block, tried up to WRITE_ATTEMPTS times until one attempt writes it all.
bool bytefile::write_block_retrying(int32_t offset) {
  for (int attempt = 0; attempt < WRITE_ATTEMPTS; ++attempt) {
    if (write_block(offset)) return true;
  }
  return false;
}

bytefile::bytefile(const wstr& path, bytefile_mode mode) {
  bool failed = false;
  if (mode != bytefile_mode::create) {
    // The size is taken through a separate handle, so the file need not be
    // readable from the main handle's position to learn it.
    HANDLE probe = CreateFileW(path.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (is_open(probe)) {
      DWORD size = GetFileSize(probe, nullptr);
      if (size == INVALID_FILE_SIZE)
        failed = true;
      else
        known_size = static_cast<int32_t>(size);
      CloseHandle(probe);
    } else {
      failed = true;
    }
    // A file opened only to be read asks for no write access, so a
    // write-protected file reads like any other.
    const bool read_only = mode == bytefile_mode::read_only;
    file = CreateFileW(path.c_str(), read_only ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                       read_only ? FILE_SHARE_READ : SHARE_ALL, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!is_open(file)) {
      file = INVALID_HANDLE_VALUE;
      failed = true;
    }
    buffer_fill = read_block(0);
  } else {
    file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, SHARE_ALL, nullptr,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!is_open(file)) {
      file = INVALID_HANDLE_VALUE;
      failed = true;
    }
    buffer_fill = 0;
    known_size = 0;
    created = true;
  }
  buffer_pos = 0;
  position = 0;
  modified = false;
  error = failed;
}

bytefile::bytefile(const std::string& path, bool open_existing)
    : bytefile(ansi_to_wide(path),
               open_existing ? bytefile_mode::read_write : bytefile_mode::create) {}

bytefile::bytefile(HANDLE created_file) {
  file = is_open(created_file) ? created_file : INVALID_HANDLE_VALUE;
  created = true;
  error = !is_open(file);
}

HANDLE bytefile::release() {
  flush();
  HANDLE handed = is_open(file) ? file : nullptr;
  file = INVALID_HANDLE_VALUE;
  modified = false;
  return handed;
}

bytefile::~bytefile() {
  // One write of a modified buffer, unchecked; callers that must know whether
  // it reached the file call flush() first.
  if (modified) write_block(position - buffer_pos);
  if (is_open(file)) CloseHandle(file);
}

bool bytefile::flush() {
  if (modified) {
    if (write_block_retrying(position - buffer_pos)) {
      modified = false;
    } else {
      write_failed = true;
    }
  }
  return !write_failed;
}

// Runs when the buffer is used up (buffer_pos == buffer_fill): writes it back
// if it changed, then loads the block that starts at `position`.
void bytefile::flush_buffer() {
  // After the last attempt the block is given up; the file may then be short.
  if (modified && !write_block_retrying(position - buffer_pos)) write_failed = true;
  known_size = std::max(known_size, position);
  // A file this object created holds nothing beyond what it wrote, so a
  // file written front to back reads no empty block after each write.
  buffer_fill = created && position >= written_end ? 0 : read_block(position);
  buffer_pos = 0;
  modified = false;
}

void bytefile::write_bytes_slowly(const uint8_t* data, size_t size) {
  while (size > 0) {
    if (buffer_pos >= BUFFER_SIZE) flush_buffer();
    size_t room = std::min<size_t>(size, static_cast<size_t>(BUFFER_SIZE - buffer_pos));
    put(data, room);
    data += room;
    size -= room;
  }
}

void bytefile::read_bytes_slowly(uint8_t* data, size_t size) {
  while (size > 0) {
    size_t ready = static_cast<size_t>(buffer_fill - buffer_pos);
    if (ready == 0 || error) {
      // The end of the buffer, the end of the file or a damaged file: one
      // byte at a time, as read_byte treats each of them.
      *data++ = read_byte();
      --size;
      continue;
    }
    size_t take = std::min(size, ready);
    std::memcpy(data, buffer + buffer_pos, take);
    buffer_pos += static_cast<int32_t>(take);
    position += static_cast<int32_t>(take);
    data += take;
    size -= take;
  }
}

void bytefile::seek(int32_t offset) {
  int64_t in_buffer = int64_t{buffer_pos} + (int64_t{offset} - position);
  if (in_buffer >= 0 && in_buffer <= buffer_fill) {
    buffer_pos = static_cast<int32_t>(in_buffer);
  } else {
    if (modified) {
      if (!write_block(position - buffer_pos)) write_failed = true;
    }
    // The buffer now mirrors the block at `offset`, which the file holds.
    modified = false;
    buffer_pos = 0;
    buffer_fill = read_block(offset);
  }
  position = offset;
}

bool bytefile::eof() {
  if (buffer_pos < buffer_fill) return false;
  if (!is_open(file)) return true;
  DWORD offset = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
  DWORD size = GetFileSize(file, nullptr);
  return offset >= size;
}

void bytefile::write_string(std::string_view value) {
  // The length byte always matches the bytes that follow.
  size_t length = std::min<size_t>(value.size(), 255);
  write_byte(static_cast<uint8_t>(length));
  if (length > 0) write_bytes(reinterpret_cast<const uint8_t*>(value.data()), length);
}

void bytefile::read_string(std::string& value) {
  int32_t length = read_byte();
  // A length that runs past the known end of the file marks the file damaged.
  if (int64_t{position} + length > known_size) {
    error = true;
    length = 0;
  }
  if (!error && length <= buffer_fill - buffer_pos) {
    // The whole string lies in the buffer: taken from there in one copy.
    value.assign(reinterpret_cast<const char*>(buffer + buffer_pos), static_cast<size_t>(length));
    buffer_pos += length;
    position += length;
    return;
  }
  value.assign(static_cast<size_t>(length), '\0');
  if (length > 0) read_bytes(reinterpret_cast<uint8_t*>(value.data()), static_cast<size_t>(length));
}
