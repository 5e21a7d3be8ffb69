// The player database: fideitems in memory, players.dat on disk.
//
// players.dat is a count followed by the records in list order; a record is
// fide_id (int32), name (length byte + bytes), elo (word), sex, title and
// federation (bytes), birth_year (word), so a record takes 12 + name bytes.
#include "playerlist/fidelist.h"

#include <windows.h>

#include <algorithm>

#include "playerlist/btfile.h"
#include "playerlist/nameindex.h"
#include "shell/usermsg.h"

std::vector<fideitem> fideitems;

namespace {

// Size of a record with an empty name: the least room any record takes.
constexpr int64_t MIN_RECORD_SIZE = 12;

void read_record(bytefile& file, fideitem& item) {
  item.fide_id = file.read_int32();
  file.read_string(item.name);
  item.elo = file.read_word();
  item.sex = file.read_byte();
  item.title = file.read_byte();
  item.federation = file.read_byte();
  item.birth_year = file.read_word();
}

// Writes the same bytes as write_int32 of fide_id, write_string of the name,
// write_word of elo, write_byte of sex, title and federation and write_word
// of birth_year, laid out here and handed to the file in one piece.
void write_record(bytefile& file, const fideitem& item) {
  uint8_t record[MIN_RECORD_SIZE + 255];
  const uint32_t id = static_cast<uint32_t>(item.fide_id);
  const size_t length = std::min<size_t>(item.name.size(), 255);
  record[0] = static_cast<uint8_t>(id >> 24);
  record[1] = static_cast<uint8_t>(id >> 16);
  record[2] = static_cast<uint8_t>(id >> 8);
  record[3] = static_cast<uint8_t>(id);
  record[4] = static_cast<uint8_t>(length);
  bytefile_copy(record + 5, reinterpret_cast<const uint8_t*>(item.name.data()), length);
  uint8_t* tail = record + 5 + length;
  tail[0] = static_cast<uint8_t>(item.elo >> 8);
  tail[1] = static_cast<uint8_t>(item.elo);
  tail[2] = item.sex;
  tail[3] = item.title;
  tail[4] = item.federation;
  tail[5] = static_cast<uint8_t>(item.birth_year >> 8);
  tail[6] = static_cast<uint8_t>(item.birth_year);
  file.write_bytes(record, MIN_RECORD_SIZE + length);
}

}  // namespace

void load_players(const std::string& path) {
  bytefile file(path, true);
  // A missing file reads as zeros: a count of 0 and an empty list.
  int32_t count = file.read_int32();
  fideitems.clear();
  fideitems.shrink_to_fit();
  invalidate_name_index();
  if (count <= 0) return;
  // The count is checked against the room the file has, so a damaged count
  // can neither exhaust memory nor produce blank records.
  int64_t room = (int64_t{file.known_size} - 4) / MIN_RECORD_SIZE;
  int64_t wanted = std::min<int64_t>(count, std::max<int64_t>(room, 0));
  fideitems.reserve(static_cast<size_t>(wanted));
  for (int64_t i = 0; i < wanted; ++i) {
    int64_t start = file.position;
    fideitem& item = fideitems.emplace_back();
    read_record(file, item);
    // Reads at the end of the file give zeros without moving, and a name
    // longer than what is left sets error: either way the record is cut
    // short, and the list ends before it.
    if (file.error || file.position != start + MIN_RECORD_SIZE + int64_t(item.name.size())) {
      fideitems.pop_back();
      break;
    }
  }
}

bool save_players(const std::string& path) {
  const std::string fresh = path + ".new";
  bool written = false;
  {
    bytefile file(fresh, false);
    if (!file.error) {
      file.write_int32(static_cast<int32_t>(fideitems.size()));
      // The names lie in memory in the order of the rating list, not of the
      // sorted list: each is fetched some records ahead of its turn.
      constexpr size_t AHEAD = 32;
      const size_t count = fideitems.size();
      for (size_t i = 0; i < count; ++i) {
#if defined(__GNUC__)
        if (i + AHEAD < count) __builtin_prefetch(fideitems[i + AHEAD].name.data());
#endif
        write_record(file, fideitems[i]);
      }
      written = file.flush();
    }
  }
  // Only a complete file replaces the former one.
  if (written && MoveFileExA(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileA(fresh.c_str());
  return false;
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

std::string players_path() {
  return wide_to_ansi(host_folder() + U16("plugins\\players.dat"));
}

void ensure_players_loaded() {
  if (fideitems.empty()) load_players(players_path());
}
