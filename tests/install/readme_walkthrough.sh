#!/usr/bin/env bash
# Runs the README's walkthrough ("From an old library and old circuits to a simulated
# deck") as written: its block of commands, taken out of README.md, in a fresh
# directory whose build/ is the suite (the build directory, or the usr/ of an
# extracted package). Every command must succeed, and the last line printed must be
# the value that the last command's comment shows.
# Usage: readme_walkthrough.sh README.md SUITE_PREFIX
set -uo pipefail
readme=$1
prefix=$(cd "$2" && pwd)
heading="## From an old library and old circuits to a simulated deck"
block=$(awk -v heading="$heading" '
  /^## / { inside = ($0 == heading); next }
  inside && /^    / { print substr($0, 5); seen = 1; next }
  inside && seen && NF { exit }
' "$readme")
if [ -z "$block" ]; then
  echo "FAILED: no block of commands under \"$heading\" in $readme"
  exit 1
fi
expected=$(printf '%s\n' "$block" | tail -n 1 | sed -n 's/.*# *//p')

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$prefix" "$work/build"
# ngspice crashes without a home directory; give it an empty one when there is none.
if [ -z "${HOME:-}" ]; then HOME=$work/home; mkdir "$HOME"; export HOME; fi
printf '%s\n' "$block" >"$work/walkthrough.sh"
(cd "$work" && bash -eo pipefail walkthrough.sh) >"$work/output" 2>&1
status=$?
cat "$work/output"
if [ $status -ne 0 ]; then
  echo "FAILED: the walkthrough ended with exit status $status"
  exit 1
fi
last=$(tail -n 1 "$work/output")
if [ "$last" != "$expected" ]; then
  echo "FAILED: the walkthrough printed '$last' last, the README shows '$expected'"
  exit 1
fi
echo "The README's walkthrough ran as written and printed $expected."
