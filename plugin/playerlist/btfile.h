// bytefile: the plug-in's binary file, read or written one value after
// another through a 2048-byte buffer. Integers are big-endian; a string is a
// length byte and its bytes. Nothing is thrown and nothing is shown: a failed
// open sets `error`, which the caller tests right after construction; reads
// past the end give zeros.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

class bytefile {
 public:
  static constexpr int32_t BUFFER_SIZE = 2048;

  // Opens `path` (an 8-bit Windows path). open_existing: read and write an
  // existing file without truncating it; otherwise create or empty it.
  bytefile(const std::string& path, bool open_existing);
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

 private:
  void flush_buffer();
};
