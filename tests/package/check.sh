#!/usr/bin/env bash
# Tests the packages that scripts/package.sh wrote to build/packages/, as a
# user gets them:
#  - the .deb: its control fields; unpacked into a scratch root (dpkg -x),
#    its borvin-host and fidelist print the version of CMakeLists.txt,
#    fidelist imports the installed sample list, borvin-host without
#    --plugin tags every installed sample game with the installed plug-in
#    (and names the plug-in's installed place when it is gone), and man -l
#    reads both man pages;
#  - each zip: exactly player_info.dll, borvin-host.exe and
#    README-windows.txt; the DLL exports exactly StartBorvinProc and
#    StopBorvinProc; both files carry a version resource of that version.
# Ends with "N passed, N failed"; exits non-zero when a check fails.
set -euo pipefail
cd "$(dirname "$0")/../.."
version=$(sed -n 's/^project(player_info VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
packages=build/packages
work=$(mktemp -d "${TMPDIR:-/tmp}/packagetest.XXXXXX")
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# check WHAT COMMAND...: one check, passed when COMMAND succeeds.
check() {
  local what=$1
  shift
  if "$@" >"$work/out" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "package test FAILED: $what" >&2
    sed 's/^/  /' "$work/out" >&2
  fi
}
# same EXPECTED COMMAND...: COMMAND prints EXPECTED (and succeeds).
same() {
  local expected=$1 got
  shift
  got=$("$@") || return 1
  [ "$got" = "$expected" ] || { echo "expected: $expected"; echo "got:      $got"; return 1; }
}

echo "== The Debian package"
deb=$packages/player-info_${version}_amd64.deb
fields() { dpkg-deb -f "$deb" Package Version | tr '\n' ' '; }
check "control: name and version" same "Package: player-info Version: $version " fields
check "control: the libraries' packages" \
  sh -c "dpkg-deb -f '$deb' Depends | grep -E 'libcurl4.*libzip4|libzip4.*libcurl4'"
check "control: a description" sh -c "dpkg-deb -f '$deb' Description | grep -q 'borvin-host'"

root=$work/root
dpkg -x "$deb" "$root"
usr=$root/usr
check "borvin-host --version" same "borvin-host $version" "$usr/bin/borvin-host" --version
check "fidelist --version" same "fidelist $version" "$usr/bin/fidelist" --version
check "fidelist imports the sample list" "$usr/bin/fidelist" --home "$work/home" import \
  "$usr/share/player-info/examples/players_list_sample.txt"
tag_all() {
  "$usr/bin/borvin-host" --home "$work/home" tag-all "$usr/share/player-info/examples/games.pgn" \
    -o "$work/tagged.pgn" --ambiguous first </dev/null
}
check "tag-all with the installed plug-in" tag_all
check "tag-all wrote FIDE tags" grep -q '^\[WhiteFIDE "[1-9]' "$work/tagged.pgn"
mv "$usr/lib/player_info/player_info.so" "$work/"
missing() {
  local said
  said=$(tag_all 2>&1) && return 1
  grep -F "$usr/lib/player_info/player_info.so: no such plug-in file" <<<"$said"
}
check "without the plug-in, its installed place is named" missing
man_page() {  # PAGE WORDS: man -l renders the page, which holds WORDS
  LC_ALL=C.UTF-8 MANWIDTH=100 man -l "$usr/share/man/man1/$1.1.gz" 2>/dev/null >"$work/page.txt"
  grep -q -- "--version" "$work/page.txt" && grep -q -- "$2" "$work/page.txt"
}
check "man borvin-host" man_page borvin-host "borvin-host tag-all"
check "man fidelist" man_page fidelist "fidelist history add"

echo "== The Windows archives"
for bits in 64 32; do
  arch=x86_64
  [ "$bits" = 64 ] || arch=i686
  zip=$packages/player_info-$version-win$bits.zip
  dir=$work/win$bits
  check "win$bits: the archive's files" same "README-windows.txt borvin-host.exe player_info.dll " \
    sh -c "unzip -Z1 '$zip' | sort | tr '\n' ' '"
  unzip -q "$zip" -d "$dir"
  exports() {
    "$arch-w64-mingw32-objdump" -p "$dir/player_info.dll" |
      awk '/\[Ordinal\/Name Pointer\] Table/{on=1; next} on && /^\t\[/{print $NF} on && /^$/{on=0}' |
      sort | tr '\n' ' '
  }
  check "win$bits: player_info.dll's exports" same "StartBorvinProc StopBorvinProc " exports
  for file in player_info.dll borvin-host.exe; do
    # The resource's strings are UTF-16: each name is followed by its value.
    resource() { strings -el "$dir/$file" | grep -A1 -x -E "$1" | sed -n 2p; }
    check "win$bits: $file's file version" same "$version" resource FileVersion
    check "win$bits: $file's product version" same "$version" resource ProductVersion
    check "win$bits: $file's original name" same "$file" resource OriginalFilename
  done
  check "win$bits: README-windows.txt names this archive's Borvin" \
    grep -q "This is the $bits-bit one" "$dir/README-windows.txt"
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
