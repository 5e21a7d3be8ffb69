// Temporary files beside a target, and the rename that makes one the target.
#include "playerlist/filereplace.h"

#include <chrono>
#include <cstdint>
#include <iterator>
#include <random>

namespace {

// Tries this many names before giving up; each is taken only when no file
// has it, so the count only matters when the folder refuses new files.
constexpr int NAME_ATTEMPTS = 64;

bool is_open(HANDLE file) {
  return file != INVALID_HANDLE_VALUE && file != nullptr;
}

// Eight hex digits that differ from run to run and from call to call. The
// seed mixes the system's random source with the clock and an address, so
// two runs started at once differ even where the random source is weak.
wstr random_suffix() {
  static std::mt19937 generator = [] {
    std::random_device device;
    const uint64_t clock =
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    int local = 0;
    std::seed_seq seed{device(), device(), static_cast<uint32_t>(clock),
                       static_cast<uint32_t>(clock >> 32),
                       static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&local))};
    return std::mt19937(seed);
  }();
  uint32_t value = generator();
  wstr digits(8, WCHAR('0'));
  for (int i = 7; i >= 0; --i, value >>= 4) digits[i] = WCHAR("0123456789abcdef"[value & 15]);
  return digits;
}

}  // namespace

wstr replacement_target(const wstr& path) {
  // Opened for no access at all: only its final path is asked for.
  HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (!is_open(file)) return path;
  WCHAR buffer[1024];
  const DWORD length = GetFinalPathNameByHandleW(
      file, buffer, static_cast<DWORD>(std::size(buffer)), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(file);
  if (length == 0 || length >= std::size(buffer)) return path;
  return wstr(buffer, length);
}

HANDLE create_beside(const wstr& target, wstr& temporary) {
  temporary.clear();
  // A device or a pipe stays what it is.
  HANDLE existing = CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (is_open(existing)) {
    const bool on_disk = GetFileType(existing) == FILE_TYPE_DISK;
    CloseHandle(existing);
    if (!on_disk) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
  }
  for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
    wstr name = target + U16(".new-") + random_suffix();
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (is_open(file)) {
      temporary = std::move(name);
      return file;
    }
    // Only a name that is taken is worth another try.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  temporary.clear();
  return INVALID_HANDLE_VALUE;
}

bool replace_with(HANDLE file, const wstr& temporary, const wstr& target, bool complete) {
  if (!is_open(file)) return false;
  // Flushed before the rename: after a crash the target is either the old
  // file or the whole new one, never a new name over missing data.
  if (complete && !FlushFileBuffers(file)) complete = false;
  if (!CloseHandle(file)) complete = false;
  if (complete && MoveFileExW(temporary.c_str(), target.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  DeleteFileW(temporary.c_str());
  return false;
}
