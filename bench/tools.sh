# Sourced by the benchmark scripts (from the project root). Where the build's
# programs are:
#   $build      the build folder: $PI_BENCH_BUILD, else build
#   $bin        the programs a user runs (borvin-host, fidelist, genlist,
#               player_info.so): $build/bin
#   $bench_bin  the benchmarks' own programs (genpgn, batchpgn, pgn_bench,
#               playerlist_bench, search_bench): $build/bench/bin
# (The test executables are in $build/tests/bin.)
build=${PI_BENCH_BUILD:-build}
bin=$(realpath -m "$build/bin")
bench_bin=$(realpath -m "$build/bench/bin")

# need_pgn_extract: sets $pgn_extract (Debian installs pgn-extract in
# /usr/games) and checks /usr/bin/time; ends the script when one is missing.
need_pgn_extract() {
  pgn_extract=$(command -v pgn-extract || true)
  [ -n "$pgn_extract" ] || [ ! -x /usr/games/pgn-extract ] || pgn_extract=/usr/games/pgn-extract
  if [ -z "$pgn_extract" ] || [ ! -x /usr/bin/time ]; then
    echo "$0 needs pgn-extract and /usr/bin/time: run scripts/setup.sh" >&2
    exit 1
  fi
}
