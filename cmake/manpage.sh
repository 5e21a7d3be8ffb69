#!/usr/bin/env bash
# Writes a program's man page, gzipped, with help2man from the program's own
# --help and --version, and a section COMMANDS that holds every command's
# --help (and its commands' in turn): the page says what the program says, so
# it stays in step with the options. Run by the build (cmake/packaging.cmake).
#   bash cmake/manpage.sh PROGRAM "WHAT IT IS" OUT.1.gz
set -euo pipefail
program=$1
what=$2
out=$3
name=$(basename "$program")
dir=$(cd "$(dirname "$program")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The program called by its name, and with the per-user host folder written
# as a user's (~/.local/share/borvin-host), not the builder's; texts in UTF-8.
run() { env -u XDG_DATA_HOME HOME='~' LC_ALL=C.UTF-8 PATH="$dir:$PATH" "$@"; }

# The commands a help text lists under "Subcommands:".
commands() { awk '/^Subcommands:$/ { on = 1; next } on && /^  [^ ]/ { print $1 } /^$/ { on = 0 }'; }

# One help text as man text: its headings bold, each option or command a
# tagged paragraph (its description wrapped by man), roff's special
# characters escaped.
to_roff() {
  sed -e 's/\\/\\e/g' | awk '
    function dashes(s) { gsub(/-/, "\\-", s); return s }
    function text(s) { if (s ~ /^[.\047]/) s = "\\&" s; print s }
    NR == 1 { print ".PP"; text($0); next }
    /^Usage: / { print ".PP"; print "\\fBUsage:\\fR " dashes(substr($0, 8)); next }
    /^[A-Z][A-Za-z ]*:$/ { print ".PP"; print "\\fB" $0 "\\fR"; next }
    /^  [^ ]/ {
      line = substr($0, 3)
      if (match(line, /  +/)) { term = substr(line, 1, RSTART - 1); rest = substr(line, RSTART + RLENGTH) }
      else { term = line; rest = "" }
      print ".TP"; print "\\fB" dashes(term) "\\fR"
      if (rest != "") text(rest)
      next
    }
    /^ +[^ ]/ { sub(/^ +/, ""); text($0); next }
    /^$/ { next }
    { text($0) }'
}

# section WORDS...: the help of `name WORDS...`, then of its own commands.
section() {
  local text sub
  text=$(run "$name" "$@" --help)
  echo ".SS \"$name $*\""
  printf '%s\n' "$text" | to_roff
  for sub in $(printf '%s\n' "$text" | commands); do section "$@" "$sub"; done
}

{
  echo "[COMMANDS]"
  echo "Each command's own options, as \\fB$name\\fR \\fICOMMAND\\fR \\fB\\-\\-help\\fR prints them."
  for command in $(run "$name" --help | commands); do section "$command"; done
} >"$work/commands.h2m"

run help2man --locale=C.UTF-8 --no-info --section=1 --name="$what" --source=player_info \
  --include="$work/commands.h2m" --output="$work/$name.1" "$name"
mkdir -p "$(dirname "$out")"
gzip -9 -n -c "$work/$name.1" >"$out"
