#!/usr/bin/env bash
# Builds the suite and runs it on the bundled example installation in a fresh work
# directory.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
bash tools/deps.sh demo
# The same build directory and generator as the test command; only the programs and
# the example installation are built. A build directory made here leaves the tests out
# (GoogleTest is not among the demo's packages); one configured before keeps its setting.
configure=(); [ -f build/CMakeCache.txt ] || configure=(-G Ninja -DQLX_BUILD_TESTS=OFF)
cmake -S . -B build "${configure[@]}" >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" \
  --target veldrix nuvotrex lombarix qlxtool rawprobe example_install example_old_library >/dev/null
work="$top/demo-work"
rm -rf "$work"
mkdir -p "$work"
echo "Work directory: $work"
if [ -x "$top/examples/demo_steps.sh" ]; then
  (cd "$work" && bash "$top/examples/demo_steps.sh" "$top" "$top/build/bin")
else
  echo "Built: $(ls build/bin | tr '\n' ' ')"
fi
