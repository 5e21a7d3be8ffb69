#!/usr/bin/env bash
# Builds and runs the player list benchmark on a generated 2,000,000-player
# rating list (about 330 MB in a temporary folder, removed afterwards).
# Extra arguments go to playerlist_bench, e.g. --players 500000 --repeat 5.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/tools.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target playerlist_bench >/dev/null
"$bench_bin/playerlist_bench" "$@"
