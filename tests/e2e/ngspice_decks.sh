#!/usr/bin/env bash
# Runs SPICE decks through ngspice (-b -r, so every analysis runs) and checks that
# ngspice reports no error and that every analysis card of the deck produced its plot.
# The ngspice dialect's golden cases (names holding "_ngspice") are run by ngspice_dialect_decks.sh,
# as written. A deck line listed in ngspice_rejected.txt is left out of a copy of the deck when
# ngspice rejects it with the listed message; the rest of the deck must then run.
# Usage: ngspice_decks.sh RAWPROBE WORKDIR DECK_OR_FOLDER...
# Exit 0 when every deck passes, 1 otherwise, 77 when ngspice is not installed.
set -uo pipefail
# ngspice looks for its start-up file in the home directory and crashes when HOME is
# not set (as under a bare `env -i`); give it an empty one then.
if [ -z "${HOME:-}" ]; then HOME=$(mktemp -d); export HOME; fi
here=$(cd "$(dirname "$0")" && pwd)
rawprobe=$1
work=$2
shift 2
command -v ngspice >/dev/null 2>&1 || { echo "ngspice is not installed"; exit 77; }
export SPICE_ASCIIRAWFILE=1
rm -rf "$work"
mkdir -p "$work"

decks=()
for arg in "$@"; do
  if [ -d "$arg" ]; then
    while IFS= read -r f; do decks+=("$f"); done < <(find "$arg" -type f \( -name 'expected.*' -o -name '*.T*' -o -name '*.A*' -o -name '*.D*' \) \
      ! -name '*.messages' ! -name '*.txt' ! -name '*.CIR' ! -name '*.NET' ! -path '*/install/*' ! -path '*/nuvotrex/*' ! -path '*/lombarix/*' ! -path '*_ngspice*' | sort)
  else
    decks+=("$arg")
  fi
done
[ ${#decks[@]} -gt 0 ] || { echo "no decks found in $*"; exit 1; }

run() {  # deck raw log
  timeout 120 ngspice -b -r "$2" "$1" >"$3" 2>&1
}
errors() { grep -i 'error' "$1"; }
# A rejected line shows as an error, or (for an analysis ngspice takes but cannot run,
# such as an .AC card with a negative point count) as an analysis without data rows.
trouble() { errors "$1" || grep -q 'No. of Data Rows : 0' "$1"; }

failed=0
count=0
for deck in "${decks[@]}"; do
  count=$((count + 1))
  id=$(printf '%03d' $count)
  copy="$work/$id.cir"
  tr -d '\r' <"$deck" >"$copy"
  log="$work/$id.log"
  raw="$work/$id.raw"
  run "$copy" "$raw" "$log"
  left_out=""
  # Leave out rejected lines pass by pass: ngspice often reports one problem at a time.
  for pass in 1 2 3 4 5; do
    trouble "$log" >/dev/null || break
    changed=0
    while IFS=$'\t' read -r pattern message what; do
      case "$pattern" in ''|'#'*) continue ;; esac
      if grep -Eq "$pattern" "$copy" && grep -qF "$message" "$log"; then
        grep -Ev "$pattern" "$copy" >"$copy.rest"
        mv "$copy.rest" "$copy"
        left_out="$left_out [$what]"
        changed=1
      fi
    done <"$here/ngspice_rejected.txt"
    [ $changed -eq 1 ] || break
    rm -f "$raw"
    run "$copy" "$raw" "$log"
  done
  problem=""
  case_name=$(basename "$(dirname "$deck")")
  if grep -qx "$case_name" "$here/ngspice_unsolvable.txt"; then
    # Parsed is enough: only a parse error fails such a deck.
    if grep -Eqi 'error on line|circuit not parsed|unknown subckt|unable to find definition' "$log"; then
      problem="ngspice cannot parse it: $(errors "$log" | head -n 3 | tr '\n' ' ')"
    fi
    left_out="$left_out [parsed only: a fixture circuit without an operating point]"
  elif errors "$log" >/dev/null; then
    problem="ngspice: $(errors "$log" | head -n 3 | tr '\n' ' ')"
  else
    # Every analysis card must have produced its plot.
    want_tran=$(grep -Eic '^\.TRAN ' "$copy")
    want_ac=$(grep -Eic '^\.AC ' "$copy")
    want_dc=$(grep -Eic '^\.DC ' "$copy")
    plots=""
    [ -s "$raw" ] && plots=$("$rawprobe" "$raw" plots 2>&1)
    have_tran=$(printf '%s\n' "$plots" | grep -c '^Transient Analysis')
    have_ac=$(printf '%s\n' "$plots" | grep -c '^AC Analysis')
    have_dc=$(printf '%s\n' "$plots" | grep -c '^DC transfer characteristic')
    if [ "$want_tran" != "$have_tran" ] || [ "$want_ac" != "$have_ac" ] || [ "$want_dc" != "$have_dc" ]; then
      problem="plots: .TRAN $want_tran/$have_tran, .AC $want_ac/$have_ac, .DC $want_dc/$have_dc (cards/plots)"
    fi
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $deck: $problem (log $log)"
    failed=1
  else
    echo "ok   $deck${left_out:+ (left out for ngspice:$left_out)}"
  fi
done
echo "$count decks run through ngspice"
exit $failed
