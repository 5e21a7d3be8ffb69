#!/usr/bin/env bash
# PGN benchmark: the host's open + save of a generated PGN file, timed in one
# run against `cat IN > OUT` and `pgn-extract -s -o OUT IN`, with the peak
# memory of each as a ratio to the file's size.
#   bash bench/pgn/run.sh [GAMES] [genpgn options]
# GAMES defaults to 1,000,000 (a file of about 540 MB in a temporary folder,
# removed afterwards). Steps timed (wall clock and processor time, user +
# system; best of 3 by wall clock for cat and the host, pgn-extract once):
#   cat        cat IN > OUT
#   host       borvin-host script: "open IN", "save OUT", with the plug-in loaded
#   host-all   pgn_bench IN OUT --touch-all: open, a tag set in every game, save
#              (every tag section rewritten; without the plug-in)
#   pgn-extract  pgn-extract -s -o OUT IN
# Checks: the host's output equals IN byte for byte, and pgn-extract reads
# back host-all's output with as many games as IN has.
set -euo pipefail
cd "$(dirname "$0")/../.."
games=${1:-1000000}
shift || true
source bench/tools.sh
need_pgn_extract
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target borvin-host player_info genpgn pgn_bench >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/pgnbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
in="$work/in.pgn"
"$bench_bin/genpgn" "$in" --games "$games" "$@"
size=$(stat -c %s "$in")
printf 'open %s\nsave %s\n' "$in" "$work/host.pgn" >"$work/copy.script"
cat "$in" >/dev/null  # the file in the page cache for every step

# measure NAME RUNS COMMAND...: best wall time (s), the processor time (s)
# and the peak memory (KB) of that run.
declare -A secs cpu kb
measure() {
  local name=$1 runs=$2
  shift 2
  local best="" best_cpu="" best_kb=""
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >"$work/out" 2>"$work/err" ||
      { cat "$work/err" >&2; exit 1; }
    read -r s u k m <"$work/time"
    if [ -z "$best" ] || awk -v a="$s" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$s
      best_cpu=$(awk -v u="$u" -v k="$k" 'BEGIN { print u + k }')
      best_kb=$m
    fi
  done
  secs[$name]=$best
  cpu[$name]=$best_cpu
  kb[$name]=$best_kb
}

measure cat 3 sh -c 'cat "$1" >"$2"' sh "$in" "$work/cat.pgn"
measure host 3 "$bin/borvin-host" --home "$work/home" script "$work/copy.script"
measure host-all 3 "$bench_bin/pgn_bench" "$in" "$work/all.pgn" --touch-all
measure pgn-extract 1 "$pgn_extract" -s -o "$work/extract.pgn" "$in"

cmp -s "$in" "$work/host.pgn" && same="yes" || same="NO"
games_in=$(grep -c '^\[Event ' "$in")
"$pgn_extract" -s -o "$work/back.pgn" "$work/all.pgn" 2>/dev/null
games_back=$(grep -c '^\[Event ' "$work/back.pgn")
rm -f "$work/back.pgn" "$work/extract.pgn" "$work/all.pgn" "$work/cat.pgn"

echo "file: $games games, $size bytes ($(awk -v s="$size" 'BEGIN { printf "%.0f", s / 1048576 }') MiB)"
printf '%-12s %8s %7s %9s %8s %7s %9s %9s %7s\n' step wall-s "/ cat" "/ pgn-ex" cpu-s "/ cat" \
  "/ pgn-ex" "peak-MiB" "/ file"
for step in cat host host-all pgn-extract; do
  awk -v n="$step" -v s="${secs[$step]}" -v c="${secs[cat]}" -v x="${secs[pgn-extract]}" \
      -v p="${cpu[$step]}" -v pc="${cpu[cat]}" -v px="${cpu[pgn-extract]}" \
      -v k="${kb[$step]}" -v f="$size" \
      'function r(a, b) { return b > 0 ? a / b : 0 }
       BEGIN { printf "%-12s %8.2f %7.2f %9.3f %8.2f %7.2f %9.3f %9.1f %7.3f\n", n, s, r(s, c), r(s, x),
                      p, r(p, pc), r(p, px), k / 1024, k * 1024 / f }'
done
echo "host output equals the input byte for byte: $same"
echo "games in the input: $games_in; read back by pgn-extract from host-all's output: $games_back"
