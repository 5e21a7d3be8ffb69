#!/usr/bin/env bash
# The batch on Windows against the Linux stand-in, measured in one run: the
# Windows build (borvin-host.exe with player_info.dll, x86_64) under Wine on
# a virtual X server, and the Linux build, run the same UI script over the
# same games and the same player database. For each it prints the time
# before the batch's first tick (from choosing "Добавить теги для всех
# игроков" to the progress window's first idle moment: players.dat loaded,
# the name index built, the names collected) and the batch's names per
# second (the names over the time from that moment to the window's end);
# then Wine ÷ stand-in for both.
#   bash bench/wine/run.sh [PLAYERS] [NAMES]
# Defaults: a generated 2,000,000-player list (genlist, seed 2026) and 4,000
# clear-cut real-looking names: the list's own spellings of players whose
# name no other player has (ASCII only), kept when the stand-in's tag-all
# settles both names of their game without asking. Everything lives in a
# temporary folder removed afterwards (PI_BENCH_KEEP=1 keeps it).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
players=${1:-2000000}
names=${2:-4000}
games=$((names / 2))

if [ -z "${PI_WINE_XVFB:-}" ]; then
  exec env PI_WINE_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi

source bench/tools.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target borvin-host player_info fidelist genlist >/dev/null
if [ ! -f build-x86_64/CMakeCache.txt ]; then
  cmake -S . -B build-x86_64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-w64-mingw32.cmake \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build-x86_64 -j2 --target borvin-host player_info >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/winebench.XXXXXX")
[ "${PI_BENCH_KEEP:-}" = 1 ] && echo "keeping $work" || trap 'rm -rf "$work"' EXIT

echo "== generating: $players players, $names names"
"$bin/genlist" --players "$players" --seed 2026 "$work/list.txt" >/dev/null
"$bin/fidelist" --home "$work/home" import "$work/list.txt" >/dev/null
# Candidates: names only one player has, in a fixed shuffled order, two to a game.
tail -n +2 "$work/list.txt" | cut -c16-76 | sed 's/ *$//' | LC_ALL=C sort | LC_ALL=C uniq -u |
  LC_ALL=C grep '^[A-Za-z][ -~]*, [A-Za-z]' |
  awk 'BEGIN { srand(2026) } { print rand() "\t" $0 }' | LC_ALL=C sort -n | cut -f2 |
  awk -v n=$((names * 10)) 'NR <= n' >"$work/candidates.txt"
rm "$work/list.txt"
pgn() {  # names, two to a game, from stdin
  awk '{ n[NR] = $0 } END { for (i = 1; i + 1 <= NR; i += 2)
    printf "[Event \"Bench\"]\n[Site \"Bergen\"]\n[Date \"2024.06.01\"]\n[Round \"%d\"]\n[White \"%s\"]\n[Black \"%s\"]\n[Result \"*\"]\n\n1. e4 *\n\n", (i + 1) / 2, n[i], n[i + 1] }'
}
pgn <"$work/candidates.txt" >"$work/candidates.pgn"
"$bin/borvin-host" --home "$work/home" tag-all "$work/candidates.pgn" --ambiguous skip \
  -o "$work/tagged.pgn" </dev/null >/dev/null
# The games whose two names were both settled without asking.
awk 'BEGIN { RS = "" } /^\[Event/ && /WhiteFIDE/ && /BlackFIDE/ {
    match($0, /\[White "[^"]*"\]/); print substr($0, RSTART + 8, RLENGTH - 10)
    match($0, /\[Black "[^"]*"\]/); print substr($0, RSTART + 8, RLENGTH - 10) }' \
  "$work/tagged.pgn" | awk -v n="$names" 'NR <= n' >"$work/clear.txt"
if [ "$(wc -l <"$work/clear.txt")" -lt "$names" ]; then
  echo "only $(wc -l <"$work/clear.txt") clear-cut names found" >&2
  exit 1
fi
pgn <"$work/clear.txt" >"$work/bench.pgn"
cat >"$work/bench.script" <<'SCRIPT'
open bench.pgn
game 0
rclick
print time
choose Добавить теги для всех игроков
print time
wait no window
print time
expect no message
SCRIPT

echo "== running: $games games, $names names"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX=$root/build-x86_64/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$wine" wineboot -u >/dev/null 2>&1 || "$wine" wineboot -i >/dev/null 2>&1
mkdir -p "$work/wine/plugins"
cp build-x86_64/bin/borvin-host.exe build-x86_64/bin/player_info.dll "$work/bench.pgn" \
  "$work/bench.script" "$work/wine/"
cp "$work/home/plugins/players.dat" "$work/wine/plugins/"
(cd "$work/wine" && timeout 600 "$wine" borvin-host.exe script bench.script >out.txt 2>err.txt) ||
  { cat "$work/wine/err.txt" >&2; exit 1; }
"$bin/borvin-host" --home "$work/home" script "$work/bench.script" >"$work/linux.txt" \
  2>"$work/linux.err" || { cat "$work/linux.err" >&2; exit 1; }
wineserver -k 2>/dev/null || /usr/lib/wine/wineserver64 -k 2>/dev/null || true

# figures FILE: the time before the first tick (s) and the names per second.
figures() {
  awk -v n="$names" '{ sub(/\r$/, "") } /^time: / { t[++k] = $2 }
    END { if (k < 3 || t[3] <= t[2]) exit 1; printf "%.3f %.0f\n", t[2] - t[1], n / (t[3] - t[2]) }' "$1"
}
read -r wine_first wine_rate < <(figures "$work/wine/out.txt")
read -r linux_first linux_rate < <(figures "$work/linux.txt")
printf '%-22s %16s %12s\n' "" "before tick 1 s" "names/s"
printf '%-22s %16s %12s\n' "wine (borvin-host.exe)" "$wine_first" "$wine_rate"
printf '%-22s %16s %12s\n' "linux (stand-in)" "$linux_first" "$linux_rate"
awk -v wf="$wine_first" -v lf="$linux_first" -v wr="$wine_rate" -v lr="$linux_rate" \
  'BEGIN { printf "%-22s %15.2fx %11.2fx\n", "wine / stand-in", wf / lf, wr / lr }'
