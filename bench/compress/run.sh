#!/usr/bin/env bash
# Compressed-input benchmark: `borvin-host tag-all` over the batch
# benchmark's generated database as a plain file, as .pgn.zst and as
# .pgn.gz, timed in one run against one decompression of the same file
# (`zstd -dc`, `gzip -dc` to /dev/null), with the peak memory of each run.
#   bash bench/compress/run.sh [GAMES] [NAMES] [PLAYERS]
# Defaults as bench/batch/run.sh: 1,000,000 games, 150,000 names, a
# 2,000,000-player list. Runs (ambiguous names skipped):
#   plain     tag-all in.pgn -o out.pgn
#   zst       tag-all in.pgn.zst -o out.pgn.zst   (two decompressions, the output recompressed)
#   gz        tag-all in.pgn.gz -o out.pgn        (two decompressions)
#   gz-gz     tag-all in.pgn.gz -o out.pgn.gz     (two decompressions, the output recompressed)
# Each step runs once a round, PI_BENCH_ROUNDS rounds (3) in turn; the
# figures are medians. Figures: (run - plain) / one decompression, and peak
# memory / plain's.
# Checks: each output, unpacked, equals the plain run's byte for byte.
# Everything lives in a temporary folder removed afterwards (PI_BENCH_KEEP=1
# keeps it). The load average is printed: the machine may be shared.
set -euo pipefail
cd "$(dirname "$0")/../.."
games=${1:-1000000}
names=${2:-150000}
players=${3:-2000000}
rounds=${PI_BENCH_ROUNDS:-3}
source bench/tools.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target borvin-host player_info fidelist genlist genpgn batchpgn >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/compressbench.XXXXXX")
[ "${PI_BENCH_KEEP:-}" = 1 ] && echo "keeping $work" || trap 'rm -rf "$work"' EXIT
in="$work/in.pgn"
batch_database "$work" "$players" "$games" "$names"
rm "$work/raw.pgn" "$work/list.txt"
zstd -q -T0 -c "$in" >"$in.zst"
gzip -c "$in" >"$in.gz"
size=$(stat -c %s "$in")
cat "$in" "$in.zst" "$in.gz" >/dev/null  # the files in the page cache for every step

# measure NAME COMMAND...: one run's wall time (s) and peak memory (KB),
# appended to the step's list.
declare -A secs kb
measure() {
  local name=$1
  shift
  if ! /usr/bin/time -f '%e %M' -o "$work/time" "$@" >"$work/$name.out" 2>"$work/$name.err"; then
    cat "$work/$name.err" >&2
    echo "$name failed: no figures" >&2
    exit 1
  fi
  read -r s m <"$work/time"
  secs[$name]+="$s "
  kb[$name]+="$m "
}
# median LIST: the middle value of a list of numbers.
median() {
  tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
host=("$bin/borvin-host" --home "$work/home" tag-all)

echo "== timing (load average before: $(cut -d' ' -f1-3 /proc/loadavg))"
# Every step once a round, the rounds in turn, so a change of the machine's
# load reaches every step alike; each step's median over the rounds.
for ((round = 1; round <= rounds; round++)); do
  measure zstd-dc sh -c 'zstd -dc "$1" >/dev/null' sh "$in.zst"
  measure gzip-dc sh -c 'gzip -dc "$1" >/dev/null' sh "$in.gz"
  measure plain "${host[@]}" --ambiguous skip "$in" -o "$work/out.pgn"
  measure zst "${host[@]}" --ambiguous skip "$in.zst" -o "$work/out.pgn.zst"
  measure gz "${host[@]}" --ambiguous skip "$in.gz" -o "$work/gz.pgn"
  measure gz-gz "${host[@]}" --ambiguous skip "$in.gz" -o "$work/out.pgn.gz"
done
for step in "${!secs[@]}"; do
  secs[$step]=$(median "${secs[$step]}")
  kb[$step]=$(median "${kb[$step]}")
done
echo "   (load average after: $(cut -d' ' -f1-3 /proc/loadavg))"

zstd -dc "$work/out.pgn.zst" | cmp - "$work/out.pgn"
cmp "$work/gz.pgn" "$work/out.pgn"
gzip -dc "$work/out.pgn.gz" | cmp - "$work/out.pgn"

echo "file: $games games, $size bytes; .zst $(stat -c %s "$in.zst"), .gz $(stat -c %s "$in.gz")"
printf '%-8s %8s %10s %12s %9s %8s\n' run wall-s "- plain" "/ one dec." peak-MiB "/ plain"
row() {  # NAME DECOMPRESSION
  awk -v n="$1" -v s="${secs[$1]}" -v p="${secs[plain]}" -v d="${2:+${secs[$2]}}" \
      -v k="${kb[$1]}" -v kp="${kb[plain]}" \
      'BEGIN { extra = s - p; ratio = "-"
               if (d > 0) ratio = sprintf("%.2f", extra / d)
               printf "%-8s %8.2f %10.2f %12s %9.1f %8.3f\n", n, s, extra, ratio, k / 1024, k / kp }'
}
row zstd-dc
row gzip-dc
row plain
row zst zstd-dc
row gz gzip-dc
row gz-gz gzip-dc
