#!/usr/bin/env bash
# veldrix -o - piped into ngspice -b: standard output carries the deck alone, ngspice
# simulates it from its standard input, and the RC low-pass of the demo has its corner
# where the deck written to a file puts it. The run starts outside the installation
# and reaches it with -C. Skipped (77) without ngspice.
# Usage: stdout_deck_ngspice.sh BIN DEMO_WORK
set -uo pipefail
bin=$1 demo=$2
command -v ngspice >/dev/null || { echo "ngspice is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
if [ -z "${HOME:-}" ]; then HOME=$work; export HOME; fi
fail() { echo "FAIL: $*" >&2; exit 1; }

"$bin/veldrix" -C "$demo" -o - RCLOW TA 1 2>veldrix.err |
  SPICE_ASCIIRAWFILE=1 ngspice -b -r "$work/rclow.raw" >ngspice.out 2>&1
status=("${PIPESTATUS[@]}")
[ "${status[0]}" -eq 0 ] || fail "veldrix exit status ${status[0]}: $(cat veldrix.err)"
[ "$(cat veldrix.err)" = "File: - has been created." ] || fail "veldrix messages: $(cat veldrix.err)"
[ "${status[1]}" -eq 0 ] || fail "ngspice exit status ${status[1]}: $(cat ngspice.out)"
[ ! -e "$demo/-" ] || fail "a file named - was written"
corner=$("$bin/rawprobe" rclow.raw ac 'v(2)' corner) || fail "no AC result: $(cat ngspice.out)"
awk -v c="$corner" 'BEGIN { exit !(c > 1551.5 && c < 1631.5) }' || fail "corner $corner Hz, expected 1591.5 +- 40"
echo "veldrix -o - | ngspice -b: corner $corner Hz"
