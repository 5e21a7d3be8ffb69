// Rating lists in zip archives: an archive that unpacks to far more than a
// list is refused before it fills the disk, naming the archive.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <zip.h>

#include "cli/ziplist.h"

namespace fs = std::filesystem;

namespace {

TEST(ZipList, AMemberThatUnpacksTooLargeIsRefusedNamingTheArchive) {
  const fs::path dir = fs::temp_directory_path() / ("ziplist_test_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string archive = (dir / "players_list.zip").string();
  // Two megabytes of blanks pack into a few kilobytes.
  const std::string member(2 << 20, ' ');
  int error = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr);
  ASSERT_GE(zip_file_add(z, "players_list_foa.txt",
                         zip_source_buffer(z, member.data(), member.size(), 0), 0),
            0);
  ASSERT_EQ(zip_close(z), 0);
  ASSERT_LT(fs::file_size(archive), 100000u);

  const uint64_t former = max_unpacked_bytes;
  max_unpacked_bytes = 1 << 20;
  const std::string target = (dir / "unpacked.txt").string();
  std::string message;
  EXPECT_FALSE(extract_text_member(archive, target, message));
  max_unpacked_bytes = former;
  EXPECT_EQ(message.rfind(archive + ": players_list_foa.txt unpacks to more than 1048576 bytes", 0),
            0u)
      << message;
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(extract_text_member(archive, target, message)) << message;
  EXPECT_EQ(fs::file_size(target), member.size());
  fs::remove_all(dir);
}

}  // namespace
