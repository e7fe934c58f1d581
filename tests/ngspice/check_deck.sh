#!/usr/bin/env bash
# Runs one reference deck through ngspice (-b -r, so every analysis runs and every plot
# is kept) and checks it: no line of ngspice's output holds "error" or "warning", and
# every row of checks.txt for the deck holds.
# Usage: check_deck.sh RAWPROBE WORKDIR DECK
# Exit 0 when the deck passes, 1 otherwise, 77 when ngspice is not installed.
set -uo pipefail
# ngspice crashes when HOME is not set (as under a bare `env -i`); give it an empty one.
if [ -z "${HOME:-}" ]; then HOME=$(mktemp -d); export HOME; fi
here=$(cd "$(dirname "$0")" && pwd)
rawprobe=$1
work=$2
deck=$3
command -v ngspice >/dev/null 2>&1 || { echo "ngspice is not installed"; exit 77; }
export SPICE_ASCIIRAWFILE=1
name=$(basename "$deck")
mkdir -p "$work"
raw="$work/$name.raw"
log="$work/$name.log"
rm -f "$raw"
timeout 120 ngspice -b -r "$raw" "$deck" >"$log" 2>&1
failed=0
if grep -Ei 'error|warning' "$log"; then
  echo "FAIL $name: ngspice reports the lines above (log $log)"
  failed=1
fi
[ -s "$raw" ] || { echo "FAIL $name: no raw file"; exit 1; }

# within VALUE EXPECTED TOLERANCE: true when VALUE is a number and EXPECTED within
# TOLERANCE (rawprobe's message for a missing plot or point is no number).
within() {
  awk -v v="$1" -v e="$2" -v t="$3" 'BEGIN {
    if (v !~ /^-?[0-9.]+([eE][-+]?[0-9]+)?$/) exit 1
    if (t ~ /%$/) { t = substr(t, 1, length(t) - 1) / 100 * (e < 0 ? -e : e) }
    d = v - e; if (d < 0) d = -d; exit !(d <= t) }'
}

checks=0
while read -r row_deck plot variable measure x expected tolerance; do
  case "$row_deck" in ''|'#'*) continue ;; esac
  [ "$row_deck" = "$name" ] || continue
  checks=$((checks + 1))
  case "$measure" in
    count)
      got=$("$rawprobe" "$raw" plots | awk -v k="$plot" '{ if (index(tolower($1), k) == 1) n++ } END { print n + 0 }') ;;
    at) got=$("$rawprobe" "$raw" "$plot" "$variable" at "$x" 2>&1) ;;
    *) got=$("$rawprobe" "$raw" "$plot" "$variable" "$measure" 2>&1) ;;
  esac
  if within "$got" "$expected" "$tolerance" 2>/dev/null; then
    echo "ok   $name: $plot $variable $measure $x = $got (expected $expected +- $tolerance)"
  else
    echo "FAIL $name: $plot $variable $measure $x = $got (expected $expected +- $tolerance)"
    failed=1
  fi
done <"$here/checks.txt"
[ $checks -gt 0 ] || { echo "FAIL $name: no checks in checks.txt"; failed=1; }
exit $failed
