// Whole-job timings of the player list on a generated full-size rating list,
// measured in one run against what the machine needs for the same data:
//   import (read, sort, write players.dat)  vs  wc -l LIST
//   load_players of that players.dat        vs  players.dat read into one
//                                               fresh block (its page faults
//                                               included)
// the peak memory of a process that has loaded the list, against the size of
// players.dat, and the name index's build time and memory on that list; then
// what the machine charges for the unavoidable parts (fresh memory, block
// I/O, the flush and rename a save must do). The load, its floor and the
// first import of a process are measured in child processes (this program
// started again with --load-only / --read-only / --import-only), so that each
// starts fresh and the import's memory does not count.
//
//   playerlist_bench [--players N] [--seed S] [--dir DIR [--reuse]] [--repeat R] [--keep]
#include <CLI/CLI.hpp>
#include <sys/mman.h>
#include <windows.h>
#include <winapi_ext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "genlist.h"
#include "playerlist/fidelist.h"
#include "playerlist/nameindex.h"
#include "playerlist/ratinglist.h"

namespace fs = std::filesystem;

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

// The best of `repeat` runs: the least disturbed by the other work on the machine.
template <class F>
double best_of(int repeat, F&& run) {
  double best = 1e30;
  for (int i = 0; i < repeat; ++i) {
    auto start = clock_type::now();
    run();
    best = std::min(best, seconds_since(start));
  }
  return best;
}

double shell_seconds(int repeat, const std::string& command) {
  return best_of(repeat, [&] {
    if (std::system(command.c_str()) != 0) {
      std::cerr << "playerlist_bench: failed: " << command << "\n";
      std::exit(1);
    }
  });
}

// Peak resident memory of this process so far, in bytes (VmHWM).
int64_t peak_memory() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      int64_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
    status.ignore(1 << 16, '\n');
  }
  return 0;
}

std::string windows_path(const fs::path& p) {
  return winapi_to_windows_path(fs::absolute(p).string());
}

std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Child mode: load players.dat once and report the time and the memory,
// then build the name index (both parts) and report what it cost.
int load_only(const std::string& path) {
  int64_t before = peak_memory();
  auto start = clock_type::now();
  load_players(windows_path(path));
  double elapsed = seconds_since(start);
  int64_t loaded = peak_memory();
  size_t list_bytes = players_memory();
  build_name_index(false);
  build_name_index(true);
  name_index_info index = name_index_state();
  std::printf("%.6f %lld %lld %zu %zu %.3f %zu %.3f %zu %lld\n", elapsed,
              static_cast<long long>(before), static_cast<long long>(loaded), fideitems.size(),
              list_bytes, index.word_build_ms, index.word_bytes, index.substring_build_ms,
              index.substring_bytes, static_cast<long long>(peak_memory()));
  return 0;
}

// Child mode: the load's floor. Reads the whole of players.dat into one
// block of fresh memory through the Windows file functions, in one call.
int read_only(const std::string& path) {
  auto start = clock_type::now();
  HANDLE file = CreateFileA(windows_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD size = GetFileSize(file, nullptr);
  std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(size);
  DWORD got = 0;
  BOOL ok = ReadFile(file, block.get(), size, &got, nullptr);
  CloseHandle(file);
  double elapsed = seconds_since(start);
  if (!ok || got != size) return 1;
  volatile char sink = block[size / 2];
  (void)sink;
  std::printf("%.6f\n", elapsed);
  return 0;
}

// Runs this program again with `args` `repeat` times and scans each run's
// one line of output with `scan`; exits when a run fails.
template <class Scan>
void run_child(int repeat, const std::string& args, Scan&& scan) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  for (int i = 0; i < repeat; ++i) {
    std::string command = shell_quote(self) + " " + args;
    FILE* child = popen(command.c_str(), "r");
    char line[512] = {};
    bool read = child && std::fgets(line, sizeof line, child) != nullptr;
    int status = child ? pclose(child) : -1;
    if (!read || status != 0 || !scan(line)) {
      std::cerr << "playerlist_bench: failed: " << command << "\n";
      std::exit(1);
    }
  }
}

// The best of `repeat` runs of a child that prints its time alone.
double child_seconds(int repeat, const std::string& args) {
  double best = 1e30;
  run_child(repeat, args, [&](const char* line) {
    double t = 0;
    if (std::sscanf(line, "%lf", &t) != 1) return false;
    best = std::min(best, t);
    return true;
  });
  return best;
}

// Touches `bytes` of memory the process never used before: one page fault per
// page. Where this is slow (some virtual machines), it bounds every step that
// builds a list in fresh memory.
void touch_fresh_memory(size_t bytes) {
  std::vector<char> memory(bytes);  // zero-filled: every page is written once
  volatile char sink = memory[bytes / 2];
  (void)sink;
}

// As touch_fresh_memory, in 2 MB pages where the system grants them (the
// transparent huge pages that a program must ask for with madvise here): what
// the same fresh memory costs when its page faults are 512 times fewer.
void touch_fresh_huge_pages(size_t bytes) {
  constexpr size_t HUGE_PAGE = size_t{2} << 20;
  const size_t size = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE + HUGE_PAGE;
  void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return;
  char* memory = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(mapped) + HUGE_PAGE - 1) &
                                         ~uintptr_t{HUGE_PAGE - 1});
  madvise(memory, size - HUGE_PAGE, MADV_HUGEPAGE);
  for (size_t i = 0; i < bytes; i += 4096) memory[i] = 1;
  munmap(mapped, size);
}

// Reads or writes `bytes` of `path` in blocks of the size load_players and
// save_players use, through the Windows file functions, one call per block:
// the floor of players.dat's file work.
void block_io(const std::string& path, int64_t bytes, bool write) {
  HANDLE file = write ? CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr)
                      : CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::cerr << "playerlist_bench: cannot open " << path << "\n";
    std::exit(1);
  }
  std::vector<char> block(PLAYERS_FILE_BLOCK, 'x');
  DWORD done = 0;
  for (int64_t left = bytes; left > 0; left -= static_cast<int64_t>(block.size())) {
    DWORD size = static_cast<DWORD>(std::min<int64_t>(left, static_cast<int64_t>(block.size())));
    BOOL ok = write ? WriteFile(file, block.data(), size, &done, nullptr)
                    : ReadFile(file, block.data(), size, &done, nullptr);
    if (!ok || done == 0) break;
  }
  CloseHandle(file);
}

// What a save of players.dat must do at the least: `bytes` written to a new
// file beside `target` in blocks of the size save_players uses, flushed to
// the disk and renamed over `target`, which exists (as a former players.dat
// does).
void block_replace(const std::string& target, int64_t bytes) {
  const std::string temporary = target + ".new";
  block_io(temporary, bytes, true);
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || !FlushFileBuffers(file) || !CloseHandle(file) ||
      !MoveFileExA(temporary.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    std::cerr << "playerlist_bench: cannot replace " << target << "\n";
    std::exit(1);
  }
}

// Child mode: one import of `list` in a process that holds no list yet (the
// first import of a run), timed.
int import_only(const std::string& folder, const std::string& list) {
  winapi_set_host_folder(folder);
  winapi_set_file_dialog_handler([&](bool save, OPENFILENAMEW* ofn) -> BOOL {
    if (save) return FALSE;
    return winapi_fill_file_name(ofn, winapi_utf8_to_utf16(windows_path(list)));
  });
  auto start = clock_type::now();
  import_rating_list();
  std::printf("%.6f\n", seconds_since(start));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Benchmarks of the rating list import and players.dat loading."};
  int32_t players = 2000000;
  uint64_t seed = 1;
  std::string dir;
  int repeat = 3;
  bool keep = false, reuse = false;
  std::string load_path, read_path, import_folder;
  app.add_option("--players", players, "players in the generated list");
  app.add_option("--seed", seed, "generator seed");
  app.add_option("--dir", dir, "work folder (default: a new folder under the temp folder)");
  app.add_option("--repeat", repeat, "runs per measurement; the best counts")
      ->check(CLI::Range(1, 100));
  app.add_flag("--keep", keep, "keep the generated files");
  app.add_flag("--reuse", reuse, "with --dir: use the rating list a former run left there");
  app.add_option("--load-only", load_path, "(internal) load this players.dat and report");
  app.add_option("--read-only", read_path, "(internal) read this players.dat and report");
  app.add_option("--import-only", import_folder,
                 "(internal) import the list of this work folder once and report");
  CLI11_PARSE(app, argc, argv);
  if (!load_path.empty()) return load_only(load_path);
  if (!read_path.empty()) return read_only(read_path);
  if (!import_folder.empty()) {
    return import_only(import_folder, (fs::path(import_folder) / "players_list_foa.txt").string());
  }

  const fs::path work = dir.empty()
                            ? fs::temp_directory_path() /
                                  ("playerlist_bench_" + std::to_string(std::random_device{}()))
                            : fs::path(dir);
  fs::create_directories(work / "plugins");
  const fs::path list = work / "players_list_foa.txt";
  const fs::path dat = work / "plugins" / "players.dat";

  if (reuse && fs::exists(list)) {
    std::cout << "using " << list.string() << "\n";
  } else {
    std::cout << "generating " << players << " players (seed " << seed << ") into " << list.string()
              << "\n";
    std::ofstream out(list, std::ios::binary | std::ios::trunc);
    generate_rating_list(out, {players, seed, false});
  }
  const double list_mb = static_cast<double>(fs::file_size(list)) / 1e6;

  // Warm the page cache, so every reader below finds the file in memory.
  shell_seconds(1, "cat " + shell_quote(list.string()) + " > /dev/null");
  const double wc = shell_seconds(repeat, "wc -l " + shell_quote(list.string()) + " > /dev/null");

  winapi_set_host_folder(work.string());
  winapi_set_file_dialog_handler([&](bool save, OPENFILENAMEW* ofn) -> BOOL {
    if (save) return FALSE;
    return winapi_fill_file_name(ofn, winapi_utf8_to_utf16(windows_path(list)));
  });
  double import = best_of(repeat, [] { import_rating_list(); });
  if (!fs::exists(dat)) {
    std::cerr << "playerlist_bench: the import wrote no players.dat\n";
    return 1;
  }
  // The import's three steps, as it takes them, for where the time goes.
  double read = 1e30, sort = 1e30, write = 1e30;
  for (int i = 0; i < repeat; ++i) {
    std::vector<fideitem> spare;
    auto start = clock_type::now();
    read_rating_list(winapi_utf8_to_utf16(windows_path(list)), spare);
    read = std::min(read, seconds_since(start));
    start = clock_type::now();
    sort_by_elo(spare);
    spare = {};
    sort = std::min(sort, seconds_since(start));
    start = clock_type::now();
    save_players(windows_path(dat));
    write = std::min(write, seconds_since(start));
  }
  const size_t imported = fideitems.size();
  const int64_t import_peak = peak_memory();
  // Fresh memory the import writes: the list in file order with its names
  // and the sort's order. The sorted copy takes the memory of the former
  // list's records, which every import above but the first had.
  const size_t import_fresh = players_memory() + imported * sizeof(uint32_t);
  replace_players({}, name_store{});
  // The first import of a process, which has no former list to reuse.
  const double first_import = child_seconds(repeat, "--import-only " + shell_quote(work.string()));

  const int64_t dat_bytes = static_cast<int64_t>(fs::file_size(dat));
  const double dat_mb = static_cast<double>(dat_bytes) / 1e6;
  const double cat = shell_seconds(repeat, "cat " + shell_quote(dat.string()) + " > /dev/null");

  // The floor of the load and load_players itself, each in fresh processes.
  const double floor = child_seconds(repeat, "--read-only " + shell_quote(dat.string()));
  double load = 1e30;
  long long base = 0, peak = 0, peak_indexed = 0;
  size_t loaded = 0, list_bytes = 0, word_bytes = 0, substring_bytes = 0;
  double word_ms = 0, substring_ms = 0;
  run_child(repeat, "--load-only " + shell_quote(dat.string()), [&](const char* line) {
    double t = 0;
    if (std::sscanf(line, "%lf %lld %lld %zu %zu %lf %zu %lf %zu %lld", &t, &base, &peak, &loaded,
                    &list_bytes, &word_ms, &word_bytes, &substring_ms, &substring_bytes,
                    &peak_indexed) != 10)
      return false;
    load = std::min(load, t);
    return true;
  });

  std::printf("\nrating list: %.1f MB, %d players generated, %zu imported\n", list_mb, players,
              imported);
  std::printf("players.dat: %.1f MB, %zu players loaded; a record in memory: %zu bytes\n\n", dat_mb,
              loaded, sizeof(fideitem));
  std::printf("%-40s %9s %9s\n", "measurement (best of runs)", "seconds", "ratio");
  std::printf("%-40s %9.3f %9s\n", "wc -l list", wc, "1.00");
  std::printf("%-40s %9.3f %8.2fx  (goal <= 4x wc -l)\n", "import (read + sort + write)", import,
              import / wc);
  std::printf("%-40s %9.3f %8.2fx\n", "  read_rating_list", read, read / wc);
  std::printf("%-40s %9.3f %8.2fx\n", "  sort_by_elo", sort, sort / wc);
  std::printf("%-40s %9.3f %8.2fx\n", "  save_players", write, write / wc);
  std::printf("%-40s %9.3f %8.2fx\n", "import, the first in a fresh process", first_import,
              first_import / wc);
  std::printf("%-40s %9.3f %9s\n", "players.dat into one fresh block", floor, "1.00");
  std::printf("%-40s %9.3f %8.2fx  (goal <= 2x the fresh block)\n", "load_players", load,
              load / floor);
  std::printf("%-40s %9.3f %8.2fx\n", "  (cat players.dat, page cache only)", cat, cat / floor);
  std::printf(
      "\npeak memory with the list loaded: %.1f MB (%.1f MB before loading) = %.2fx "
      "players.dat (goal <= 1.5x)\n",
      static_cast<double>(peak) / 1e6, static_cast<double>(base) / 1e6,
      static_cast<double>(peak) / 1e6 / dat_mb);
  std::printf("  the list itself (records and names): %.1f MB = %.2fx players.dat\n",
              static_cast<double>(list_bytes) / 1e6,
              static_cast<double>(list_bytes) / 1e6 / dat_mb);
  std::printf("peak memory of the import (new list and the sort's copy): %.1f MB\n",
              static_cast<double>(import_peak) / 1e6);
  std::printf(
      "name index on the loaded list: word part %.0f ms, %.1f MB; substring part %.0f ms, "
      "%.1f MB; peak with list and index %.1f MB\n",
      word_ms, static_cast<double>(word_bytes) / 1e6, substring_ms,
      static_cast<double>(substring_bytes) / 1e6, static_cast<double>(peak_indexed) / 1e6);

  // What the machine itself charges for the work that cannot be avoided.
  const fs::path scratch = work / "plugins" / "blocks.tmp";
  const double load_fresh = static_cast<double>(peak - base);
  const double touch_load =
      best_of(repeat, [&] { touch_fresh_memory(static_cast<size_t>(load_fresh)); });
  const double touch_import = best_of(repeat, [&] { touch_fresh_memory(import_fresh); });
  const double touch_import_huge = best_of(repeat, [&] { touch_fresh_huge_pages(import_fresh); });
  const double block_write =
      best_of(repeat, [&] { block_io(windows_path(scratch), dat_bytes, true); });
  const double block_read = best_of(repeat, [&] { block_io(windows_path(dat), dat_bytes, false); });
  const double block_save =
      best_of(repeat, [&] { block_replace(windows_path(scratch), dat_bytes); });
  fs::remove(scratch);
  std::printf("\n%-56s %7s\n", "limits on this machine (best of runs)", "seconds");
  std::printf("%-56s %7.3f\n",
              ("first touch of " + std::to_string(int(load_fresh / 1e6)) +
               " MB (what the load added to the process)")
                  .c_str(),
              touch_load);
  std::printf("%-56s %7.3f\n",
              ("first touch of " + std::to_string(int(import_fresh / 1e6)) +
               " MB (what the import writes fresh)")
                  .c_str(),
              touch_import);
  std::printf("%-56s %7.3f\n", "  the same in 2 MB pages (asked for with madvise)",
              touch_import_huge);
  std::printf(
      "%-56s %7.3f\n",
      ("players.dat in " + std::to_string(PLAYERS_FILE_BLOCK / 1024) + " KB writes").c_str(),
      block_write);
  std::printf("%-56s %7.3f\n",
              ("players.dat in " + std::to_string(PLAYERS_FILE_BLOCK / 1024) + " KB reads").c_str(),
              block_read);
  std::printf("%-56s %7.3f\n", "players.dat written, flushed and renamed over the former",
              block_save);
  const double floor_sum = wc + touch_import + block_save;
  std::printf("%-56s %7.3f %5.2fx wc -l\n", "  the import's floor: wc -l + first touch + that save",
              floor_sum, floor_sum / wc);

  if (!keep && dir.empty()) fs::remove_all(work);
  return 0;
}
