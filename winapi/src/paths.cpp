// Windows paths <-> host paths. The whole host file system is drive Z:.
#include "internal.h"
#include "winapi_ext.h"

#include <filesystem>

namespace winapi {

std::string to_host_path(const std::string& windows_path) {
  std::string p = windows_path;
  for (char& c : p)
    if (c == '\\') c = '/';
  // "\\?\" only tells Windows not to parse the rest; the rest is the path.
  if (p.starts_with("//?/")) p.erase(0, 4);
  // Any drive letter names the root of the host file system; "Z:a" (relative
  // to the drive's current folder) is taken relative to the working directory.
  if (p.size() >= 2 && p[1] == ':' &&
      ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
    p.erase(0, 2);
    if (p.empty()) p.push_back('/');
  }
  return p;
}

std::string to_windows_path(const std::string& host_path) {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(host_path, ec);
  if (ec) abs = host_path;
  std::string p = abs.lexically_normal().string();
  // "/a/b/" -> "/a/b", but keep the root itself.
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  for (char& c : p)
    if (c == '/') c = '\\';
  return "Z:" + p;
}

std::string ansi_to_host_path(const char* ansi_path) {
  return to_host_path(utf16_to_utf8(cp1251_to_utf16(ansi_path)));
}

}  // namespace winapi

WINAPI_EXPORT std::string winapi_to_host_path(const std::string& windows_path) {
  return winapi::to_host_path(windows_path);
}

WINAPI_EXPORT std::string winapi_to_windows_path(const std::string& host_path) {
  return winapi::to_windows_path(host_path);
}
