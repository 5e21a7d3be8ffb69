// bytefile: the plug-in's binary file, read or written one value after
// another through a 2048-byte buffer. Integers are big-endian; a string is a
// length byte and its bytes. Nothing is thrown and nothing is shown: a failed
// open sets `error`, which the caller tests right after construction; reads
// past the end give zeros.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "host/plugcommon.h"

// How a bytefile opens its file.
enum class bytefile_mode {
  create,      // create the file, or empty an existing one; read and write
  read_write,  // an existing file, not truncated; read and write
  read_only,   // an existing file for reading (writes then fail: write_failed)
};

// There are no subclasses: `final` lets calls on a bytefile skip the virtual
// dispatch, so the byte-by-byte paths below inline into their callers.
class bytefile final {
 public:
  static constexpr int32_t BUFFER_SIZE = 2048;

  // Opens `path` (a Windows path) in `mode`; `error` tells whether it failed.
  bytefile(const wstr& path, bytefile_mode mode);
  // Opens `path` (an 8-bit Windows path in the ANSI code page).
  // open_existing: read_write, otherwise create.
  bytefile(const std::string& path, bool open_existing);
  // Writes into `created`, a new empty file open for writing (see
  // filereplace.h); the object owns the handle until release().
  explicit bytefile(HANDLE created);
  // Writes back a modified buffer and closes the file.
  virtual ~bytefile();
  bytefile(const bytefile&) = delete;
  bytefile& operator=(const bytefile&) = delete;

  virtual void write_byte(uint8_t value);
  virtual uint8_t read_byte();
  virtual void seek(int32_t offset);
  // True when every byte of the file has been consumed.
  virtual bool eof();

  void write_bool(bool value);
  bool read_bool();
  void write_word(int32_t value);  // low 16 bits
  uint16_t read_word();
  void write_int32(int32_t value);
  int32_t read_int32();
  // Strings longer than 255 bytes are cut to 255 bytes.
  void write_string(std::string_view value);
  void read_string(std::string& value);
  // The same as write_byte of each of the `size` bytes in order, block by
  // block instead of byte by byte.
  void write_bytes(const uint8_t* data, size_t size);
  // The same as `size` read_byte calls, their results stored in order.
  void read_bytes(uint8_t* data, size_t size);

  HANDLE file = INVALID_HANDLE_VALUE;
  uint8_t buffer[BUFFER_SIZE] = {};
  bool modified = false;
  int32_t buffer_fill = 0;
  int32_t buffer_pos = 0;
  int32_t position = 0;
  int32_t known_size = 0;
  // Opening failed, or a string's length ran past known_size.
  bool error = false;
  // A block could not be written completely (the file is then incomplete).
  // Callers that must not lose data test it after flush().
  bool write_failed = false;

  // Writes a modified buffer now (up to five attempts) and keeps reading or
  // writing where it was. False when this or any earlier block write failed,
  // i.e. when write_failed is set.
  bool flush();
  // flush(), then hands the file handle to the caller, who closes it; the
  // object is left without a file. Null when it had none.
  HANDLE release();

 private:
  // The file handle's offset, -1 when unknown (after a failed call).
  int32_t handle_offset = 0;
  // Created (emptied) by this object, and the end of what it wrote there.
  bool created = false;
  int32_t written_end = 0;

  void flush_buffer();
  void move_to(int32_t offset);
  int32_t read_block(int32_t offset);
  bool write_block(int32_t offset);
  bool write_block_retrying(int32_t offset);
  // Takes `size` bytes into the buffer at buffer_pos; they must fit before
  // its end. Marks the buffer exactly as write_byte of each byte would.
  void put(const uint8_t* data, size_t size);
  void write_bytes_slowly(const uint8_t* data, size_t size);
  void read_bytes_slowly(uint8_t* data, size_t size);
};

// The byte paths are defined here so that callers inline them; each byte or
// run of bytes that lies inside the buffer costs a compare and a copy.

// Copies `size` bytes between buffers that do not overlap. The values are
// short (a name, a number), which a few word moves copy faster than the
// string instructions the compiler picks for a copy of bounded length.
inline void bytefile_copy(uint8_t* to, const uint8_t* from, size_t size) {
  if (size >= 8) {
    for (size_t i = 0; i + 8 < size; i += 8) std::memcpy(to + i, from + i, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else {
    for (size_t i = 0; i < size; ++i) to[i] = from[i];
  }
}

inline void bytefile::put(const uint8_t* data, size_t size) {
  uint8_t* at = buffer + buffer_pos;
  // Only bytes that differ from valid file content mark the buffer; a byte
  // beyond buffer_fill always does.
  if (!modified) {
    modified =
        buffer_pos + static_cast<int32_t>(size) > buffer_fill || std::memcmp(at, data, size) != 0;
  }
  bytefile_copy(at, data, size);
  buffer_pos += static_cast<int32_t>(size);
  position += static_cast<int32_t>(size);
  if (buffer_pos > buffer_fill) buffer_fill = buffer_pos;
}

inline void bytefile::write_byte(uint8_t value) {
  if (buffer_pos >= BUFFER_SIZE) flush_buffer();
  put(&value, 1);
}

inline uint8_t bytefile::read_byte() {
  if (buffer_pos >= buffer_fill) flush_buffer();
  if (buffer_pos >= buffer_fill || error) return 0;
  ++position;
  return buffer[buffer_pos++];
}

inline void bytefile::write_bytes(const uint8_t* data, size_t size) {
  if (size <= static_cast<size_t>(BUFFER_SIZE - buffer_pos))
    put(data, size);
  else
    write_bytes_slowly(data, size);
}

inline void bytefile::read_bytes(uint8_t* data, size_t size) {
  if (!error && size <= static_cast<size_t>(buffer_fill - buffer_pos)) {
    bytefile_copy(data, buffer + buffer_pos, size);
    buffer_pos += static_cast<int32_t>(size);
    position += static_cast<int32_t>(size);
  } else {
    read_bytes_slowly(data, size);
  }
}

inline void bytefile::write_bool(bool value) {
  write_byte(value ? 1 : 0);
}

inline bool bytefile::read_bool() {
  return read_byte() != 0;
}

inline void bytefile::write_word(int32_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  write_bytes(bytes, 2);
}

inline uint16_t bytefile::read_word() {
  uint8_t bytes[2];
  read_bytes(bytes, 2);
  return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

inline void bytefile::write_int32(int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16),
                            static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
  write_bytes(bytes, 4);
}

inline int32_t bytefile::read_int32() {
  uint8_t bytes[4];
  read_bytes(bytes, 4);
  return static_cast<int32_t>(uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 |
                              uint32_t{bytes[2]} << 8 | bytes[3]);
}
