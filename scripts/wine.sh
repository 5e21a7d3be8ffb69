#!/usr/bin/env bash
# Runs the Windows build for real: borvin-host.exe with player_info.dll (the
# x86_64 cross build) under Wine, on a virtual X server (Xvfb). Each scenario
# tests/wine/NAME.script runs in a fresh host folder that holds the player
# database imported from examples/players_list_sample.txt; its output must
# equal tests/wine/NAME.expected (line ends aside: Windows writes CR LF) and
# its script must pass. The scenarios that take no pictures run with the
# Linux stand-in too, against the same expected output. Lines that depend
# on how fast Windows' timers fire ("time: ...", "progress: ..." and the
# progress window's counters of names) are left out of the comparison. Exits non-zero when one fails.
#   scripts/wine.sh              the scenarios
#   scripts/wine.sh --pictures   the scenarios, then the pictures they took
#                                written to docs/ as PNG files
# The i686 build is not run: this machine's kernel runs no 32-bit programs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
pictures=0
[ "${1:-}" = "--pictures" ] && pictures=1

# The whole run on one virtual X server of its own, 24-bit colour.
if [ -z "${PI_WINE_XVFB:-}" ]; then
  exec env PI_WINE_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi

# The Linux fidelist imports the list (players.dat is the same file on both).
if [ ! -x build/bin/fidelist ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" --target fidelist
fi
if [ ! -f build-x86_64/CMakeCache.txt ]; then
  cmake -S . -B build-x86_64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-w64-mingw32.cmake \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build-x86_64 -j"$(nproc)" --target borvin-host >/dev/null

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX=$root/build-x86_64/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$root/build-x86_64/wine
rm -rf "$work"
mkdir -p "$work"
build/bin/fidelist --home "$work/list" import examples/players_list_sample.txt >/dev/null

echo "== Wine: $("$wine" --version), prefix $WINEPREFIX"
start=$(date +%s)
"$wine" wineboot -u >/dev/null 2>&1 || "$wine" wineboot -i >/dev/null 2>&1
echo "wineboot: $(($(date +%s) - start)) s"

failed=()
for script in tests/wine/*.script; do
  name=$(basename "$script" .script)
  dir=$work/$name
  mkdir -p "$dir/plugins"
  cp build-x86_64/bin/borvin-host.exe build-x86_64/bin/player_info.dll "$dir/"
  cp "$work/list/plugins/players.dat" "$dir/plugins/"
  cp tests/wine/*.pgn examples/games.pgn "$script" "$dir/"
  rc=0
  # A Russian locale: Windows' ANSI code page is then Windows-1251, as on the
  # systems the plug-in is made for (names in Cyrillic letters need it).
  (cd "$dir" && LC_ALL=ru_RU.UTF-8 timeout 300 "$wine" borvin-host.exe script "$name.script" \
    >out.txt 2>err.txt) ||
    rc=$?
  if [ "$rc" -eq 0 ] && diff -u "tests/wine/$name.expected" <(tr -d '\r' <"$dir/out.txt" | grep -Ev '^(time|progress): |^  [0-9]+[[:space:]].*имён') \
    >"$dir/diff.txt"; then
    echo "wine: $name passed"
  else
    echo "wine: $name FAILED (exit status $rc)"
    cat "$dir/err.txt" >&2
    [ "$rc" -ne 0 ] || cat "$dir/diff.txt" >&2
    failed+=("$name")
  fi
done

# The scenarios that take no pictures also run with the Linux stand-in and
# must print the same there.
cmake --build build -j"$(nproc)" --target borvin-host player_info >/dev/null
for script in tests/wine/*.script; do
  name=$(basename "$script" .script)
  grep -q '^shot ' "$script" && continue
  dir=$work/linux/$name
  mkdir -p "$dir/home"
  cp -r "$work/list/plugins" "$dir/home/"
  cp tests/wine/*.pgn examples/games.pgn "$script" "$dir/"
  rc=0
  build/bin/borvin-host --home "$dir/home" script "$dir/$name.script" >"$dir/out.txt" \
    2>"$dir/err.txt" || rc=$?
  if [ "$rc" -eq 0 ] && diff -u "tests/wine/$name.expected" \
    <(grep -Ev '^(time|progress): |^  [0-9]+[[:space:]].*имён' "$dir/out.txt") >"$dir/diff.txt"; then
    echo "linux: $name passed, as under Wine"
  else
    echo "linux: $name FAILED (exit status $rc)"
    cat "$dir/err.txt" "$dir/diff.txt" >&2
    failed+=("linux-$name")
  fi
done

# The batch's speed: the names (the progress bar's range) over the time
# between the two lines "time:" that the speed scenario prints around it,
# under Wine and with the Linux stand-in (its timer clock is virtual: ticks
# cost no waiting there), from this same run.
rate() {
  awk -v who="$1" '{sub(/\r$/, "")} /^progress: /{split($2, p, "/"); n = p[2]} /^time: /{t[++k] = $2}
    END{if (n && k >= 2 && t[2] > t[1]) printf "%s: batch of %d names in %.3f s: %.0f names/s\n", who, n, t[2] - t[1], n / (t[2] - t[1])}' "$2"
}
if [ -f "$work/speed/out.txt" ]; then
  rate "wine (borvin-host.exe)" "$work/speed/out.txt"
  rate "linux (stand-in)" "$work/linux/speed/out.txt"
fi

if ((pictures)); then
  for bmp in "$work"/*/*.bmp; do
    [ -e "$bmp" ] || continue
    convert "$bmp" -strip "docs/$(basename "$bmp" .bmp).png"
    echo "picture: docs/$(basename "$bmp" .bmp).png"
  done
fi
wineserver -k 2>/dev/null || /usr/lib/wine/wineserver64 -k 2>/dev/null || true

if ((${#failed[@]})); then
  echo "wine: failed: ${failed[*]}" >&2
  exit 1
fi
echo "wine: all scenarios passed"
