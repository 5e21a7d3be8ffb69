// Loading and safely replacing history.dat.
#include "historystore.h"

#include <winapi_ext.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "playerlist/filereplace.h"

std::string history_file(const std::string& home) {
  // Built with path joins, so the separator is the platform's own.
  return (std::filesystem::path(home) / "plugins" / "history.dat").string();
}

bool load_history(const std::string& path, history_view& view, std::string& message) {
  view = history_view{};
  std::ifstream in(path, std::ios::binary);
  // A missing file gives an empty view and success. A file that exists but will not open reports
  // the errno text.
  if (!in) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    message = path + ": " + std::strerror(errno);
    return false;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // bad() separates a failed read from the normal end of the stream.
  if (in.bad()) {
    message = path + ": cannot be read";
    return false;
  }
  std::string error;
  if (!open_history(std::move(bytes), view, error)) {
    message = path + ": " + error;
    return false;
  }
  return true;
}

bool save_history(const std::string& path, std::string_view bytes, std::string& message) {
  const std::filesystem::path absolute = std::filesystem::absolute(path);
  const wstr target = winapi_utf8_to_utf16(winapi_to_windows_path(absolute.string()));
  wstr temporary;
  HANDLE file = create_beside(target, temporary);
  bool complete = file != INVALID_HANDLE_VALUE;
  // WriteFile takes a DWORD count, so the bytes are written in blocks of 1 MiB.
  constexpr size_t BLOCK = 1 << 20;
  for (size_t at = 0; complete && at < bytes.size(); at += BLOCK) {
    const DWORD n = static_cast<DWORD>(std::min(BLOCK, bytes.size() - at));
    DWORD written = 0;
    complete = WriteFile(file, bytes.data() + at, n, &written, nullptr) && written == n;
  }
  // If no temporary file could be created, replace_with is not called. Otherwise it is told
  // whether every block was written completely.
  if (file == INVALID_HANDLE_VALUE || !replace_with(file, temporary, target, complete)) {
    message = path + ": cannot be written";
    return false;
  }
  return true;
}
