#!/usr/bin/env bash
# Installs what the build needs when it is missing, then builds the suite twice
# (plain and with the address/undefined sanitizers) and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
for pkg in g++ cmake ninja-build libgtest-dev libfmt-dev libncurses-dev ngspice tmux; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
  else
    echo "Missing packages: ${need[*]} (run as root or install them first)" >&2
    exit 1
  fi
fi

jobs=$(nproc 2>/dev/null || echo 2)
run_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}
run_build build -DQLX_BUILD_TESTS=ON
run_build build-asan -DQLX_BUILD_TESTS=ON -DQLX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
echo "All tests passed (plain and sanitizer builds)."
