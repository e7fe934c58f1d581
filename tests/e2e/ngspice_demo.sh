#!/usr/bin/env bash
# Runs the demo's steps (examples/demo_steps.sh) in a fresh work directory: the old
# library and old circuits through lombarix, nuvotrex and veldrix, and every deck
# through ngspice with the physical checks of examples/examples.txt.
# Usage: ngspice_demo.sh TOP BIN WORKDIR
set -euo pipefail
top=$1
bin=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
bash "$top/examples/demo_steps.sh" "$top" "$bin"
