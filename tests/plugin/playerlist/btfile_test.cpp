// bytefile against real files in a scratch folder.
#include "playerlist/btfile.h"

#include <gtest/gtest.h>
#include <winapi_ext.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace {

using bytes = std::vector<uint8_t>;

class BytefileTest : public ::testing::Test {
 protected:
  scratch_dir dir;
  std::string host_path = dir.path("data.bin");
  std::string path = winapi_to_windows_path(host_path);

  bytes contents() const { return read_host_file(host_path); }
  void put(const bytes& data) const { write_host_file(host_path, data); }
};

struct encoding_case {
  const char* name;
  std::function<void(bytefile&)> write;
  bytes expected;
};

TEST_F(BytefileTest, EncodesValuesBigEndianWithLengthBytes) {
  const encoding_case cases[] = {
      {"int32 1", [](bytefile& f) { f.write_int32(1); }, {0, 0, 0, 1}},
      {"int32 -1", [](bytefile& f) { f.write_int32(-1); }, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"int32 0x12345678",
       [](bytefile& f) { f.write_int32(0x12345678); },
       {0x12, 0x34, 0x56, 0x78}},
      {"word 258", [](bytefile& f) { f.write_word(258); }, {1, 2}},
      {"word keeps low 16 bits", [](bytefile& f) { f.write_word(0x1ABCD); }, {0xAB, 0xCD}},
      {"bools", [](bytefile& f) { f.write_bool(true), f.write_bool(false); }, {1, 0}},
      {"empty string", [](bytefile& f) { f.write_string(""); }, {0}},
      {"string", [](bytefile& f) { f.write_string("\xC0\xE1z"); }, {3, 0xC0, 0xE1, 'z'}},
  };
  for (const auto& c : cases) {
    {
      bytefile f(path, false);
      ASSERT_FALSE(f.error) << c.name;
      c.write(f);
    }
    EXPECT_EQ(contents(), c.expected) << c.name;
  }
}

TEST_F(BytefileTest, ReadsBackWhatWasWritten) {
  {
    bytefile f(path, false);
    f.write_int32(-123456789);
    f.write_word(65535);
    f.write_bool(true);
    f.write_string("Petrov, Ivan");
    f.write_string("");
    f.write_int32(7);
  }
  put([&] {
    bytes b = contents();
    b[6] = 2;  // the Boolean: any non-zero byte reads as true
    return b;
  }());
  bytefile f(path, true);
  ASSERT_FALSE(f.error);
  EXPECT_FALSE(f.eof());
  EXPECT_EQ(f.read_int32(), -123456789);
  EXPECT_EQ(f.read_word(), 65535);
  EXPECT_TRUE(f.read_bool());
  std::string s = "old";
  f.read_string(s);
  EXPECT_EQ(s, "Petrov, Ivan");
  f.read_string(s);
  EXPECT_EQ(s, "");
  EXPECT_EQ(f.read_int32(), 7);
  EXPECT_FALSE(f.error);
  EXPECT_TRUE(f.eof());
  // Past the end: zeros, no error.
  EXPECT_EQ(f.read_int32(), 0);
  EXPECT_FALSE(f.error);
}

TEST_F(BytefileTest, LongStringIsCutTo255Bytes) {
  {
    bytefile f(path, false);
    f.write_string(std::string(300, 'x'));
    f.write_bool(true);
  }
  bytefile f(path, true);
  std::string s;
  f.read_string(s);
  EXPECT_EQ(s, std::string(255, 'x'));
  EXPECT_TRUE(f.read_bool());
  EXPECT_TRUE(f.eof());
}

// A block reaches the file when the byte after it arrives, the rest at destroy.
TEST_F(BytefileTest, WritesFullBlocksWhenTheNextByteArrives) {
  for (int32_t size : {2047, 2048, 2049, 4097}) {
    auto f = std::make_unique<bytefile>(path, false);
    for (int32_t i = 0; i < size; ++i) f->write_byte(static_cast<uint8_t>(i % 251));
    EXPECT_EQ(std::filesystem::file_size(host_path), size_t(size - 1) / 2048 * 2048) << size;
    f.reset();
    bytes data = contents();
    ASSERT_EQ(data.size(), size_t(size)) << size;
    for (int32_t i = 0; i < size; ++i) ASSERT_EQ(data[i], i % 251) << "byte " << i;
  }
}

TEST_F(BytefileTest, ReadsAcrossBlockBoundaries) {
  bytes data(4100);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  put(data);
  bytefile f(path, true);
  ASSERT_FALSE(f.error);
  EXPECT_EQ(f.known_size, 4100);
  for (size_t i = 0; i < data.size(); ++i) {
    ASSERT_FALSE(f.eof()) << i;
    ASSERT_EQ(f.read_byte(), data[i]) << "byte " << i;
  }
  EXPECT_TRUE(f.eof());
}

// Runs of bytes behave exactly like the same bytes one at a time: the same
// file, the same buffer state after every run, across block boundaries.
TEST_F(BytefileTest, RunsOfBytesMatchSingleBytes) {
  bytes data(5000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 + 5);
  for (size_t run : {1, 7, 2047, 2048, 2049, 4100}) {
    std::string single_path = winapi_to_windows_path(dir.path("single.bin"));
    {
      bytefile runs(path, false), single(single_path, false);
      for (size_t at = 0; at < data.size(); at += run) {
        size_t n = std::min(run, data.size() - at);
        runs.write_bytes(data.data() + at, n);
        for (size_t i = 0; i < n; ++i) single.write_byte(data[at + i]);
        ASSERT_EQ(runs.buffer_pos, single.buffer_pos) << run << " at " << at;
        ASSERT_EQ(runs.buffer_fill, single.buffer_fill) << run << " at " << at;
        ASSERT_EQ(runs.position, single.position) << run << " at " << at;
      }
    }
    ASSERT_EQ(contents(), data) << run;

    bytefile f(path, true);  // a read runs 3 bytes past the end
    bytes back(data.size() + 3, 0xAA);
    for (size_t at = 0; at < back.size(); at += run) {
      f.read_bytes(back.data() + at, std::min(run, back.size() - at));
    }
    bytes expected = data;
    expected.insert(expected.end(), 3, 0);
    EXPECT_EQ(back, expected) << run;
    EXPECT_TRUE(f.eof()) << run;
  }
}

TEST_F(BytefileTest, RewritingARunOfTheSameBytesWritesNothing) {
  bytes data(3000, 0x42);
  put(data);
  bytefile f(path, true);
  f.write_bytes(data.data(), data.size());
  EXPECT_FALSE(f.modified);
  f.write_bytes(data.data(), 1);  // one byte past the end of the file
  EXPECT_TRUE(f.modified);
}

// The file is changed behind the object's back after it loaded its blocks: a
// write-back of an unchanged block would undo that change.
TEST_F(BytefileTest, RewritingTheSameBytesWritesNothing) {
  bytes data(3000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  put(data);
  {
    bytefile f(path, true);
    ASSERT_FALSE(f.error);
    bytes changed = data;
    changed[5] = 0xEE;
    put(changed);
    for (uint8_t b : data) f.write_byte(b);  // crosses into the second block
    EXPECT_FALSE(f.modified);
  }
  EXPECT_EQ(contents()[5], 0xEE);
  EXPECT_EQ(contents().size(), data.size());
}

TEST_F(BytefileTest, ChangedByteInPlaceIsWrittenBack) {
  put({1, 2, 3, 4, 5});
  {
    bytefile f(path, true);
    f.write_byte(1);
    f.write_byte(9);
    EXPECT_TRUE(f.modified);
  }
  EXPECT_EQ(contents(), (bytes{1, 9, 3, 4, 5}));
}

TEST_F(BytefileTest, DamagedStringReadsEmptyAndStopsReading) {
  put({2, 'a', 'b', 10, 'x', 'y', 'z', 1});  // second length claims 10, 4 bytes remain
  bytefile f(path, true);
  std::string s;
  f.read_string(s);
  EXPECT_EQ(s, "ab");
  EXPECT_FALSE(f.error);
  s = "keep?";
  f.read_string(s);
  EXPECT_EQ(s, "");
  EXPECT_TRUE(f.error);
  EXPECT_FALSE(f.read_bool());
  EXPECT_EQ(f.read_int32(), 0);
}

TEST_F(BytefileTest, FailedOpenIsReportedAndHarmless) {
  {
    bytefile f(path, true);  // does not exist
    EXPECT_TRUE(f.error);
    EXPECT_EQ(f.read_int32(), 0);
    EXPECT_FALSE(f.read_bool());
    std::string s = "x";
    f.read_string(s);
    EXPECT_EQ(s, "");
    f.write_int32(5);
  }
  EXPECT_FALSE(std::filesystem::exists(host_path));

  bytefile g(winapi_to_windows_path(dir.path("no/such/folder/file.bin")), false);
  EXPECT_TRUE(g.error);
}

TEST_F(BytefileTest, EofOnEmptyAndNonEmptyFiles) {
  put({});
  {
    bytefile f(path, true);
    EXPECT_FALSE(f.error);
    EXPECT_TRUE(f.eof());
  }
  put({42});
  bytefile f(path, true);
  EXPECT_FALSE(f.eof());
  EXPECT_EQ(f.read_byte(), 42);
  EXPECT_TRUE(f.eof());
}

TEST_F(BytefileTest, SeekMovesWithinAndBeyondTheBuffer) {
  bytes data(5000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 253);
  put(data);
  {
    bytefile f(path, true);
    f.seek(100);
    EXPECT_EQ(f.read_byte(), 100);
    f.write_byte(0xAA);  // offset 101, in the first block
    f.seek(4500);        // leaves the buffer: the changed block goes back
    EXPECT_FALSE(f.modified);
    EXPECT_EQ(f.read_byte(), 4500 % 253);
    f.seek(10);
    EXPECT_EQ(f.read_byte(), 10);
    f.seek(101);
    EXPECT_EQ(f.read_byte(), 0xAA);
  }
  data[101] = 0xAA;
  EXPECT_EQ(contents(), data);
}

TEST_F(BytefileTest, FlushWritesNowAndReportsFailure) {
  {
    bytefile f(path, false);
    f.write_int32(0x01020304);
    EXPECT_TRUE(f.flush());
    EXPECT_EQ(contents(), (bytes{1, 2, 3, 4}));
    f.write_byte(5);
    EXPECT_TRUE(f.flush());
    EXPECT_EQ(contents(), (bytes{1, 2, 3, 4, 5}));
  }
  EXPECT_EQ(contents(), (bytes{1, 2, 3, 4, 5}));

  // A file that could not be opened: every block write fails.
  bytefile f(path + "\\missing", false);
  ASSERT_TRUE(f.error);
  f.write_byte(1);
  EXPECT_FALSE(f.flush());
  EXPECT_TRUE(f.write_failed);
}

TEST(BytefileFullDisk, FailedBlockWriteIsRecordedNotThrown) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  bytefile f(winapi_to_windows_path("/dev/full"), false);
  ASSERT_FALSE(f.error);
  for (int i = 0; i < 2049; ++i) f.write_byte(1);  // the first block is given up
  EXPECT_TRUE(f.write_failed);
  EXPECT_FALSE(f.error);  // the open succeeded; error keeps that meaning
  EXPECT_FALSE(f.flush());
}

// Opened for reading only: the values read as in the other mode, and
// nothing written reaches the file.
TEST_F(BytefileTest, ReadOnlyReadsAndNeverWrites) {
  put({0, 0, 0, 7, 2, 'o', 'k'});
  {
    bytefile f(winapi_utf8_to_utf16(path), bytefile_mode::read_only);
    ASSERT_FALSE(f.error);
    EXPECT_EQ(f.read_int32(), 7);
    std::string text;
    f.read_string(text);
    EXPECT_EQ(text, "ok");
    EXPECT_TRUE(f.eof());
    f.seek(0);
    f.write_byte(9);
    EXPECT_FALSE(f.flush());
  }
  EXPECT_EQ(contents(), (bytes{0, 0, 0, 7, 2, 'o', 'k'}));
}

// A new file handed over by its creator: written like one the object
// created, and handed back flushed.
TEST_F(BytefileTest, AnAdoptedFileIsWrittenAndHandedBack) {
  const std::u16string wide = winapi_utf8_to_utf16(path);
  HANDLE created =
      CreateFileW(reinterpret_cast<LPCWSTR>(wide.c_str()), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(created, INVALID_HANDLE_VALUE);
  HANDLE back = nullptr;
  {
    bytefile f(created);
    ASSERT_FALSE(f.error);
    for (int i = 0; i < 3000; ++i) f.write_byte(static_cast<uint8_t>(i));
    back = f.release();
  }
  EXPECT_EQ(back, created);
  EXPECT_EQ(contents().size(), 3000u);
  EXPECT_EQ(contents()[2999], static_cast<uint8_t>(2999));
  EXPECT_TRUE(CloseHandle(back));
}

}  // namespace
