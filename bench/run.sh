#!/bin/sh
# Times lombarix, nuvotrex and veldrix on the largest inputs the formats allow, each
# against `cat` of the same input bytes as a floor.
#
#   bench/run.sh            build in Release, generate, time, print the medians
#
# Environment: BUILD_DIR (default build-bench in the source tree), PROGRAMS_DIR (time
# the programs of another build; default BUILD_DIR/bin), RUNS_LOMBARIX,
# RUNS_NUVOTREX, RUNS_VELDRIX (repetitions, defaults 51, 11, 21), NO_HYPERFINE=1 times
# with the loop even when hyperfine is there, KEEP=1 keeps the
# generated inputs (their directory is printed). Uses hyperfine when it is installed
# (and installs the Debian package when it is missing and we are root); otherwise a
# loop timed with `date +%s%N`.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-bench}
RUNS_LOMBARIX=${RUNS_LOMBARIX:-51}
RUNS_NUVOTREX=${RUNS_NUVOTREX:-11}
RUNS_VELDRIX=${RUNS_VELDRIX:-21}

say() { printf '%s\n' "$*"; }

# ---- The machine ---------------------------------------------------------------------
say "== Machine"
say "date:     $(date -u '+%Y-%m-%d %H:%M UTC')"
say "nproc:    $(nproc)"
say "cpu:      $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
say "ram:      $(awk '/^MemTotal:/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)"
say "compiler: $(${CXX:-c++} --version | head -n 1)"
say "kernel:   $(uname -sr)"

# ---- Build in Release ----------------------------------------------------------------
# GCC 12 at -O3 reports a false -Wrestrict inside std::string (libstdc++'s char_traits);
# it stays a warning here so that the Release build goes through.
say "== Building in Release ($BUILD_DIR)"
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQLX_BUILD_BENCH=ON \
  -DQLX_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS=-Wno-error=restrict >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" >/dev/null
BIN=$BUILD_DIR/bin
INSTALL=$BUILD_DIR/examples/install
# PROGRAMS_DIR times the programs of another build (the generator stays this one's).
PROGS=${PROGRAMS_DIR:-$BIN}
for p in "$PROGS/lombarix" "$PROGS/nuvotrex" "$PROGS/veldrix" "$BIN/gen_inputs"; do
  if [ ! -x "$p" ]; then
    say "missing program $p"
    exit 1
  fi
done

# ---- Timer -----------------------------------------------------------------------------
if [ "${NO_HYPERFINE:-0}" != 1 ] && ! command -v hyperfine >/dev/null 2>&1 && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  say "== Installing hyperfine"
  apt-get install -y hyperfine >/dev/null 2>&1 || { apt-get update >/dev/null 2>&1 && apt-get install -y hyperfine >/dev/null 2>&1; } || true
fi
have_hyperfine() { [ "${NO_HYPERFINE:-0}" != 1 ] && command -v hyperfine >/dev/null 2>&1; }
if have_hyperfine; then
  TIMER="hyperfine ($(hyperfine --version))"
else
  TIMER="date +%s%N loop"
fi

# ---- Inputs ----------------------------------------------------------------------------
WORK=$(mktemp -d "${TMPDIR:-/tmp}/qlx-bench.XXXXXX")
if [ "${KEEP:-0}" = 1 ]; then
  say "inputs kept in $WORK"
else
  trap 'rm -rf "$WORK"' EXIT
fi
say "== Generating inputs in $WORK"
"$BIN/gen_inputs" "$INSTALL/COMPEDIT.QLX" "$WORK"
for d in nuvotrex veldrix; do cp "$INSTALL/QLX.DAT" "$INSTALL/COMPEDIT.QLX" "$WORK/$d/"; done
mkdir -p "$WORK/lombarix/OUT"

# ---- Timing ----------------------------------------------------------------------------
# median_ns RUNS COMMAND: the median wall time of COMMAND in the current directory,
# output discarded, in nanoseconds. hyperfine runs it without a shell (-N: the words
# are split as a shell would, quotes included, but nothing is expanded), so a floor
# of a few milliseconds is not lost in the shell start-up correction; the loop runs
# it through sh, whose start-up then lies in both the program's and the floor's time.
median_ns() {
  runs=$1
  shift
  if have_hyperfine; then
    csv=$(mktemp)
    hyperfine -N --style none --warmup 2 --runs "$runs" --export-csv "$csv" "$1" >/dev/null 2>&1
    # command,mean,stddev,median,... in seconds; the command is quoted, so take the
    # fourth field from the end of the line's numbers.
    awk -F, 'NR == 2 { n = NF; printf "%.0f\n", $(n - 4) * 1e9 }' "$csv"
    rm -f "$csv"
  else
    i=0
    while [ "$i" -lt "$runs" ]; do
      t0=$(date +%s%N)
      sh -c "$1" >/dev/null 2>&1
      t1=$(date +%s%N)
      echo $((t1 - t0))
      i=$((i + 1))
    done | sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.0f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
  fi
}

ms() { awk -v ns="$1" 'BEGIN { printf "%.2f", ns / 1e6 }'; }

FAILED=0
RESULTS=""
# bench NAME DIR RUNS PROGRAM-COMMAND CAT-FILES: checks that the program succeeds once,
# then times it and cat of its input files.
bench() {
  name=$1 dir=$2 runs=$3 cmd=$4 files=$5
  cd "$dir"
  files=$(eval "echo $files")
  bytes=$(cat $files | wc -c)
  rc=0
  sh -c "$cmd" >"$WORK/$name.out" 2>"$WORK/$name.err" || rc=$?
  if [ "$rc" != 0 ]; then
    say "$name FAILED on the generated input (exit status $rc):"
    head -n 20 "$WORK/$name.err"
    FAILED=1
    cd "$ROOT"
    return 0
  fi
  if [ -s "$WORK/$name.err" ]; then
    say "$name wrote to standard error:"
    head -n 20 "$WORK/$name.err"
  fi
  prog=$(median_ns "$runs" "$cmd")
  floor=$(median_ns "$runs" "cat $files")
  ratio=$(awk -v a="$prog" -v b="$floor" 'BEGIN { printf "%.1f", a / b }')
  RESULTS="$RESULTS$(printf '%-9s %6s runs %12s bytes %10s ms %10s ms %8sx' "$name" "$runs" "$bytes" "$(ms "$prog")" "$(ms "$floor")" "$ratio")
"
  cd "$ROOT"
}

say "== Timing with $TIMER"
bench lombarix "$WORK/lombarix" "$RUNS_LOMBARIX" \
  "$PROGS/lombarix LIBRARY.BIG OUT" \
  "LIBRARY.BIG"
bench nuvotrex "$WORK/nuvotrex" "$RUNS_NUVOTREX" \
  "$PROGS/nuvotrex 'OLD/*' NEW" \
  "QLX.DAT COMPEDIT.QLX OLD/*.NET OLD/LIBRARY.BIG NEW/BIG.ALS"
bench veldrix "$WORK/veldrix" "$RUNS_VELDRIX" \
  "$PROGS/veldrix BIG TDA 2" \
  "QLX.DAT COMPEDIT.QLX DATA/BIG.CIR DATA/SUB*.CIR DATA/BIG.ALS DATA/BIG.RLC DATA/BIG.OPA DATA/BIG.DIO DATA/BIG.BJT DATA/BIG.MOS DATA/BIG.JFT DATA/BIG.PUL DATA/BIG.SIN DATA/BIG.POL"

say ""
say "== Medians (wall time; floor = cat of the same input bytes)"
printf '%-9s %11s %18s %13s %13s %9s\n' program runs "input" median floor ratio
printf '%s' "$RESULTS"
say ""
say "outputs: lombarix $(ls "$WORK/lombarix/OUT" | wc -l) files," \
  "nuvotrex $(ls "$WORK/nuvotrex/NEW" | grep -c '\.CIR$') circuit files," \
  "veldrix deck $(wc -l <"$WORK/veldrix/DATA/BIG.TDA") lines ($(wc -c <"$WORK/veldrix/DATA/BIG.TDA") bytes)"
exit "$FAILED"
