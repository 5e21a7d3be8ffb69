#!/usr/bin/env bash
# Makes the packages a user installs, in build/packages/:
#   player-info_VERSION_amd64.deb    the Linux programs, the plug-in, man pages
#   player_info-VERSION-win64.zip    player_info.dll, borvin-host.exe and
#   player_info-VERSION-win32.zip    README-windows.txt, for 64- and 32-bit Borvin
# VERSION is the project's (top CMakeLists.txt). It builds what is missing in
# build/ and in the cross builds' build-i686/ and build-x86_64/ (scripts/
# build.sh and scripts/cross.sh; after them nothing is rebuilt) and packs
# each with CPack. tests/package/check.sh tests the packages.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
bash scripts/cross.sh >/dev/null
out=$PWD/build/packages
rm -rf "$out"
mkdir -p "$out"
for dir in build build-x86_64 build-i686; do
  cpack --config "$dir/CPackConfig.cmake" -B "$out" >"$out/cpack-$(basename "$dir").log" ||
    { cat "$out/cpack-$(basename "$dir").log" >&2; exit 1; }
done
rm -rf "$out/_CPack_Packages" "$out"/cpack-*.log
ls -l "$out"
