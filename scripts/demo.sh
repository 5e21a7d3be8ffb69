#!/usr/bin/env bash
# The main job on the bundled sample data: installs what is missing, builds,
# imports the sample FIDE rating list into a demo host folder (once), tags
# every sample game's players with the plug-in's batch ("Добавить теги для
# всех игроков") and shows the tags of a few games.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh >/dev/null
home=${PI_DEMO_HOME:-$PWD/build/demo-home}
mkdir -p "$home"
bin=build/bin
if [ ! -f "$home/plugins/players.dat" ]; then
  echo "== Importing examples/players_list_sample.txt into $home/plugins/players.dat"
  "$bin/fidelist" --home "$home" import examples/players_list_sample.txt
  echo
fi
out=$home/games-tagged.pgn
echo "== Tagging every game of examples/games.pgn into $out"
echo "   (ambiguous names take the best candidate: --ambiguous first)"
"$bin/borvin-host" --home "$home" tag-all examples/games.pgn -o "$out" --ambiguous first
echo
echo "== The tags of the first four games"
awk '/^\[/ { print; shown = 1; next } shown && /^$/ { if (++games == 4) exit; print ""; shown = 0 }' \
  "$out"
