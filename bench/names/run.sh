#!/bin/bash
# The name measurement: each set of players.tsv in each file encoding run
# through `tag-all --ambiguous skip --review` against a list holding the
# players under FIDE's spellings; prints the three figures per set.
# bench/names/run.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$here/make_sets.py" "$work" "$here/../../examples/players_list_sample.txt"
"$build/bin/fidelist" --home "$work/home" import "$work/list.txt" >/dev/null
for set in fide native-utf8 native-cp1252 cyrillic-utf8 cyrillic-cp1251; do
  "$build/bin/borvin-host" --home "$work/home" tag-all "$work/$set.pgn" -o "$work/$set.out.pgn" \
    --ambiguous skip --review "$work/$set.review.tsv" >/dev/null 2>&1
  printf '%-16s ' "$set"
  python3 "$here/figures.py" "$work/$set.ids" "$work/$set.out.pgn" "$work/$set.review.tsv"
done
