#!/usr/bin/env bash
# The main job on the bundled sample data: installs what is missing, builds,
# imports the sample FIDE rating list into a demo host folder, shows the
# player submenu of the first sample game and looks its players up by name.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
home=${PI_DEMO_HOME:-$PWD/build/demo-home}
mkdir -p "$home"
bin=build/bin
echo "== Importing examples/players_list_sample.txt into $home/plugins/players.dat"
"$bin/fidelist" --home "$home" import examples/players_list_sample.txt
"$bin/fidelist" --home "$home" stats | head -n 4
echo
echo "== Player submenu of game 0 of examples/games.pgn"
"$bin/borvin-host" --home "$home" menu examples/games.pgn --game 0
echo
echo "== Candidates for game 0's players in the imported list (exact name search)"
"$bin/fidelist" --home "$home" search "Vikoson, Jari Johan" "Okafor, Daniel" |
  iconv -f cp1251 -t utf-8
