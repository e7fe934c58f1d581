#!/usr/bin/env bash
# Builds the suite and runs it on the bundled example installation in a fresh work
# directory.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
cmake -S . -B build -DQLX_BUILD_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
work="$top/demo-work"
rm -rf "$work"
mkdir -p "$work"
echo "Work directory: $work"
if [ -x "$top/examples/demo_steps.sh" ]; then
  (cd "$work" && bash "$top/examples/demo_steps.sh" "$top" "$top/build/bin")
else
  echo "Built: $(ls build/bin | tr '\n' ' ')"
fi
