#!/usr/bin/env bash
# The demo's steps, run in a fresh work directory (the current directory):
#   1. the example installation: QLX.DAT, COMPEDIT.QLX, the old library and old circuits
#   2. lombarix: the old library LIBRARY.STD into the STD library files in DATA
#   3. nuvotrex: every old circuit OLD/*.NET into DATA/*.CIR
#   4. veldrix in batch mode: every circuit, Berkeley SPICE, PSpice and ngspice decks
#   5. ngspice (when installed): every deck simulated, one line per check
#   6. the page: drawings, plots and decks/index.html (examples/demo_page.sh)
# Usage: demo_steps.sh TOP BIN   (TOP the source tree, BIN the folder of the programs)
# Exit status 1 when a program fails, ngspice reports an error or a result is off.
set -uo pipefail
# ngspice looks for its start-up file in the home directory and crashes when HOME is
# not set (as under a bare `env -i`); give it an empty one then.
if [ -z "${HOME:-}" ]; then HOME=$(mktemp -d); export HOME; fi
top=$1
bin=$2
examples="$top/examples"
install="$bin/../examples/install"
table="$examples/examples.txt"
failed=0

step() { printf '\n== %s\n' "$*"; }
fail() { echo "FAILED: $*"; failed=1; }

# 1. The installation: settings and definitions beside the old library and circuits.
step "Example installation"
mkdir -p OLD DATA decks/spice decks/pspice decks/ngspice sim
: >decks/index.txt
cp "$install/QLX.DAT" "$install/COMPEDIT.QLX" .
cp "$install/LIBRARY.STD" OLD/
cp "$examples"/old/*.NET OLD/
cp "$examples"/circuits/*.CIR DATA/
# The NGX library (examples/ngx, text forms) holds a diode record that gives no values
# but IS, as a library holds 0 for what it does not give; DIODEBV uses it.
cp "$examples"/ngx/*.CIR DATA/
for text in "$examples"/ngx/*.txt; do
  "$bin/qlxtool" build "$text" "DATA/$(basename "$text" .txt)" || fail "qlxtool build $text"
done
echo "QLX.DAT, COMPEDIT.QLX; OLD: $(cd OLD && ls | tr '\n' ' ')"
echo "DATA (drawn directly): $(cd DATA && ls | tr '\n' ' ')"

# 2. The old library into the new library files.
step "lombarix OLD/LIBRARY.STD DATA"
"$bin/lombarix" OLD/LIBRARY.STD DATA | tr '\n' ' '
echo
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lombarix"

# 3. The old circuits into circuit files.
step "nuvotrex 'OLD/*' DATA"
"$bin/nuvotrex" 'OLD/*' DATA || fail "nuvotrex"

# 4. Every circuit of the table, in the three dialects.
step "veldrix NAME LETTERS 1|2|3 (batch mode)"
# A circuit whose checks only the ngspice dialect runs (from "ngs") is exported for it alone.
circuits=$(awk '!/^#/ && NF { if (!seen[$1]++) print $1 ":" $3 ":" $2 }' "$table")
for entry in $circuits; do
  name=${entry%%:*}
  from=${entry##*:}
  letters=${entry#*:}
  letters=${letters%%:*}
  dialects="1 2 3"
  [ "$from" = ngs ] && dialects=3
  for dialect in $dialects; do
    out=$("$bin/veldrix" "$name" "$letters" "$dialect" 2>&1) || fail "veldrix $name $letters $dialect: $out"
    deck=$(printf '%s\n' "$out" | sed -n 's/^File: \(.*\) has been created\.$/\1/p')
    if [ -z "$deck" ] || [ ! -f "DATA/$deck" ]; then
      fail "veldrix $name $letters $dialect wrote no deck ($out)"
      continue
    fi
    folder=$(case $dialect in 1) echo spice ;; 2) echo pspice ;; *) echo ngspice ;; esac)
    mv "DATA/$deck" "decks/$folder/$deck"
    echo "$name $deck" >>decks/index.txt
    printf '%-8s %-3s %-6s -> decks/%s/%s\n' "$name" "$letters" "$folder" "$folder" "$deck"
  done
done

# 5. The simulator.
if ! command -v ngspice >/dev/null 2>&1; then
  step "ngspice is not installed: the decks are in decks/spice, decks/pspice and decks/ngspice"
  step "The page: drawings and decks"
  bash "$examples/demo_page.sh" "$top" "$bin" || fail "the demo page"
  exit $failed
fi
step "ngspice -b -r (one line per check)"
export SPICE_ASCIIRAWFILE=1
probe() { "$bin/rawprobe" "$@" 2>&1; }
while read -r name from letters plot variable measure at expect within what; do
  case "$name" in ''|'#'*) continue ;; esac
  file=$(awk -v n="$name" '$1 == n { print $2; exit }' decks/index.txt)
  [ -n "$file" ] || continue
  folders="spice pspice ngspice"
  [ "$from" = ngs ] && folders=ngspice
  for folder in $folders; do
    deck="decks/$folder/$file"
    raw="sim/$folder-$name.raw"
    log="sim/$folder-$name.log"
    if [ "$plot" = "-" ]; then
      printf '%-14s %-6s %s\n' "$file" "$folder" "$what"
      continue
    fi
    if [ ! -s "$raw" ]; then
      timeout 120 ngspice -b -r "$raw" "$deck" >"$log" 2>&1 || fail "ngspice $deck (see $log)"
      if grep -qi 'error' "$log"; then
        fail "ngspice reports an error for $deck: $(grep -i -m 1 'error' "$log")"
      fi
    fi
    if [ "$measure" = "at" ] || [ "$measure" = "real" ]; then
      value=$(probe "$raw" "$plot" "$variable" "$measure" "$at")
    else
      value=$(probe "$raw" "$plot" "$variable" "$measure")
    fi
    verdict=$(awk -v v="$value" -v e="$expect" -v w="$within" 'BEGIN {
      if (v !~ /^[-+0-9.eE]+$/) { print "no value"; exit }
      d = v - e; if (d < 0) d = -d; print (d <= w) ? "ok" : "off" }')
    printf '%-14s %-6s %-10s %s = %s (expected %s +- %s): %s\n' \
      "$file" "$folder" "$plot" "$what" "$value" "$expect" "$within" "$verdict"
    [ "$verdict" = "ok" ] || fail "$file ($folder): $what = $value"
  done
done <"$table"

# 6. The page.
step "The page: drawings, plots and decks"
bash "$examples/demo_page.sh" "$top" "$bin" || fail "the demo page"

if [ $failed -ne 0 ]; then
  step "Some steps failed (see above)"
else
  step "Every deck simulated; every result as expected"
fi
exit $failed
