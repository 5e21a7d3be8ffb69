// Import of the rating list text file.
//
// The file is read through the Windows file functions in large blocks and
// cut into lines here; only the seven columns the plug-in keeps are looked
// at. Columns are counted from 1 in the list's documentation and from 0
// below.
#include "playerlist/ratinglist.h"

#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "playerlist/btfile.h"
#include "playerlist/fidecodes.h"
#include "playerlist/nameindex.h"
#include "playerlist/playercodes.h"
#include "public/ratingcolumns.h"
#include "shell/player_info.h"
#include "shell/usermsg.h"

namespace {

// Block size of the reads; a whole list is read in a few hundred of them. A
// smaller file is read in one block of its own size.
constexpr DWORD READ_BLOCK = 1 << 20;
constexpr DWORD MIN_READ_BLOCK = 4096;
// Every column the import reads lies within the first 156 characters, so the
// rest of an over-long line need not be kept.
constexpr size_t LINE_KEEP = 256;

// A list line has about 162 characters and its line ending.
constexpr int64_t TYPICAL_LINE = 160;

// The part of a field that the line holds (empty beyond its end).
std::string_view field(std::string_view line, size_t column, size_t width) {
  if (column >= line.size()) return {};
  return line.substr(column, width);
}

// `text` without its trailing blanks. Most of a name field is blanks, so it
// is looked at eight bytes at a time from its end: the first word that is
// not all blanks holds the last character of the name, and the position of
// its highest differing byte says where that character is.
std::string_view without_trailing_blanks(std::string_view text) {
  static_assert(std::endian::native == std::endian::little, "the word's last byte is its highest");
  constexpr uint64_t BLANKS = 0x2020202020202020ull;
  size_t end = text.size();
  while (end >= 8) {
    uint64_t chunk;
    std::memcpy(&chunk, text.data() + end - 8, 8);
    chunk ^= BLANKS;
    if (chunk != 0) return text.substr(0, end - static_cast<size_t>(std::countl_zero(chunk)) / 8);
    end -= 8;
  }
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

// The value of the digits at the start of `text` (a field of at most four).
int32_t leading_number(std::string_view text) {
  int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The identifier: the digits at the start of the line. One too large for
// 32 bits is not taken (0), so it can never alias another player's.
int32_t leading_id(std::string_view line) {
  int64_t value = 0;
  for (char c : line) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > INT32_MAX) return 0;
  }
  return static_cast<int32_t>(value);
}

// The title field: its three characters, blanks included ("GM " but not
// "GM" at the end of a short line).
uint8_t rating_title(std::string_view field) {
  if (field.size() != TITLE_WIDTH) return NO_TITLE;
  if (field.back() == ' ') field.remove_suffix(1);
  return title_code(field);
}

// Cuts the file into lines and hands each (without its line ending) to
// `take`, reading blocks of `block_size` bytes. Throws rating_list_error when
// a read fails.
template <class Take>
void read_lines(HANDLE file, const wstr& path, DWORD block_size, Take&& take) {
  // Not zeroed: the reads write it.
  const std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(block_size);
  std::string pending;  // the start of a line that continues in the next block
  auto finish = [&](std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    take(line);
  };
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, block.get(), block_size, &got, nullptr)) {
      throw rating_list_error("cannot read " + wide_to_ansi(path));
    }
    if (got == 0) break;
    const char* p = block.get();
    const char* end = p + got;
    while (const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p))) {
      if (pending.empty()) {
        finish(std::string_view(p, nl - p));
      } else {
        if (pending.size() < LINE_KEEP) {
          pending.append(p, std::min<size_t>(nl - p, LINE_KEEP - pending.size()));
        }
        finish(pending);
        pending.clear();
      }
      p = nl + 1;
    }
    if (pending.size() < LINE_KEEP) {
      pending.append(p, std::min<size_t>(end - p, LINE_KEEP - pending.size()));
    }
  }
  // The last line may have no line ending.
  if (!pending.empty()) finish(pending);
}

// Asks for the memory at `address` to be brought into the cache.
inline void prefetch(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

// Closes a file handle on every way out.
struct file_closer {
  HANDLE file;
  ~file_closer() { CloseHandle(file); }
};

}  // namespace

namespace {

// The name field of `line` when it qualifies (not empty, begins with an
// upper-case letter A-Z); empty otherwise.
std::string_view qualified_name(std::string_view line) {
  std::string_view name = without_trailing_blanks(field(line, NAME_COLUMN, NAME_WIDTH));
  if (name.empty() || name[0] < 'A' || name[0] > 'Z') return {};
  return name;
}

// Every field of a qualifying line but the name.
void parse_numbers(std::string_view line, fideitem& item) {
  item.fide_id = leading_id(line);
  item.federation =
      static_cast<uint8_t>(federation_index(field(line, FEDERATION_COLUMN, FEDERATION_WIDTH)));
  const char sex = SEX_COLUMN < line.size() ? line[SEX_COLUMN] : ' ';
  item.sex = sex_code(std::string_view(&sex, 1));
  item.title = rating_title(field(line, TITLE_COLUMN, TITLE_WIDTH));
  item.elo = static_cast<uint16_t>(leading_number(field(line, ELO_COLUMN, NUMBER_WIDTH)));
  item.birth_year =
      static_cast<uint16_t>(leading_number(field(line, BIRTH_YEAR_COLUMN, NUMBER_WIDTH)));
}

}  // namespace

bool parse_rating_line(std::string_view line, fideitem& item) {
  std::string_view name = qualified_name(line);
  if (name.empty()) return false;
  item.name = name;
  parse_numbers(line, item);
  return true;
}

size_t read_rating_list(const std::string& path) {
  return read_rating_list(ansi_to_wide(path));
}

size_t read_rating_list(const wstr& path) {
  std::vector<fideitem> spare;
  return read_rating_list(path, spare);
}

size_t read_rating_list(const wstr& path, std::vector<fideitem>& spare) {
  return read_rating_list(path, spare, [](const rating_list_counts&) { return true; });
}

size_t read_rating_list(const wstr& path, std::vector<fideitem>& spare,
                        const std::function<bool(const rating_list_counts&)>& accept) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) {
    throw rating_list_error("cannot open " + wide_to_ansi(path));
  }
  file_closer closer{file};
  // A device (an endless source of bytes) or a pipe is no list.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    throw rating_list_not_a_file(wide_to_ansi(path) + " is not a file");
  }

  std::vector<fideitem> players;
  // Room for the players a list of this size holds, so the list is not
  // copied while it grows; short lines only make the guess generous.
  DWORD size = GetFileSize(file, nullptr);
  if (size != INVALID_FILE_SIZE) players.reserve(static_cast<size_t>(size / TYPICAL_LINE + 16));
  const DWORD block_size = size == INVALID_FILE_SIZE || size >= READ_BLOCK
                               ? READ_BLOCK
                               : std::max(MIN_READ_BLOCK, size + 1);
  // The names go to one store, in file order, instead of a heap block each;
  // a name takes fewer bytes in the store than its line in the file.
  name_store names(std::min<size_t>(name_store::DEFAULT_BLOCK, block_size));

  bool header = true;
  size_t lines = 0;
  read_lines(file, path, block_size, [&](std::string_view line) {
    if (header) {
      header = false;
      return;
    }
    if (without_trailing_blanks(line).empty()) return;
    ++lines;
    std::string_view name = qualified_name(line);
    if (name.empty()) return;
    fideitem& item = players.emplace_back();
    uint8_t* entry = names.add(name.size());
    bytefile_copy(entry + 1, reinterpret_cast<const uint8_t*>(name.data()), name.size());
    item.name = player_name::in_store(entry);
    parse_numbers(line, item);
  });
  // A file without a player is not a rating list worth the former one.
  const size_t count = players.size();
  if (count > 0 && !accept(rating_list_counts{count, lines})) return 0;
  if (count > 0) {
    replace_players(std::move(players), std::move(names));
    spare.swap(players);
  }
  return count;
}

namespace {

// True when the memory of `spare` suits a list of `count` records: room for
// all, and not much more, since the list keeps that memory for the rest of
// the run (a short list imported after a long one does not hold the long
// one's memory).
bool spare_fits(const std::vector<fideitem>& spare, size_t count) {
  return spare.capacity() >= count && spare.capacity() - count <= count / 8;
}

// Lists shorter than this are sorted by comparison.
constexpr size_t SMALL_SORT = 4096;

// Sorts fideitems (see sort_by_elo), making the sorted copy in `spare`'s
// memory when it is given and suits the list.
void sort_players(std::vector<fideitem>* spare) {
  const size_t count = fideitems.size();
  if (!spare && count < SMALL_SORT) {
    // A stable sort by comparison in place, highest first: a short list
    // costs less than a pass over every possible rating.
    std::stable_sort(fideitems.begin(), fideitems.end(),
                     [](const fideitem& a, const fideitem& b) { return a.elo > b.elo; });
    invalidate_name_index();
    return;
  }
  // Counting sort over every possible rating, stable, highest first.
  constexpr size_t VALUES = 65536;
  std::vector<uint32_t> first(VALUES + 1, 0);
  for (const fideitem& item : fideitems) ++first[VALUES - 1 - item.elo];
  // first[k]: where the records of the k-th highest rating value begin.
  uint32_t place = 0;
  for (uint32_t& slot : first) {
    uint32_t records = slot;
    slot = place;
    place += records;
  }
  // source[d]: the record that goes to place d. The sorted list is then
  // written front to back, in one pass, each record moved once. Its records
  // are gathered from all over the former list, so each is fetched some
  // places ahead of its move.
  std::vector<uint32_t> source(count);
  for (size_t i = 0; i < count; ++i) {
    source[first[VALUES - 1 - fideitems[i].elo]++] = static_cast<uint32_t>(i);
  }
  std::vector<fideitem> sorted;
  if (spare && spare_fits(*spare, count)) {
    sorted.swap(*spare);
    sorted.clear();
  } else {
    if (spare) *spare = {};  // released before the new copy is taken
    sorted.reserve(count);
  }
  constexpr size_t AHEAD = 32;
  for (size_t d = 0; d < count; ++d) {
    if (d + AHEAD < count) prefetch(&fideitems[source[d + AHEAD]]);
    sorted.push_back(std::move(fideitems[source[d]]));
  }
  fideitems.swap(sorted);
  invalidate_name_index();
  if (spare) {
    sorted.clear();
    spare->swap(sorted);
  }
}

}  // namespace

void sort_by_elo() {
  sort_players(nullptr);
}

void sort_by_elo(std::vector<fideitem>& spare) {
  sort_players(&spare);
}

bool looks_damaged(const rating_list_counts& counts, size_t former) {
  return counts.players * 2 < counts.lines || counts.players * 2 < former;
}

void import_rating_list() {
  WCHAR chosen[1024] = {};
  const wstr folder = host_folder();
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof(dialog);
  // One filter entry; the list ends with an empty entry.
  dialog.lpstrFilter = U16("Список игроков от FIDE\0players_list*.txt\0");
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = chosen;
  dialog.nMaxFile = static_cast<DWORD>(std::size(chosen));
  dialog.lpstrInitialDir = folder.c_str();
  dialog.lpstrDefExt = U16("txt");
  if (!GetOpenFileNameW(&dialog)) return;

  chosen[std::size(chosen) - 1] = 0;
  size_t length = 0;
  while (chosen[length] != 0) ++length;
  // The path stays UTF-16: a folder with letters outside the ANSI code page
  // is opened as it is.
  const wstr path(chosen, length);

  // The list a damaged file would replace: the one in memory, else the one
  // players.dat holds.
  const size_t former = fideitems.empty() ? stored_player_count(players_path()) : fideitems.size();
  bool refused = false;
  auto accept = [&](const rating_list_counts& counts) {
    if (!looks_damaged(counts, former)) return true;
    const wstr question =
        U16("В файле ") + path + U16(" игроков: ") + ansi_to_wide(std::to_string(counts.players)) +
        (counts.players * 2 < counts.lines
             ? U16(", а строк: ") + ansi_to_wide(std::to_string(counts.lines)) +
                   U16(". Большая часть строк — не строки игроков")
             : U16(", а в нынешнем списке: ") + ansi_to_wide(std::to_string(former))) +
        U16(". Файл, похоже, повреждён. Всё равно заменить им список игроков?");
    refused = MessageBoxW(plugin_owner_window(), question.c_str(), U16("Новый список FIDE"),
                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES;
    return !refused;
  };

  // The former list's records are destroyed by the read; their memory makes
  // the sort's copy, so that the import touches that much less fresh memory.
  std::vector<fideitem> spare;
  try {
    const size_t players = read_rating_list(path, spare, accept);
    // The user kept the former list: nothing more to say.
    if (refused) return;
    if (players == 0) {
      // The former list and players.dat stay as they were.
      show_message(U16("Список FIDE не загружен"),
                   U16("В файле ") + path + U16(" нет ни одного игрока"), 1);
      return;
    }
  } catch (const rating_list_not_a_file&) {
    show_message(U16("Список FIDE не загружен"), path + U16(" — не файл, а устройство или канал"),
                 1);
    return;
  } catch (const rating_list_error&) {
    // The former list and players.dat stay as they were.
    show_message(U16("Список FIDE не загружен"), U16("Не удалось прочитать файл ") + path, 1);
    return;
  } catch (const std::bad_alloc&) {
    show_message(U16("Список FIDE не загружен"),
                 U16("Не хватило памяти, чтобы прочитать файл ") + path, 1);
    return;
  }
  sort_by_elo(spare);
  spare = {};
  const wstr target = players_path();
  if (!save_players(target)) {
    show_message(
        U16("Список FIDE не сохранён"),
        U16("Не получилось записать файл ") + target + U16(". Возможно, диск защищён от записи."),
        1);
  }
}
