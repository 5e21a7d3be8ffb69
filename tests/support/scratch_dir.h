// A scratch folder for one test, removed with everything in it afterwards,
// and whole-file helpers on host paths.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

struct scratch_dir {
  std::filesystem::path root;

  scratch_dir() {
    std::random_device rd;
    root = std::filesystem::temp_directory_path() /
           ("pi_test_" + std::to_string(rd()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(root);
  }
  ~scratch_dir() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;

  // Host path of `name` inside the folder.
  std::string path(const std::string& name) const { return (root / name).string(); }
};

inline std::vector<uint8_t> read_host_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_host_file(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}
