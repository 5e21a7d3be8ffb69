#!/usr/bin/env bash
# Rating history benchmark, every ratio measured in one run:
#  - `fidelist history add` of MONTHS generated monthly lists (genlist
#    --monthly: drawn from a pool of RATED rated players) against `wc -l` of
#    the same files,
#    both with the files in the page cache, best of three;
#  - the size of history.dat against the lists' text;
#  - `borvin-host tag-all --at-date` against `tag-all` on the batch
#    benchmark's database (bench/batch: GAMES games, players.dat of a
#    2,000,000-player list), its players drawn from the monthly lists'
#    players, its games dated within the months held and without Elo tags, so
#    every side's Elo comes from the history: median wall time of five runs
#    each (taken in turns), and peak memory.
#   bash bench/history/run.sh [GAMES] [MONTHS] [RATED]
# Defaults: 1,000,000 games, 24 months from 2023-01, a pool of 412,000 rated
# players, of whom each month's list holds about 400,000 (a few join late or
# are away for a while).
# Everything lives in a temporary folder removed afterwards (PI_BENCH_KEEP=1
# keeps it).
set -euo pipefail
cd "$(dirname "$0")/../.."
games=${1:-1000000}
months=${2:-24}
rated=${3:-412000}
players=2000000
source bench/tools.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target borvin-host player_info fidelist genlist genpgn batchpgn >/dev/null
[ -x /usr/bin/time ] || { echo "$0 needs /usr/bin/time: run scripts/setup.sh" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/historybench.XXXXXX")
[ "${PI_BENCH_KEEP:-}" = 1 ] && echo "keeping $work" || trap 'rm -rf "$work"' EXIT
last=$(( (2023 * 12 + months - 1) ))
to=$(printf '%04d-%02d' $((last / 12)) $((last % 12 + 1)))

echo "== generating: $players players, $months monthly lists of $rated rated players, $games games"
"$bin/genlist" --players "$players" --seed 2026 "$work/list.txt" 2>/dev/null
"$bin/fidelist" --home "$work/home" import "$work/list.txt" >/dev/null
mkdir "$work/lists"
"$bin/genlist" --players "$players" --seed 2026 --monthly 2023-01 --months "$months" \
  --rated "$rated" "$work/lists"
"$bench_bin/genpgn" "$work/raw.pgn" --games "$games"
# The games' players are drawn from the first monthly list (its identifier
# and name columns stand where batchpgn reads them), so the history knows
# them; players.dat is the whole list, as in the batch benchmark.
"$bench_bin/batchpgn" "$work/raw.pgn" "$work/lists/standard_jan23frl.txt" "$work/in.pgn" \
  --dates 2023-01 "$to" --no-elo
rm "$work/raw.pgn" "$work/list.txt"
lists=("$work"/lists/*.txt)
text_bytes=$(cat "${lists[@]}" | wc -c)

# seconds COMMAND...: "wall cpu" seconds of one run (cpu: user and system),
# output discarded.
seconds() {
  /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  awk '{ print $1, $2 + $3 }' "$work/time"
}
best() { sort -g | head -1; }

echo "== history add vs wc -l (best of three)"
cat "${lists[@]}" >/dev/null
for i in 1 2 3; do seconds wc -l "${lists[@]}"; done >"$work/wc.runs"
for i in 1 2 3; do
  rm -f "$work/home/plugins/history.dat"
  seconds "$bin/fidelist" --home "$work/home" history add "${lists[@]}"
done >"$work/add.runs"
wc_s=$(cut -d' ' -f1 "$work/wc.runs" | best)
add_s=$(cut -d' ' -f1 "$work/add.runs" | best)
wc_cpu=$(cut -d' ' -f2 "$work/wc.runs" | best)
add_cpu=$(cut -d' ' -f2 "$work/add.runs" | best)
dat_bytes=$(stat -c %s "$work/home/plugins/history.dat")
players_months=$("$bin/fidelist" --home "$work/home" history | awk '{ n += $2 } END { print n }')
awk -v n="$months" -v w="$wc_s" -v a="$add_s" -v wc="$wc_cpu" -v ac="$add_cpu" -v t="$text_bytes" -v d="$dat_bytes" -v pm="$players_months" 'BEGIN {
  printf "lists: %d bytes of text, %d player-months (%.0f players a list)\n", t, pm, pm / n
  printf "wc -l %.2f s, history add %.2f s: %.2f x wc -l\n", w, a, a / w
  printf "processor time (user and system, best of three): wc -l %.2f s, history add %.2f s: %.2f x\n", wc, ac, ac / wc
  printf "history.dat %d bytes: %.4f x the text, %.2f bytes a player-month\n", d, d / t, d / pm }'

echo "== tag-all vs tag-all --at-date (median of five, in turns)"
cat "$work/in.pgn" >/dev/null
run_tag_all() {  # NAME [--at-date]: appends "seconds peak-KB" to $work/NAME.runs
  local name=$1
  shift
  /usr/bin/time -f '%e %M' -o "$work/time" "$bin/borvin-host" --home "$work/home" tag-all \
    "$work/in.pgn" -o "$work/$name.pgn" --ambiguous skip "$@" >"$work/$name.out" 2>"$work/$name.err" \
    </dev/null || { cat "$work/$name.err" >&2; exit 1; }
  cat "$work/time" >>"$work/$name.runs"
}
for i in 1 2 3 4 5; do
  run_tag_all plain
  run_tag_all at-date --at-date
done
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
plain_s=$(cut -d' ' -f1 "$work/plain.runs" | median)
date_s=$(cut -d' ' -f1 "$work/at-date.runs" | median)
plain_kb=$(cut -d' ' -f2 "$work/plain.runs" | median)
date_kb=$(cut -d' ' -f2 "$work/at-date.runs" | median)
awk -v p="$plain_s" -v d="$date_s" -v pk="$plain_kb" -v dk="$date_kb" 'BEGIN {
  printf "tag-all %.2f s, --at-date %.2f s: %.2f x\n", p, d, d / p
  printf "peak memory %.0f MiB, --at-date %.0f MiB: %.2f x\n", pk / 1024, dk / 1024, dk / pk }'
echo
cat "$work/at-date.out"
echo "Elo tags written: $(grep -c '^\[WhiteElo \|^\[BlackElo ' "$work/at-date.pgn" || true) with --at-date, $(grep -c '^\[WhiteElo \|^\[BlackElo ' "$work/plain.pgn" || true) without"
