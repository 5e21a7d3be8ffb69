# Sourced by the benchmark scripts (from the project root): finds
# pgn-extract (Debian installs it in /usr/games) and checks /usr/bin/time.
pgn_extract=$(command -v pgn-extract || true)
[ -n "$pgn_extract" ] || [ ! -x /usr/games/pgn-extract ] || pgn_extract=/usr/games/pgn-extract
if [ -z "$pgn_extract" ] || [ ! -x /usr/bin/time ]; then
  echo "$0 needs pgn-extract and /usr/bin/time: run scripts/setup.sh" >&2
  exit 1
fi
