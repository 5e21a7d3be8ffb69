#!/usr/bin/env bash
# Review and answers benchmark: the processor time (user + system) of
# `borvin-host tag-all` over the batch benchmark's database, median of
# RUNS runs taken in turn, for four ways of answering the search windows:
#   skip           --ambiguous skip
#   skip+review    --ambiguous skip --review FILE
#   first          --ambiguous first
#   answers        --ambiguous skip --answers FILE, where FILE answers every
#                  name the review lists with a window by its second candidate
#                  (its first when it has one only)
# and the ratios skip+review / skip and answers / first.
#   bash bench/batch/answers.sh [GAMES] [NAMES] [PLAYERS] [RUNS]
# Defaults: 1,000,000 games, 150,000 names, 2,000,000 players (as
# bench/batch/run.sh generates them), 5 runs. PI_BENCH_DIR=DIR keeps the
# generated files in DIR and takes them from there when they are present.
set -euo pipefail
cd "$(dirname "$0")/../.."
games=${1:-1000000}
names=${2:-150000}
players=${3:-2000000}
runs=${4:-5}
source bench/tools.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target borvin-host player_info fidelist genlist genpgn batchpgn >/dev/null
[ -x /usr/bin/time ] || { echo "$0 needs /usr/bin/time: run scripts/setup.sh" >&2; exit 1; }

if [ -n "${PI_BENCH_DIR:-}" ]; then
  work=$PI_BENCH_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/answersbench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
in="$work/in.pgn"
if [ ! -s "$in" ] || [ ! -s "$work/home/plugins/players.dat" ]; then
  batch_database "$work" "$players" "$games" "$names"
  rm "$work/raw.pgn" "$work/list.txt"
fi
cat "$in" >/dev/null  # the file in the page cache for every run

# The answers: a review of the skip run, each window's name answered by its
# second candidate.
"$bin/borvin-host" --home "$work/home" tag-all "$in" -o "$work/out.pgn" --ambiguous skip \
  --review "$work/review.tsv" </dev/null >/dev/null 2>&1
awk -F'\t' 'BEGIN { OFS = "\t" }
  NR == 1 { print "name", "answer"; next }
  $3 == "window" && $5 != "" { print $1, ($7 != "" ? $7 : $5) }' \
  "$work/review.tsv" >"$work/answers.tsv"
echo "answers: $(($(wc -l <"$work/answers.tsv") - 1)) names answered by their second candidate"

declare -A args=(
  [skip]="--ambiguous skip"
  [skip+review]="--ambiguous skip --review $work/review-run.tsv"
  [first]="--ambiguous first"
  [answers]="--ambiguous skip --answers $work/answers.tsv"
)
steps=(skip skip+review first answers)
declare -A cpu
for ((run = 1; run <= runs; run++)); do
  for step in "${steps[@]}"; do
    # shellcheck disable=SC2086
    /usr/bin/time -f '%U %S' -o "$work/time" "$bin/borvin-host" --home "$work/home" tag-all \
      "$in" -o "$work/out.pgn" ${args[$step]} </dev/null >"$work/$step.out" 2>"$work/$step.err" ||
      { cat "$work/$step.err" >&2; echo "$step failed" >&2; exit 1; }
    read -r u s <"$work/time"
    cpu[$step]+="$(awk -v u="$u" -v s="$s" 'BEGIN { print u + s }') "
  done
done

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
declare -A med
printf '%-12s %10s   %s\n' step median-s "cpu-s of each run"
for step in "${steps[@]}"; do
  med[$step]=$(echo "${cpu[$step]}" | median)
  printf '%-12s %10.2f   %s\n' "$step" "${med[$step]}" "${cpu[$step]}"
done
awk -v a="${med[skip+review]}" -v b="${med[skip]}" -v c="${med[answers]}" -v d="${med[first]}" \
  'BEGIN { printf "skip+review / skip = %.3f (at most 1.1)\nanswers / first = %.3f (at most 1.2)\n", a / b, c / d }'
# The machine's speed may drift between rounds (a shared host): the ratio of
# the runs of one round, taken one after the other, and their median.
round_ratios() {  # STEP REFERENCE
  paste -d' ' <(echo "${cpu[$1]}" | tr ' ' '\n' | grep .) <(echo "${cpu[$2]}" | tr ' ' '\n' | grep .) |
    awk '{ printf "%.3f ", $1 / $2 }'
}
for pair in "skip+review skip" "answers first"; do
  read -r step reference <<<"$pair"
  ratios=$(round_ratios "$step" "$reference")
  printf '%s / %s by round: %s(median %.3f)\n' "$step" "$reference" "$ratios" "$(echo "$ratios" | median)"
done
grep -E 'windows:|answers:' "$work/answers.out" | sed 's/^ */answers run: /'
