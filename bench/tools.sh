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

# batch_database WORK PLAYERS GAMES NAMES: the batch benchmark's database in
# WORK: home/ (players.dat of a generated PLAYERS-player list, seed 2026) and
# in.pgn (GAMES generated games whose players are about NAMES spellings of
# the list's players). The list (list.txt) and the games before their names
# were given (raw.pgn) stay for the caller, which removes them.
batch_database() {
  local work=$1 players=$2 games=$3 names=$4
  echo "== generating: $players players, $games games, $names names"
  "$bin/genlist" --players "$players" --seed 2026 "$work/list.txt" >/dev/null
  "$bin/fidelist" --home "$work/home" import "$work/list.txt" >/dev/null
  "$bench_bin/genpgn" "$work/raw.pgn" --games "$games"
  "$bench_bin/batchpgn" "$work/raw.pgn" "$work/list.txt" "$work/in.pgn" --names "$names"
}
