#!/usr/bin/env bash
# Batch benchmark: `borvin-host tag-all` over a generated database, timed in
# one run against `cat IN > OUT` and `pgn-extract -s -o OUT IN` on the same
# file, with the peak memory of each as a ratio to the file's size and
# tag-all's own account of where its time went (--timing).
#   bash bench/batch/run.sh [GAMES] [NAMES] [PLAYERS]
# Defaults: 1,000,000 games (genpgn's legal games) whose players are about
# 150,000 distinct spellings (batchpgn: surname and forenames, initials,
# forename first, typos, made-up names, 30% of sides with a FIDE identifier)
# of players of a generated 2,000,000-player rating list (genlist, seed
# 2026), imported into a fresh host folder. Ambiguous names are skipped
# (--ambiguous skip). Everything lives in a temporary folder removed
# afterwards (PI_BENCH_KEEP=1 keeps it). PI_BENCH_CYRILLIC=1 also times
# tag-all over the same games with every name written in Cyrillic letters
# (batchpgn --cyrillic, Windows-1251), against the database in FIDE's spellings.
set -euo pipefail
cd "$(dirname "$0")/../.."
games=${1:-1000000}
names=${2:-150000}
players=${3:-2000000}
source bench/tools.sh
need_pgn_extract
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target borvin-host player_info fidelist genlist genpgn batchpgn >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/batchbench.XXXXXX")
[ "${PI_BENCH_KEEP:-}" = 1 ] && echo "keeping $work" || trap 'rm -rf "$work"' EXIT
in="$work/in.pgn"
batch_database "$work" "$players" "$games" "$names"
steps=(cat pgn-extract tag-all)
if [ "${PI_BENCH_CYRILLIC:-}" = 1 ]; then
  "$bench_bin/batchpgn" "$work/raw.pgn" "$work/list.txt" "$work/cyrillic.pgn" --names "$names" --cyrillic
  steps+=(tag-all-cyr)
fi
rm "$work/raw.pgn" "$work/list.txt"
size=$(stat -c %s "$in")
cat "$in" >/dev/null  # the file in the page cache for every step

# measure NAME COMMAND...: wall time (s), processor time (s) and peak memory (KB).
declare -A secs cpu kb
measure() {
  local name=$1
  shift
  if ! /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >"$work/$name.out" 2>"$work/$name.err"; then
    cat "$work/$name.err" >&2
    echo "$name failed: no figures" >&2
    exit 1
  fi
  read -r s u k m <"$work/time"
  secs[$name]=$s
  cpu[$name]=$(awk -v u="$u" -v k="$k" 'BEGIN { print u + k }')
  kb[$name]=$m
}

echo "== timing"
measure cat sh -c 'cat "$1" >"$2"' sh "$in" "$work/cat.pgn"
measure pgn-extract "$pgn_extract" -s -o "$work/extract.pgn" "$in"
# PI_BENCH_PLUGIN: another plug-in file (e.g. the host tests' stand-in, to try the script).
plugin=()
[ -z "${PI_BENCH_PLUGIN:-}" ] || plugin=(--plugin "$PI_BENCH_PLUGIN")
measure tag-all "$bin/borvin-host" --home "$work/home" "${plugin[@]}" tag-all "$in" \
  -o "$work/tagged.pgn" --ambiguous skip --timing </dev/null
if [ "${PI_BENCH_CYRILLIC:-}" = 1 ]; then
  measure tag-all-cyr "$bin/borvin-host" --home "$work/home" "${plugin[@]}" tag-all \
    "$work/cyrillic.pgn" -o "$work/tagged-cyr.pgn" --ambiguous skip --timing </dev/null
fi

echo "file: $games games, $size bytes ($(awk -v s="$size" 'BEGIN { printf "%.0f", s / 1048576 }') MiB)"
printf '%-12s %8s %8s %9s %8s %9s %7s\n' step wall-s "/ cat" "/ pgn-ex" cpu-s "peak-MiB" "/ file"
for step in "${steps[@]}"; do
  awk -v n="$step" -v s="${secs[$step]}" -v c="${secs[cat]}" -v x="${secs[pgn-extract]}" \
      -v p="${cpu[$step]}" -v k="${kb[$step]}" -v f="$size" \
      'function r(a, b) { return b > 0 ? a / b : 0 }
       BEGIN { printf "%-12s %8.2f %8.1f %9.2f %8.2f %9.1f %7.2f\n", n, s, r(s, c), r(s, x), p,
                      k / 1024, k * 1024 / f }'
done
echo
cat "$work/tag-all.out"
grep '^timing:' "$work/tag-all.err" | sed 's/; /\n  /g'
echo "tags written: $(grep -c 'FIDE "' "$work/tagged.pgn") FIDE tags in the output, $(grep -c 'FIDE "' "$in") in the input"
if [ "${PI_BENCH_CYRILLIC:-}" = 1 ]; then
  cat "$work/tag-all-cyr.out"
  awk -v a="${secs[tag-all-cyr]}" -v b="${secs[tag-all]}" \
    'BEGIN { printf "tag-all in Cyrillic / in FIDE spellings: %.2f\n", b > 0 ? a / b : 0 }'
  echo "tags written (Cyrillic): $(grep -c 'FIDE "' "$work/tagged-cyr.pgn") FIDE tags"
fi
