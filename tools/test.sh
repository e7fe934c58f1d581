#!/usr/bin/env bash
# Installs what the build needs when it is missing, then builds the suite twice
# (plain and with the address/undefined sanitizers) and runs every test in both, and
# builds the Debian package of the plain build and checks what it installs; then
# builds the fuzz targets with clang and runs them all at the same time for
# QLX_FUZZ_SECONDS seconds each (60 unless set), failing on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/deps.sh test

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
bash tools/package_check.sh build
run_build build-asan -DQLX_BUILD_TESTS=ON -DQLX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
echo "All tests passed (plain and sanitizer builds)."

# The fuzz stage. Each target works on a copy of its seeds (tests/fuzz/corpus, the
# generated seeds of the build, the checked-in findings) in build-fuzz/fuzz-run/NAME,
# so the checked-in corpus never grows; what a target finds lands in its findings/.
fuzz_dir=build-fuzz
fuzz_generator=(); [ -f "$fuzz_dir/CMakeCache.txt" ] || fuzz_generator=(-G Ninja)
cmake -S . -B "$fuzz_dir" "${fuzz_generator[@]}" -DCMAKE_CXX_COMPILER=clang++ -DQLX_FUZZ=ON \
  -DQLX_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$fuzz_dir" -j "$jobs"
fuzz_seconds=${QLX_FUZZ_SECONDS:-60}
fuzz_run=$(pwd)/$fuzz_dir/fuzz-run
rm -rf "$fuzz_run"
names=()
pids=()
for source in tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$source" _fuzz.cpp)
  work=$fuzz_run/$name
  mkdir -p "$work/corpus" "$work/findings"
  for seeds in "tests/fuzz/corpus/$name" "$fuzz_dir/tests/fuzz/seeds/$name" "tests/fuzz/regressions/$name"; do
    if [ -d "$seeds" ]; then cp -R "$seeds/." "$work/corpus/"; fi
  done
  "$fuzz_dir/bin/fuzz_$name" -max_total_time="$fuzz_seconds" -timeout=5 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/findings/" "$work/corpus" >"$work/log" 2>&1 &
  names+=("$name")
  pids+=($!)
done
fuzz_failed=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  work=$fuzz_run/$name
  status=0
  wait "${pids[$i]}" || status=$?
  findings=$(find "$work/findings" -type f | sort)
  if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
    fuzz_failed=1
    echo "fuzz_$name FAILED (exit $status); log: $work/log" >&2
    grep -E "^(==[0-9]+==ERROR|SUMMARY)|runtime error|fuzz check failed|Test unit written" "$work/log" >&2 || true
    for f in $findings; do echo "  reproducer: $f" >&2; done
  else
    echo "fuzz_$name: $(grep -E '^stat::number_of_executed_units' "$work/log" | awk '{print $2}') runs, nothing found"
  fi
done
if [ "$fuzz_failed" -ne 0 ]; then
  echo "The fuzz stage found faults; see docs/fuzzing.md for turning a reproducer into a regression." >&2
  exit 1
fi
echo "All tests passed (plain and sanitizer builds) and the fuzz targets found nothing in ${fuzz_seconds} s each."
