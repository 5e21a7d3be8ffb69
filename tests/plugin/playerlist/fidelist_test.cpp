// players.dat: its byte layout, the round trip, damaged files, the lookups
// and loading on demand.
#include "playerlist/fidelist.h"

#include <gtest/gtest.h>
#include <winapi_ext.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_limits.h"
#include "support/list_state.h"
#include "support/scratch_dir.h"

namespace {

using bytes = std::vector<uint8_t>;

// The defaults match the unrated second record of TWO_PLAYERS: sex 2, title 6, federation 0 and
// birth year 0 are the values written for a player with none of them.
fideitem player(int32_t id, std::string name, uint16_t elo = 0, uint8_t sex = 2, uint8_t title = 6,
                uint8_t federation = 0, uint16_t birth_year = 0) {
  fideitem item;
  item.fide_id = id;
  item.name = std::move(name);
  item.elo = elo;
  item.sex = sex;
  item.title = title;
  item.federation = federation;
  item.birth_year = birth_year;
  return item;
}

// Compares all seven stored fields, so a difference in any of them fails the check.
bool same(const fideitem& a, const fideitem& b) {
  return a.fide_id == b.fide_id && a.name == b.name && a.elo == b.elo && a.sex == b.sex &&
         a.title == b.title && a.federation == b.federation && a.birth_year == b.birth_year;
}

void expect_list(const std::vector<fideitem>& expected) {
  // The size check stops the test before the loop could read past the end of the shorter list.
  ASSERT_EQ(fideitems.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(same(fideitems[i], expected[i])) << "record " << i << ": " << fideitems[i].name;
  }
}

struct PlayersFile : ::testing::Test {
  scratch_dir dir;
  // The test keeps the host form of the path for its own file access and hands the plug-in the
  // Windows form.
  std::string host_path = dir.path("players.dat");
  std::string path = winapi_to_windows_path(host_path);
  player_list_scope scope;
};

// Two players with 5-byte names: 4 + 2 * 17 bytes.
const bytes TWO_PLAYERS = {
    0x00, 0x00, 0x00, 0x02,             // count
    0x01, 0x02, 0x03, 0x04,             // fide_id 16909060
    0x05, 'A',  'b',  'c',  'd', 'e',   // name
    0x0B, 0x22,                         // elo 2850
    0x01, 0x03, 0x1C,                   // sex F, title WGM, federation 28
    0x07, 0xC6,                         // birth year 1990
    0xFF, 0xFF, 0xFF, 0xFE,             // fide_id -2
    0x05, 'V',  'w',  'x',  'y', 0xC6,  // name with a Windows-1251 byte
    0x00, 0x00,                         // unrated
    0x02, 0x06, 0x00,                   // no sex, title or federation
    0x00, 0x00,                         // no birth year
};

// Each record takes 4 bytes of identifier, 1 length byte, 5 name bytes, 2 rating bytes, 3 one-byte
// fields and 2 birth-year bytes, 17 in all. With the 4-byte count, two records make 38 bytes.
TEST_F(PlayersFile, RecordsAreLaidOutFieldByFieldBigEndian) {
  fideitems = {player(16909060, "Abcde", 2850, 1, 3, 28, 1990), player(-2, "Vwxy\xC6")};
  ASSERT_TRUE(save_players(path));
  bytes file = read_host_file(host_path);
  EXPECT_EQ(file.size(), 38u);
  EXPECT_EQ(file, TWO_PLAYERS);
  // Nothing is left beside the file.
  EXPECT_FALSE(std::filesystem::exists(host_path + ".new"));
}

TEST_F(PlayersFile, SaveThenLoadGivesTheSameListInTheSameOrder) {
  // The list covers a repeated identifier, an empty name, a 61-byte name, the largest int32
  // identifier, a 65535 birth year and Windows-1251 bytes. The load must keep its order as well.
  const std::vector<fideitem> list = {
      player(1503014, "Carlsen, Magnus", 2830, 0, 0, 135, 1990),
      player(4100018, "Kosteniuk, Alexandra", 2500, 1, 3, 152, 1984),
      player(4100018, "Duplicate, Id", 2500, 1, 4, 198, 2001),
      player(5000, "", 0, 2, 6, 0, 0),
      player(7, std::string(61, 'X'), 9999, 0, 5, 208, 65535),
      player(2147483647, "Petrov, \xCF\xB8\xF2\xF0", 1001, 0, 2, 1, 1930),
  };
  fideitems = list;
  ASSERT_TRUE(save_players(path));
  fideitems.clear();
  load_players(path);
  expect_list(list);
  // Saving the loaded list again gives the same bytes.
  bytes first = read_host_file(host_path);
  // Saving the loaded list again must give the same bytes, so loading lost nothing that saving
  // writes.
  ASSERT_TRUE(save_players(path));
  EXPECT_EQ(read_host_file(host_path), first);
}

// Both a missing file and a file whose count is 0 replace the former list with an empty one.
TEST_F(PlayersFile, AMissingOrEmptyFileGivesAnEmptyList) {
  fideitems = {player(1, "Old, Player")};
  load_players(path);  // missing
  EXPECT_TRUE(fideitems.empty());
  write_host_file(host_path, {0, 0, 0, 0});
  fideitems = {player(1, "Old, Player")};
  load_players(path);
  EXPECT_TRUE(fideitems.empty());
}

TEST_F(PlayersFile, DamagedFilesKeepOnlyTheCompleteRecords) {
  // Writes the count big-endian into the first four bytes, as the file stores it.
  auto with_count = [](bytes file, uint32_t count) {
    file[0] = static_cast<uint8_t>(count >> 24);
    file[1] = static_cast<uint8_t>(count >> 16);
    file[2] = static_cast<uint8_t>(count >> 8);
    file[3] = static_cast<uint8_t>(count);
    return file;
  };
  auto cut = [](bytes file, size_t size) {
    file.resize(size);
    return file;
  };
  auto patch = [](bytes file, size_t at, uint8_t value) {
    file[at] = value;
    return file;
  };
  const fideitem first = player(16909060, "Abcde", 2850, 1, 3, 28, 1990);
  const fideitem second = player(-2, "Vwxy\xC6");
  struct damage_case {
    const char* what;
    bytes file;
    std::vector<fideitem> expected;
  };
  // Offsets within TWO_PLAYERS: the second record runs from byte 21 to 37, with its length byte at
  // 25, its name at 26 to 30 and its birth year at 36 to 37. A cut at 36 loses the birth year, a
  // cut at 28 loses part of the name, and a count of 0xFFFFFFFF reads as -1.
  const damage_case cases[] = {
      {"negative count", with_count(TWO_PLAYERS, 0xFFFFFFFF), {}},
      {"most negative count", with_count(TWO_PLAYERS, 0x80000000), {}},
      {"huge count", with_count(TWO_PLAYERS, 0x7FFFFFFF), {first, second}},
      {"one record more than the file holds", with_count(TWO_PLAYERS, 3), {first, second}},
      {"cut inside the last record's numbers", cut(TWO_PLAYERS, 36), {first}},
      {"cut inside the last record's name", cut(TWO_PLAYERS, 28), {first}},
      {"cut inside the first record", cut(TWO_PLAYERS, 9), {}},
      {"cut inside the count", cut(TWO_PLAYERS, 3), {}},
      {"a name length past the end", patch(TWO_PLAYERS, 25, 0xFF), {first}},
  };
  for (const damage_case& c : cases) {
    SCOPED_TRACE(c.what);
    write_host_file(host_path, c.file);
    // A stale player is set before every load to show that the load replaces the list instead of
    // adding to it.
    fideitems = {player(1, "Old, Player")};
    load_players(path);
    expect_list(c.expected);
  }
}

// The names in the scratch folder.
std::vector<std::string> folder_names(const scratch_dir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.root))
    names.push_back(entry.path().filename().string());
  // The names are sorted because the directory order varies.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(PlayersFile, AFailedSaveLeavesTheFormerFileAndSaysSo) {
  fideitems = {player(1, "New, Player")};
  // A folder stands where the file goes: it is not replaced.
  std::filesystem::create_directory(host_path);
  EXPECT_FALSE(save_players(path));
  EXPECT_TRUE(std::filesystem::is_directory(host_path));
  EXPECT_EQ(folder_names(dir), std::vector<std::string>{"players.dat"});  // no temporary left
  // A folder that does not exist.
  EXPECT_FALSE(save_players(winapi_to_windows_path(dir.path("missing/players.dat"))));
  EXPECT_FALSE(std::filesystem::exists(dir.path("missing")));
}

TEST_F(PlayersFile, SavesBesideLeftoversAndOldTemporaryNames) {
  // What killed runs left: the temporary name of earlier versions (here a
  // folder, which used to stop every save) and a temporary of this one.
  std::filesystem::create_directory(host_path + ".new");
  // Neither a directory named players.dat.new nor an older temporary file stops the save, and both
  // remain afterwards.
  write_host_file(host_path + ".new-0badf00d", {1, 2, 3});
  write_host_file(host_path, TWO_PLAYERS);
  fideitems = {player(1, "New, Player")};
  ASSERT_TRUE(save_players(path));
  load_players(path);
  expect_list({player(1, "New, Player")});
  EXPECT_EQ(folder_names(dir), (std::vector<std::string>{"players.dat", "players.dat.new",
                                                         "players.dat.new-0badf00d"}));
}

TEST_F(PlayersFile, AWriteProtectedFileLoads) {
  write_host_file(host_path, TWO_PLAYERS);
  // Only read permission is left, so loading must open the file without asking for write access.
  std::filesystem::permissions(host_path, std::filesystem::perms::owner_read |
                                              std::filesystem::perms::group_read |
                                              std::filesystem::perms::others_read);
  // Run as a user for whom the mode holds (root ignores it): the child's
  // exit status says whether both players loaded.
  EXPECT_EXIT(
      {
        if (!file_modes_hold()) std::_Exit(2);
        load_players(path);
        std::_Exit(fideitems.size() == 2 && fideitems[1].name == "Vwxy\xC6" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(PlayersFolder, AFolderNamedWithLettersOutsideTheAnsiCodePage) {
  player_list_scope scope;
  scratch_dir dir;
  // The folder name holds ü, ø and a CJK character, which a narrow code page cannot all hold.
  // Saving to players_path and reloading through ensure_players_loaded must both reach the file.
  const std::filesystem::path home = dir.root / "j\u00fcrgen-\u00f8-\u6587";
  std::filesystem::create_directories(home / "plugins");
  winapi_set_host_folder(home.string());
  fideitems = {player(7, "Saved, Player", 2000)};
  ASSERT_TRUE(save_players(players_path()));
  EXPECT_TRUE(std::filesystem::is_regular_file(home / "plugins" / "players.dat"));
  fideitems.clear();
  ensure_players_loaded();
  expect_list({player(7, "Saved, Player", 2000)});
}

// players.dat encoded value by value, as the file's layout gives it.
bytes encode_players(const std::vector<fideitem>& list, std::vector<size_t>* record_ends) {
  bytes out;
  // Writes the 32-bit value big-endian by shifting 24, 16, 8 and then 0 bits.
  auto int32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
  };
  auto word = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
  };
  int32(static_cast<uint32_t>(list.size()));
  for (const fideitem& item : list) {
    int32(static_cast<uint32_t>(item.fide_id));
    // The length byte keeps only the low 8 bits of the size. The names used here are at most 255
    // bytes.
    out.push_back(static_cast<uint8_t>(item.name.size()));
    out.insert(out.end(), item.name.begin(), item.name.end());
    word(item.elo);
    out.push_back(item.sex);
    out.push_back(item.title);
    out.push_back(item.federation);
    word(item.birth_year);
    // record_ends receives the offset just past each record, which lets a test cut the file inside
    // a chosen record.
    if (record_ends) record_ends->push_back(out.size());
  }
  return out;
}

// Far more players than one block of the file holds, with names of every
// length from 1 to 255 bytes, so records lie across block boundaries.
std::vector<fideitem> many_players() {
  std::vector<fideitem> list;
  // Name lengths cycle through 1 to 255, and each name starts with a byte from 0xC0 to 0xFF. The
  // identifiers run from -40000 upward in steps of 7919. Sex, title and federation cycle through 0
  // to 2, 0 to 6 and 0 to 208.
  for (int i = 0; i < 12000; ++i) {
    std::string name(static_cast<size_t>(1 + i % 255), static_cast<char>('A' + i % 26));
    name[0] = static_cast<char>(0xC0 + i % 64);
    list.push_back(player(i * 7919 - 40000, name, static_cast<uint16_t>(i % 3000),
                          static_cast<uint8_t>(i % 3), static_cast<uint8_t>(i % 7),
                          static_cast<uint8_t>(i % 209), static_cast<uint16_t>(1900 + i % 120)));
  }
  return list;
}

TEST_F(PlayersFile, AListOfManyBlocksRoundTripsByteForByte) {
  const std::vector<fideitem> list = many_players();
  std::vector<size_t> ends;
  const bytes expected = encode_players(list, &ends);
  // The encoded list spans more than four blocks, so the save and the load both cross block
  // boundaries many times.
  ASSERT_GT(expected.size(), 4 * PLAYERS_FILE_BLOCK);

  fideitems = list;
  ASSERT_TRUE(save_players(path));
  EXPECT_EQ(read_host_file(host_path), expected);
  load_players(path);
  expect_list(list);

  // Cut two blocks into the file, inside a record: the list ends before it.
  size_t spanning = 0;
  while (ends[spanning] <= 2 * PLAYERS_FILE_BLOCK) ++spanning;
  // Record spanning is the first to end past two blocks, and the one before it ends strictly
  // before that point. The cut therefore falls inside a record, and the list should keep only the
  // records before it.
  ASSERT_LT(ends[spanning - 1], 2 * PLAYERS_FILE_BLOCK);
  write_host_file(host_path, bytes(expected.begin(), expected.begin() + 2 * PLAYERS_FILE_BLOCK));
  load_players(path);
  expect_list(std::vector<fideitem>(list.begin(), list.begin() + spanning));
}

TEST_F(PlayersFile, ACopyOfALoadedRecordKeepsItsNameWhenTheListIsReplaced) {
  write_host_file(host_path, TWO_PLAYERS);
  load_players(path);
  // The copy, the found record and the whole-list copy must keep their names after the reload
  // replaces the list.
  fideitem copy = fideitems[1];
  fideitem found;
  ASSERT_TRUE(find_by_fide_id(16909060, found));
  std::vector<fideitem> whole = fideitems;
  write_host_file(host_path, {0, 0, 0, 0});
  load_players(path);  // frees the loaded names
  ASSERT_TRUE(fideitems.empty());
  EXPECT_EQ(copy.name, "Vwxy\xC6");
  EXPECT_EQ(found.name, "Abcde");
  EXPECT_EQ(whole[0].name, "Abcde");
}

TEST_F(PlayersFile, AWriteThatFailsLeavesTheFormerFile) {
  write_host_file(host_path, TWO_PLAYERS);
  fideitems = many_players();
  {
    // The disk fills up after 100,000 bytes of the new file.
    full_disk_scope full(100000);
    EXPECT_FALSE(save_players(path));
  }
  // After the failed write, the former file is unchanged and no temporary file is left beside it.
  EXPECT_EQ(read_host_file(host_path), TWO_PLAYERS);
  EXPECT_EQ(folder_names(dir), std::vector<std::string>{"players.dat"});
}

TEST(FindByFideId, FindsTheFirstRecordAndItsPosition) {
  player_list_scope scope;
  // Identifier 10 appears twice, and the lookup returns the first record, at index 0.
  fideitems = {player(10, "First, Ten", 2000), player(20, "Only, Twenty"),
               player(10, "Second, Ten", 1000)};
  fideitem found;
  int32_t index = -1;
  ASSERT_TRUE(find_by_fide_id_at(10, found, index));
  EXPECT_EQ(found.name, "First, Ten");
  EXPECT_EQ(index, 0);
  ASSERT_TRUE(find_by_fide_id_at(20, found, index));
  EXPECT_EQ(index, 1);
  ASSERT_TRUE(find_by_fide_id(10, found));
  EXPECT_EQ(found.elo, 2000);

  // An absent identifier leaves the caller's record and position alone.
  fideitem kept = player(99, "Kept, Record", 1234, 1, 2, 3, 1999);
  // After a lookup that finds nothing, the caller's record and position hold exactly what they
  // held before.
  index = 7;
  EXPECT_FALSE(find_by_fide_id_at(30, kept, index));
  EXPECT_FALSE(find_by_fide_id(30, kept));
  EXPECT_TRUE(same(kept, player(99, "Kept, Record", 1234, 1, 2, 3, 1999)));
  EXPECT_EQ(index, 7);
}

TEST(LoadOnDemand, LoadsFromTheHostFolderOnlyWhileTheListIsEmpty) {
  player_list_scope scope;
  scratch_dir dir;
  winapi_set_host_folder(dir.root.string());
  std::filesystem::create_directory(dir.path("plugins"));
  // players_path is the host folder's plugins/players.dat, in Windows form.
  EXPECT_EQ(winapi_utf16_to_utf8(players_path()),
            winapi_to_windows_path(dir.path("plugins/players.dat")));

  fideitems.clear();
  // A missing file leaves the list empty, and the next call tries the file again.
  ensure_players_loaded();  // no file yet
  EXPECT_TRUE(fideitems.empty());

  write_host_file(dir.path("plugins/players.dat"), TWO_PLAYERS);
  ensure_players_loaded();  // tried again, now found
  ASSERT_EQ(fideitems.size(), 2u);

  // A list that holds records is used as it is.
  fideitems = {player(5, "Imported, Player")};
  // While the list holds records, the call does not read the file, so the imported player stays
  // the only one.
  ensure_players_loaded();
  ASSERT_EQ(fideitems.size(), 1u);
  EXPECT_EQ(fideitems[0].fide_id, 5);
}

}  // namespace
