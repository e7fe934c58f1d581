#!/usr/bin/env bash
# Exports every golden circuit in the ngspice dialect (veldrix NAME LETTERS 3) and runs
# it, with every ngspice deck of the demo, through ngspice as written: `ngspice -b -r`
# must print no line with "error" and none with "warning", and the raw file must hold a
# plot for every analysis the deck asks for, at every temperature of its control block
# (listed by name). Nothing is left out of a deck.
# The fixtures without an operating point (ngspice_unsolvable.txt, and those marked
# "parsed" in ngspice_dialect_rejected.txt) must parse only; the other circuits there
# have a construct no simulator can run and must fail with the message given there.
# Usage: ngspice_dialect_decks.sh BIN WORKDIR GOLDEN_DIR DECK_FOLDER
# Exit 0 when every deck passes, 1 otherwise, 77 when ngspice is not installed.
set -uo pipefail
if [ -z "${HOME:-}" ]; then HOME=$(mktemp -d); export HOME; fi
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)
mkdir -p "$2"; work=$(cd "$2" && pwd)
golden=$3
folder=$4
command -v ngspice >/dev/null 2>&1 || { echo "ngspice is not installed"; exit 77; }
export SPICE_ASCIIRAWFILE=1
rm -rf "$work"
mkdir -p "$work/decks"
install="$bin/../examples/install"

# The golden circuits in the ngspice dialect; a case whose run writes no deck (the
# I/O error fixtures) has nothing to simulate.
for case_dir in "$golden"/*/; do
  [ -f "$case_dir/args" ] || continue
  name=$(basename "$case_dir")
  read -r circuit letters _ <"$case_dir/args"
  run="$work/run/$name"
  mkdir -p "$run"
  cp -r "$case_dir/install/." "$run/"
  [ -e "$run/QLX.DAT" ] || cp "$install/QLX.DAT" "$run/"
  [ -e "$run/COMPEDIT.QLX" ] || [ -e "$run/COMPEDIT.QLX.txt" ] || cp "$install/COMPEDIT.QLX" "$run/"
  while IFS= read -r text; do
    head -n 1 "$text" | grep -q '^qlxtool ' && "$bin/qlxtool" build "$text" "${text%.txt}" >/dev/null
  done < <(find "$run" -name '*.txt')
  (cd "$run" && "$bin/veldrix" -o "$work/decks/$name.cir" "$circuit" "$letters" 3 >"$work/decks/$name.msg" 2>&1)
done

failed=0
count=0
for deck in "$work"/decks/*.cir "$folder"/*; do
  [ -f "$deck" ] || continue
  count=$((count + 1))
  name=$(basename "$deck"); name=${name%.cir}
  copy="$work/$count.cir"
  tr -d '\r' <"$deck" >"$copy"
  log="$work/$count.log"
  raw="$work/$count.raw"
  timeout 120 ngspice -b -r "$raw" "$copy" >"$log" 2>&1
  problem=""
  rejected=$(awk -F'\t' -v n="$name" '$1 == n { print $2 }' "$here/ngspice_dialect_rejected.txt")
  parse_only=0
  if [ "$rejected" = parsed ] || grep -qx "$name" "$here/ngspice_unsolvable.txt"; then
    parse_only=1
    rejected=""
  fi
  if [ -n "$rejected" ]; then
    grep -qF "$rejected" "$log" || problem="expected ngspice to say '$rejected'"
    note=" (rejected as expected: $rejected)"
  elif [ $parse_only -eq 1 ]; then
    if grep -Eqi 'error on line|circuit not parsed|unknown subckt|unable to find definition|unrecognized|unknown parameter' "$log"; then
      problem="ngspice cannot parse it: $(grep -Ei 'error|warning' "$log" | head -n 3 | tr '\n' ' ')"
    fi
    note=" (parsed only: a fixture circuit without an operating point)"
  elif grep -Eqi 'error|warning' "$log"; then
    problem="ngspice: $(grep -Ei 'error|warning' "$log" | head -n 3 | tr '\n' ' ')"
  else
    note=""
    # Every analysis card gives a plot at every temperature of the control block.
    temperatures=$(awk '/^foreach temperature / { print NF - 2; exit }' "$copy")
    runs=${temperatures:-1}
    plots=""
    [ -s "$raw" ] && plots=$("$bin/rawprobe" "$raw" plots 2>&1)
    for kind in '\.TRAN :Transient Analysis' '\.AC :AC Analysis' '\.DC :DC transfer characteristic' \
                '\.NOISE :Noise Spectral Density Curves' '\.NOISE :Integrated Noise'; do
      card=${kind%%:*}
      plot=${kind#*:}
      want=$(( $(grep -Eic "^$card" "$copy") * runs ))
      have=$(printf '%s\n' "$plots" | grep -c "^$plot")
      [ "$want" = "$have" ] || problem="$problem $plot: $have plots for $want runs;"
      [ "$want" = 0 ] || note="$note $plot x$have,"
    done
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $name: $problem (log $log)"
    failed=1
  else
    echo "ok   $name${note:+ ($note)}"
  fi
done
echo "$count ngspice decks run through ngspice"
[ "$count" -gt 0 ] || failed=1
exit $failed
