// Loading and saving player_info.dat in the host folder.
#include "tagging/plsettings.h"

#include <gtest/gtest.h>
#include <winapi_ext.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/file_limits.h"
#include "support/scratch_dir.h"

namespace {

using bytes = std::vector<uint8_t>;

// The nine stored settings and save_fide_id, in file order.
bytes as_bytes(const tagging_settings& s) {
  // Ten bytes: the nine stored settings in file order, then save_fide_id, each bool as 0 or 1. A
  // whole settings value compares in one EXPECT_EQ.
  return {s.save_title,      s.save_sex,      s.save_elo,      s.save_country,
          s.overwrite_title, s.overwrite_sex, s.overwrite_elo, s.overwrite_country,
          s.rename_to_fide,  s.save_fide_id};
}

class SettingsTest : public ::testing::Test {
 protected:
  scratch_dir home;
  std::string file = home.path("player_info.dat");
  void SetUp() override {
    // The host folder points at the scratch directory, so load and save touch only it. tplsettings
    // is global and outlives each test, so it is reset here.
    winapi_set_host_folder(home.root.string());
    tplsettings = tagging_settings{};
  }
};

TEST_F(SettingsTest, DefaultsWriteEloCountryAndFideIdOnly) {
  // In the defaults only save_elo, save_country and save_fide_id are on.
  EXPECT_EQ(as_bytes(tplsettings), (bytes{0, 0, 1, 1, 0, 0, 0, 0, 0, 1}));
}

TEST_F(SettingsTest, LoadsFilesOfEveryLength) {
  struct load_case {
    const char* name;
    std::optional<bytes> file;  // nullopt: no file
    bool rename_before;
    bytes expected;  // nine stored settings, then save_fide_id
  };
  // A missing file leaves the current values, including rename_to_fide. An existing file sets as
  // many leading settings as it has bytes, and any non-zero byte reads as true. The first eight
  // settings fall back to 0 when their byte is absent, so an empty file clears save_elo and
  // save_country. The ninth, rename_to_fide, keeps its value when absent. save_fide_id is never
  // stored and stays 1.
  const load_case cases[] = {
      {"no file", std::nullopt, false, {0, 0, 1, 1, 0, 0, 0, 0, 0, 1}},
      {"no file keeps the current values", std::nullopt, true, {0, 0, 1, 1, 0, 0, 0, 0, 1, 1}},
      {"empty file", bytes{}, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"three bytes", bytes{1, 1, 1}, false, {1, 1, 1, 0, 0, 0, 0, 0, 0, 1}},
      {"eight bytes", bytes{1, 0, 1, 0, 1, 0, 1, 0}, false, {1, 0, 1, 0, 1, 0, 1, 0, 0, 1}},
      {"eight bytes keep the name setting",
       bytes{0, 0, 0, 0, 0, 0, 0, 1},
       true,
       {0, 0, 0, 0, 0, 0, 0, 1, 1, 1}},
      {"nine bytes", bytes{0, 1, 0, 1, 0, 1, 0, 1, 1}, false, {0, 1, 0, 1, 0, 1, 0, 1, 1, 1}},
      {"non-zero bytes are true",
       bytes{2, 0, 0xFF, 0, 0, 0, 0, 0, 2},
       false,
       {1, 0, 1, 0, 0, 0, 0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    // Removes the previous case's file, so the "no file" cases really start without one.
    std::filesystem::remove(file);
    if (c.file) write_host_file(file, *c.file);
    tplsettings = tagging_settings{};
    tplsettings.rename_to_fide = c.rename_before;
    load_settings();
    EXPECT_EQ(as_bytes(tplsettings), c.expected) << c.name;
    if (c.file) {
      // Loading must only read: the file's bytes must be unchanged afterwards.
      EXPECT_EQ(read_host_file(file), *c.file) << c.name << ": loading changed the file";
    }
  }
}

TEST_F(SettingsTest, SaveWritesNineBytesOfZeroOrOne) {
  // The bytes 2 and 7 load as true. Saving writes each setting back as 1, and overwrite_elo,
  // switched on after loading, lands in the seventh byte.
  write_host_file(file, {2, 0, 0, 7, 0, 0, 0, 0, 2});
  load_settings();
  tplsettings.overwrite_elo = true;
  save_settings();
  EXPECT_EQ(read_host_file(file), (bytes{1, 0, 0, 1, 0, 0, 1, 0, 1}));

  tagging_settings saved = tplsettings;
  tplsettings = tagging_settings{};
  // Loading over fresh defaults restores exactly what was saved, so save and load round-trip.
  load_settings();
  EXPECT_EQ(as_bytes(tplsettings), as_bytes(saved));
}

TEST_F(SettingsTest, UnwritableFolderIsSkippedSilently) {
  // The host folder does not exist. Saving leaves the settings in memory as they are and creates
  // neither the folder nor the file.
  winapi_set_host_folder(home.path("missing"));
  tplsettings.save_sex = true;
  save_settings();
  EXPECT_TRUE(tplsettings.save_sex);
  EXPECT_FALSE(std::filesystem::exists(home.path("missing")));
}

TEST_F(SettingsTest, AWriteProtectedFileIsRead) {
  write_host_file(file, {1, 1, 1, 1, 1, 1, 1, 1, 1});
  // With the file read-only, loading must still read all nine ones. With save_fide_id also 1, the
  // ten bytes compared in the child are all 1.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  // As a user for whom the mode holds (root ignores it), in a child process.
  EXPECT_EXIT(
      {
        if (!file_modes_hold()) std::_Exit(2);
        load_settings();
        std::_Exit(as_bytes(tplsettings) == bytes(10, 1) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(SettingsTest, ASaveThatCannotCompleteKeepsTheFormerFile) {
  const bytes former = {1, 0, 0, 1, 0, 0, 1, 0, 1};
  write_host_file(file, former);
  tplsettings.save_sex = true;
  {
    // The disk fills after four of the nine bytes, so the save cannot complete.
    full_disk_scope full(4);  // the disk fills up after four bytes
    save_settings();
  }
  // The former bytes survive the failed save, and the scratch directory still holds that single
  // file.
  EXPECT_EQ(read_host_file(file), former);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.root),
                          std::filesystem::directory_iterator()),
            1);  // no temporary left

  // In a folder named with letters outside the ANSI code page.
  const std::filesystem::path folder = home.root / "j\u00fcrgen-\u00f8-\u6587";
  // After the earlier save_sex change, saving here writes title 0, sex 1, Elo 1, country 1 and
  // zeros for the rest, which the expected bytes show.
  std::filesystem::create_directory(folder);
  winapi_set_host_folder(folder.string());
  save_settings();
  EXPECT_EQ(read_host_file((folder / "player_info.dat").string()),
            (bytes{0, 1, 1, 1, 0, 0, 0, 0, 0}));
  tplsettings = tagging_settings{};
  // Loading over defaults reads the file back from the non-ANSI folder, so save_sex comes back on.
  load_settings();
  EXPECT_TRUE(tplsettings.save_sex);
}

}  // namespace
