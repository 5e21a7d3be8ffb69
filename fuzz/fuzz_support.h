// What the fuzz targets share: one scratch host folder per process, and a
// file written there from the fuzzer's bytes. The folder lies in memory
// (/dev/shm, a tmpfs, where it exists): the targets' saves flush their files
// as they do on a disk, and in memory a flush costs nothing, so each input
// takes microseconds rather than a disk's milliseconds.
#pragma once

#include <winapi_ext.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A folder removed with all it holds when the process ends normally.
struct fuzz_folder {
  std::filesystem::path path;
  ~fuzz_folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// The process's host folder (created on first use, with plugins/ below it);
// the plug-in's files are named relative to it.
inline const std::filesystem::path& fuzz_home() {
  static const fuzz_folder home{[] {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "pi_fuzz_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    std::filesystem::create_directories(std::filesystem::path(pattern) / "plugins");
    winapi_set_host_folder(pattern);
    return std::filesystem::path(pattern);
  }()};
  return home.path;
}

// Writes the bytes to `name` below the host folder; returns its Windows path.
inline std::string write_fuzz_file(const std::string& name, const uint8_t* data, size_t size) {
  std::filesystem::path path = fuzz_home() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  out.close();
  if (!out) std::abort();
  return winapi_to_windows_path(path.string());
}

// Stops the run with a message when `ok` is false: a finding.
#define FUZZ_CHECK(ok)                                                            \
  do {                                                                            \
    if (!(ok)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #ok); \
      std::abort();                                                               \
    }                                                                             \
  } while (0)
