#!/usr/bin/env bash
# Installs what the build needs when it is missing, then builds the suite twice
# (plain and with the address/undefined sanitizers) and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
run_build() {
  local dir=$1; shift
  # A directory configured before keeps its generator.
  local generator=(); [ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
  cmake -S . -B "$dir" "${generator[@]}" "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}
run_build build -DQLX_BUILD_TESTS=ON
run_build build-asan -DQLX_BUILD_TESTS=ON -DQLX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
echo "All tests passed (plain and sanitizer builds)."
