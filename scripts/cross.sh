#!/usr/bin/env bash
# Cross-builds player_info.dll and borvin-host.exe for 32- and 64-bit Windows
# and checks that each DLL exports exactly StartBorvinProc and StopBorvinProc.
set -euo pipefail
cd "$(dirname "$0")/.."
for arch in i686 x86_64; do
  dir=build-$arch
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-$arch-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Release --no-warn-unused-cli >/dev/null
  cmake --build "$dir" -j"$(nproc)"
  exports=$("$arch-w64-mingw32-objdump" -p "$dir/bin/player_info.dll" |
    awk '/\[Ordinal\/Name Pointer\] Table/{on=1; next} on && /^\t\[/{print $NF} on && /^$/{on=0}')
  if [ "$(echo "$exports" | sort | tr '\n' ' ')" != "StartBorvinProc StopBorvinProc " ]; then
    echo "player_info.dll ($arch) exports: $exports" >&2
    exit 1
  fi
  echo "player_info.dll ($arch): exports StartBorvinProc StopBorvinProc"
done
