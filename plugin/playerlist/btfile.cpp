// bytefile: one file, one 2048-byte buffer, values read and written in order.
//
// The buffer is a window onto the file: its first byte lies at file offset
// position - buffer_pos, buffer_fill bytes of it are valid, and buffer_pos of
// those are consumed. A block goes back to the file only when a byte in it
// changed, so rewriting a file with the values it already holds writes nothing.
#include "playerlist/btfile.h"

#include <algorithm>

namespace {

constexpr int WRITE_ATTEMPTS = 5;
const DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE;

bool is_open(HANDLE file) {
  return file != INVALID_HANDLE_VALUE && file != nullptr;
}

// Moves the file to an absolute offset.
void move_to(HANDLE file, int32_t offset) {
  SetFilePointer(file, offset, nullptr, FILE_BEGIN);
}

// Reads up to `size` bytes at the file's current offset; the number read, 0 on
// a failure or at the end of the file.
int32_t read_block(HANDLE file, uint8_t* buffer, int32_t size) {
  if (!is_open(file)) return 0;
  DWORD got = 0;
  if (!ReadFile(file, buffer, static_cast<DWORD>(size), &got, nullptr)) return 0;
  return static_cast<int32_t>(got);
}

// Writes `size` bytes at `offset` once; true when all of them were written.
bool write_block(HANDLE file, int32_t offset, const uint8_t* buffer, int32_t size) {
  if (!is_open(file)) return false;
  move_to(file, offset);
  DWORD written = 0;
  if (!WriteFile(file, buffer, static_cast<DWORD>(size), &written, nullptr)) return false;
  return written == static_cast<DWORD>(size);
}

// write_block, tried up to WRITE_ATTEMPTS times until one attempt writes it all.
bool write_block_retrying(HANDLE file, int32_t offset, const uint8_t* buffer, int32_t size) {
  for (int attempt = 0; attempt < WRITE_ATTEMPTS; ++attempt) {
    if (write_block(file, offset, buffer, size)) return true;
  }
  return false;
}

}  // namespace

bytefile::bytefile(const std::string& path, bool open_existing) {
  bool failed = false;
  if (open_existing) {
    // The size is taken through a separate handle, so the file need not be
    // readable from the main handle's position to learn it.
    HANDLE probe = CreateFileA(path.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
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
    file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, SHARE_ALL, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!is_open(file)) {
      file = INVALID_HANDLE_VALUE;
      failed = true;
    }
    buffer_fill = read_block(file, buffer, BUFFER_SIZE);
  } else {
    file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, SHARE_ALL, nullptr,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!is_open(file)) {
      file = INVALID_HANDLE_VALUE;
      failed = true;
    }
    buffer_fill = 0;
    known_size = 0;
  }
  buffer_pos = 0;
  position = 0;
  modified = false;
  error = failed;
}

bytefile::~bytefile() {
  // One write of a modified buffer, unchecked; callers that must know whether
  // it reached the file call flush() first.
  if (modified) write_block(file, position - buffer_pos, buffer, buffer_fill);
  if (is_open(file)) CloseHandle(file);
}

bool bytefile::flush() {
  if (modified) {
    if (write_block_retrying(file, position - buffer_pos, buffer, buffer_fill)) {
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
  if (modified && !write_block_retrying(file, position - buffer_pos, buffer, buffer_fill)) {
    write_failed = true;
  }
  known_size = std::max(known_size, position);
  if (is_open(file)) move_to(file, position);
  buffer_fill = read_block(file, buffer, BUFFER_SIZE);
  buffer_pos = 0;
  modified = false;
}

void bytefile::write_byte(uint8_t value) {
  if (buffer_pos >= BUFFER_SIZE) flush_buffer();
  ++buffer_pos;
  ++position;
  uint8_t& slot = buffer[buffer_pos - 1];
  // Only a byte that differs from valid file content marks the buffer.
  if (modified || slot != value || buffer_pos > buffer_fill) modified = true;
  slot = value;
  if (buffer_pos > buffer_fill) buffer_fill = buffer_pos;
}

uint8_t bytefile::read_byte() {
  if (buffer_pos >= buffer_fill) flush_buffer();
  if (buffer_pos >= buffer_fill || error) return 0;
  ++buffer_pos;
  ++position;
  return buffer[buffer_pos - 1];
}

void bytefile::seek(int32_t offset) {
  int64_t in_buffer = int64_t{buffer_pos} + (int64_t{offset} - position);
  if (in_buffer >= 0 && in_buffer <= buffer_fill) {
    buffer_pos = static_cast<int32_t>(in_buffer);
  } else {
    if (modified) {
      if (!write_block(file, position - buffer_pos, buffer, buffer_fill)) write_failed = true;
    }
    // The buffer now mirrors the block at `offset`, which the file holds.
    modified = false;
    if (is_open(file)) move_to(file, offset);
    buffer_pos = 0;
    buffer_fill = read_block(file, buffer, BUFFER_SIZE);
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

void bytefile::write_bool(bool value) {
  write_byte(value ? 1 : 0);
}

bool bytefile::read_bool() {
  return read_byte() != 0;
}

void bytefile::write_word(int32_t value) {
  write_byte(static_cast<uint8_t>((value >> 8) & 0xFF));
  write_byte(static_cast<uint8_t>(value & 0xFF));
}

uint16_t bytefile::read_word() {
  uint16_t high = read_byte();
  uint16_t low = read_byte();
  return static_cast<uint16_t>(high * 256 + low);
}

void bytefile::write_int32(int32_t value) {
  uint32_t bits = static_cast<uint32_t>(value);
  write_byte(static_cast<uint8_t>(bits >> 24));
  write_byte(static_cast<uint8_t>(bits >> 16));
  write_byte(static_cast<uint8_t>(bits >> 8));
  write_byte(static_cast<uint8_t>(bits));
}

int32_t bytefile::read_int32() {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits = (bits << 8) | read_byte();
  return static_cast<int32_t>(bits);
}

void bytefile::write_string(std::string_view value) {
  // The length byte always matches the bytes that follow.
  size_t length = std::min<size_t>(value.size(), 255);
  write_byte(static_cast<uint8_t>(length));
  for (size_t i = 0; i < length; ++i) write_byte(static_cast<uint8_t>(value[i]));
}

void bytefile::read_string(std::string& value) {
  int32_t length = read_byte();
  // A length that runs past the known end of the file marks the file damaged.
  if (int64_t{position} + length > known_size) {
    error = true;
    length = 0;
  }
  value.assign(static_cast<size_t>(length), '\0');
  for (int32_t i = 0; i < length; ++i) value[i] = static_cast<char>(read_byte());
}
