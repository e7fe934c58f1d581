#!/usr/bin/env bash
# The demo's page (examples/demo_page.sh) as the demo left it in WORKDIR: every drawing
# renders with rsvg-convert, every image the page shows exists, and every plot of a
# simulated check is a PNG that is not empty.
# Usage: demo_page_check.sh WORKDIR
set -uo pipefail
decks=$1/decks
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }
[ -f "$decks/index.html" ] || { echo "FAILED: no $decks/index.html" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
drawings=0
for svg in "$decks"/drawings/*.svg; do
  rsvg-convert "$svg" -o "$out/$(basename "$svg").png" || fail "rsvg-convert $svg"
  [ -s "$out/$(basename "$svg").png" ] || fail "$svg renders empty"
  drawings=$((drawings + 1))
done
[ "$drawings" -gt 0 ] || fail "no drawings in $decks/drawings"
for src in $(grep -o '<img[^>]* src="[^"]*"' "$decks/index.html" | sed 's/.* src="\([^"]*\)"/\1/'); do
  [ -s "$decks/$src" ] || fail "the page shows $src, which is missing or empty"
  case "$src" in
    *.svg) rsvg-convert "$decks/$src" -o "$out/page.png" || fail "rsvg-convert $src" ;;
    *.png) head -c 8 "$decks/$src" | od -An -tx1 | grep -q '89 50 4e 47' || fail "$src is not a PNG" ;;
  esac
done
plots=0
if command -v ngspice >/dev/null 2>&1; then
  # One plot per simulated check and dialect: three dialects, or the ngspice dialect
  # alone for a circuit only it runs (from "ngs").
  table="$(dirname "$0")/../../examples/examples.txt"
  checks=$(awk '!/^#/ && NF && $4 != "-" && $2 != "ngs"' "$table" | wc -l)
  ngspice_checks=$(awk '!/^#/ && NF && $4 != "-" && $2 == "ngs"' "$table" | wc -l)
  while read -r name folder png what; do
    [ -s "$1/$png" ] || fail "$png is missing or empty"
    plots=$((plots + 1))
  done <"$decks/plots/index.txt"
  [ "$plots" -eq $((checks * 3 + ngspice_checks)) ] ||
    fail "$plots plots for $checks checks in three dialects and $ngspice_checks in the ngspice dialect"
fi
echo "$drawings drawings, $plots plots"
exit $failed
