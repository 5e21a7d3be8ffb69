// pgn_bench: the host's PGN reading and writing without the plug-in, for
// bench/pgn/run.sh.
//   pgn_bench IN.pgn OUT.pgn [--touch-all]
// Reads IN into a game table as `open` does, with --touch-all sets a tag in
// every game (the worst case for writing: every tag section is rewritten),
// writes the table to OUT as `save` does, and prints the number of games,
// of skipped stretches and the seconds each step took (wall clock; for
// reading also the processor time, user and system).
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "pgn/gamefile.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pgn_bench IN.pgn OUT.pgn [--touch-all]\n");
    return 2;
  }
  bool touch_all = argc > 3 && !std::strcmp(argv[3], "--touch-all");
  using clock = std::chrono::steady_clock;
  auto seconds = [](clock::time_point from) {
    return std::chrono::duration<double>(clock::now() - from).count();
  };
  gametable table;
  gamefile file;
  std::string message;
  auto start = clock::now();
  std::clock_t cpu_start = std::clock();
  if (!read_games_file(argv[1], {}, table, file, message)) {
    std::cerr << "pgn_bench: " << message << '\n';
    return 1;
  }
  double read_time = seconds(start);
  double read_cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  start = clock::now();
  if (touch_all)
    for (int32_t row = 0; row < game_count(table); ++row)
      set_tag(table, row, "WhiteFIDE", std::to_string(4100000 + row).c_str());
  double touch_time = seconds(start);
  start = clock::now();
  if (!write_games_file(table, file, argv[2], message)) {
    std::cerr << "pgn_bench: " << message << '\n';
    return 1;
  }
  double write_time = seconds(start);
  std::printf("games %d skipped %lld read %.3f (cpu %.3f) touch %.3f write %.3f\n",
              game_count(table), static_cast<long long>(file.skipped), read_time, read_cpu,
              touch_time, write_time);
  clear_games(table);
  return 0;
}
