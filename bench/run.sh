#!/bin/sh
# Times lombarix, nuvotrex and veldrix on the largest inputs the formats allow, each
# against the floor of its run (bench/io_floor: one process that reads every input file
# once and writes every output file once, nothing computed) and against `cat` of the
# same input bytes; prints the peak memory of each, and a scaling table (a quarter, a
# half and the whole of each input that can grow, time per circuit or per component).
#
#   bench/run.sh            build in Release, generate, time, print the medians
#
# Environment: BUILD_DIR (default build-bench in the source tree), PROGRAMS_DIR (time
# the programs of another build; default BUILD_DIR/bin), RUNS_LOMBARIX,
# RUNS_NUVOTREX, RUNS_VELDRIX (repetitions, defaults 51, 11, 21; the scaling table uses
# the same), NO_HYPERFINE=1 times with the loop even when hyperfine is there,
# NO_SCALING=1 leaves out the scaling table, NO_INSTRUCTIONS=1 leaves out the instruction
# counts (valgrind), KEEP=1 keeps the generated inputs (their
# directory is printed). Uses hyperfine when it is installed (and installs the Debian
# package when it is missing and we are root); otherwise a loop timed with
# `date +%s%N`. Peak memory comes from GNU time (`/usr/bin/time -v`, the Debian package
# `time`, installed the same way).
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
for p in "$PROGS/lombarix" "$PROGS/nuvotrex" "$PROGS/veldrix" "$BIN/gen_inputs" "$BIN/io_floor"; do
  if [ ! -x "$p" ]; then
    say "missing program $p"
    exit 1
  fi
done

# ---- Timer and memory -----------------------------------------------------------------
# apt_install PACKAGE: installs a Debian package when we are root and apt-get is there.
apt_install() {
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    say "== Installing $1"
    apt-get install -y "$1" >/dev/null 2>&1 || { apt-get update >/dev/null 2>&1 && apt-get install -y "$1" >/dev/null 2>&1; } || true
  fi
}
if [ "${NO_HYPERFINE:-0}" != 1 ] && ! command -v hyperfine >/dev/null 2>&1; then
  apt_install hyperfine
fi
have_hyperfine() { [ "${NO_HYPERFINE:-0}" != 1 ] && command -v hyperfine >/dev/null 2>&1; }
if have_hyperfine; then
  TIMER="hyperfine ($(hyperfine --version))"
else
  TIMER="date +%s%N loop"
fi
GNU_TIME=/usr/bin/time
if ! "$GNU_TIME" -v true >/dev/null 2>&1; then
  apt_install time
fi

# ---- Inputs ----------------------------------------------------------------------------
WORK=$(mktemp -d "${TMPDIR:-/tmp}/qlx-bench.XXXXXX")
if [ "${KEEP:-0}" = 1 ]; then
  say "inputs kept in $WORK"
else
  trap 'rm -rf "$WORK"' EXIT
fi
# generate DIR [GENERATOR OPTIONS]: the inputs of all three programs under DIR, with
# the installation's settings and definitions beside the circuits.
generate() {
  out=$1
  shift
  "$BIN/gen_inputs" "$INSTALL/COMPEDIT.QLX" "$out" "$@"
  for d in nuvotrex veldrix; do cp "$INSTALL/QLX.DAT" "$INSTALL/COMPEDIT.QLX" "$out/$d/"; done
  mkdir -p "$out/lombarix/OUT"
}
say "== Generating inputs in $WORK"
generate "$WORK/full"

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

# peak_kb COMMAND: the peak resident set size of one run of COMMAND, in KiB ("-" when
# GNU time is not there).
peak_kb() {
  if "$GNU_TIME" -v true >/dev/null 2>&1; then
    eval "$GNU_TIME -v $1" 2>&1 >/dev/null | sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p'
  else
    echo -
  fi
}

ms() { awk -v ns="$1" 'BEGIN { printf "%.2f", ns / 1e6 }'; }

# instructions COMMAND: the instructions one run of COMMAND executes in the current
# directory (valgrind's callgrind, the whole process), "-" without valgrind or with
# NO_INSTRUCTIONS=1. Unlike wall time they do not depend on what else the machine does.
have_valgrind() { [ "${NO_INSTRUCTIONS:-0}" != 1 ] && command -v valgrind >/dev/null 2>&1; }
instructions() {
  if have_valgrind; then
    eval "valgrind --tool=callgrind --callgrind-out-file=/dev/null $1" 2>&1 >/dev/null |
      sed -n 's/^==[0-9]*== Collected : //p'
  else
    echo -
  fi
}
mega() { case $1 in -) echo - ;; *) awk -v n="$1" 'BEGIN { printf "%.1f", n / 1e6 }' ;; esac; }

FAILED=0
RESULTS=""
MEMORY=""
COUNTS=""
# floor_command INPUTS OUTPUTS: the io_floor command line that reads the input files
# and writes, under floor/, one file of the same size for each output file.
floor_command() {
  mkdir -p floor
  outs=""
  for f in $2; do outs="$outs floor/$(basename "$f")=$(wc -c <"$f")"; done
  printf '%s' "$BIN/io_floor $1 --$outs"
}

# check NAME COMMAND: runs the program once in the current directory; false (and the
# start of its messages) when it fails.
check() {
  rc=0
  sh -c "$2" >"$WORK/$1.out" 2>"$WORK/$1.err" || rc=$?
  if [ "$rc" != 0 ]; then
    say "$1 FAILED on the generated input (exit status $rc):"
    head -n 20 "$WORK/$1.err"
    FAILED=1
    return 1
  fi
  if [ -s "$WORK/$1.err" ]; then
    say "$1 wrote to standard error:"
    head -n 20 "$WORK/$1.err"
  fi
  return 0
}

# bench NAME DIR RUNS PROGRAM-COMMAND INPUT-FILES OUTPUT-FILES: checks that the program
# succeeds once, then times it, its floor, its whole-or-nothing floor and cat of its
# input files, measures the peak memory of each and counts the instructions of the
# program and its floor.
bench() {
  name=$1 dir=$2 runs=$3 cmd=$4
  cd "$dir"
  files=$(eval "echo $5")
  if ! check "$name" "$cmd"; then
    cd "$ROOT"
    return 0
  fi
  outputs=$(eval "echo $6")
  bytes=$(cat $files | wc -c)
  out_bytes=$(cat $outputs | wc -c)
  floor_cmd=$(floor_command "$files" "$outputs")
  prog=$(median_ns "$runs" "$cmd")
  floor=$(median_ns "$runs" "$floor_cmd")
  # The same floor writing whole-or-nothing (temporary file, rename), as the programs do.
  replace_cmd=$(printf '%s' "$floor_cmd" | sed 's|io_floor |io_floor --replace |')
  replace_floor=$(median_ns "$runs" "$replace_cmd")
  replace_ratio=$(awk -v a="$prog" -v b="$replace_floor" 'BEGIN { printf "%.1f", a / b }')
  cat_ns=$(median_ns "$runs" "cat $files")
  ratio=$(awk -v a="$prog" -v b="$floor" 'BEGIN { printf "%.1f", a / b }')
  RESULTS="$RESULTS$(printf '%-9s %5s %10s %10s %10s %10s %10s %10s %7sx %8sx' "$name" "$runs" "$bytes" "$out_bytes" "$(ms "$prog")" "$(ms "$floor")" "$(ms "$replace_floor")" "$(ms "$cat_ns")" "$ratio" "$replace_ratio")
"
  MEMORY="$MEMORY$(printf '%-9s %12s %12s %12s' "$name" "$(peak_kb "$cmd")" "$(peak_kb "$floor_cmd")" "$(peak_kb "cat $files")")
"
  COUNTS="$COUNTS$(printf '%-9s %14s %14s' "$name" "$(mega "$(instructions "$cmd")")" "$(mega "$(instructions "$floor_cmd")")")
"
  cd "$ROOT"
}

NUVOTREX_CMD="$PROGS/nuvotrex 'OLD/*' NEW"
NUVOTREX_IN="QLX.DAT COMPEDIT.QLX OLD/*.NET OLD/LIBRARY.BIG NEW/BIG.ALS"
NUVOTREX_OUT="NEW/*.CIR"
VELDRIX_CMD="$PROGS/veldrix BIG TDA 2"
VELDRIX_IN="QLX.DAT COMPEDIT.QLX DATA/BIG.CIR DATA/SUB*.CIR DATA/BIG.ALS DATA/BIG.RLC DATA/BIG.OPA DATA/BIG.DIO DATA/BIG.BJT DATA/BIG.MOS DATA/BIG.JFT DATA/BIG.PUL DATA/BIG.SIN DATA/BIG.POL"
VELDRIX_OUT="DATA/BIG.TDA"

say "== Timing with $TIMER"
bench lombarix "$WORK/full/lombarix" "$RUNS_LOMBARIX" \
  "$PROGS/lombarix LIBRARY.BIG OUT" "LIBRARY.BIG" "OUT/*"
bench nuvotrex "$WORK/full/nuvotrex" "$RUNS_NUVOTREX" "$NUVOTREX_CMD" "$NUVOTREX_IN" "$NUVOTREX_OUT"
bench veldrix "$WORK/full/veldrix" "$RUNS_VELDRIX" "$VELDRIX_CMD" "$VELDRIX_IN" "$VELDRIX_OUT"

say ""
say "== Medians (wall time, ms; floor = io_floor reading the inputs and writing the outputs;"
say "   floor w/n = the same writing each output whole-or-nothing: temporary file, rename)"
printf '%-9s %5s %10s %10s %10s %10s %10s %10s %8s %9s\n' program runs "in bytes" "out bytes" median floor "floor w/n" cat ratio "ratio w/n"
printf '%s' "$RESULTS"
say ""
say "== Peak memory (maximum resident set size, KiB, GNU time)"
printf '%-9s %12s %12s %12s\n' program program floor cat
printf '%s' "$MEMORY"
say ""
say "== Instructions (millions, one run, callgrind)"
printf '%-9s %14s %14s\n' program program floor
printf '%s' "$COUNTS"
say ""
W=$WORK/full
say "outputs: lombarix $(ls "$W/lombarix/OUT" | wc -l) files," \
  "nuvotrex $(ls "$W/nuvotrex/NEW" | grep -c '\.CIR$') circuit files," \
  "veldrix deck $(wc -l <"$W/veldrix/DATA/BIG.TDA") lines ($(wc -c <"$W/veldrix/DATA/BIG.TDA") bytes)"

# ---- Scaling ---------------------------------------------------------------------------
# A quarter, a half and the whole of each input that can grow: nuvotrex's circuit list
# (700 circuits) and the size of veldrix's 25 subcircuits (500 components each, beside
# the main circuit's 500). lombarix reads one buffer of fixed size and has no such
# input. A run has a fixed part (the process, the library, veldrix's main circuit and
# model cards) besides the part that grows, so linearity is read off the cost of each
# added unit: from the quarter to the half, and from the half to the whole. The change
# column compares the second with the first; the per-unit columns give the cost of the
# whole run divided by its units, fixed part included.
if [ "${NO_SCALING:-0}" != 1 ]; then
  say ""
  say "== Scaling (median wall time and instructions; per unit: the whole run / its units;"
  say "   per added unit: the increase from the row above / the units added)"
  for q in 1 2 4; do
    generate "$WORK/scale$q" --circuits $((175 * q)) --sub-components $((125 * q)) >/dev/null
  done
  SCALE=""
  for prog in nuvotrex veldrix; do
    prev=""
    first_slope_t="" first_slope_n=""
    for q in 1 2 4; do
      cd "$WORK/scale$q/$prog"
      if [ "$prog" = nuvotrex ]; then
        units=$((175 * q)) cmd=$NUVOTREX_CMD runs=$RUNS_NUVOTREX
      else
        units=$((500 + 25 * 125 * q)) cmd=$VELDRIX_CMD runs=$RUNS_VELDRIX
      fi
      if check "$prog-scale$q" "$cmd"; then
        t=$(median_ns "$runs" "$cmd")
        n=$(instructions "$cmd")
        [ "$n" = - ] && n=0
        # The row, then on a line of its own the cost per added unit (time, instructions).
        out=$(awk -v name="$prog" -v u="$units" -v t="$t" -v n="$n" -v prev="$prev" \
          -v ft="$first_slope_t" -v fn="$first_slope_n" 'BEGIN {
            printf "%-9s %8d %12.2f %12.2f %12.0f", name, u, t / 1e6, t / u / 1e3, n / u
            if (prev == "") { printf " %14s %14s %9s\n", "", "", ""; exit }
            split(prev, p, " "); st = (t - p[2]) / (u - p[1]); sn = (n - p[3]) / (u - p[1])
            printf " %14.2f %14.0f", st / 1e3, sn
            if (ft == "") printf " %9s\n", ""
            else printf " %+8.1f%%\n", (fn > 0 ? (sn / fn - 1) : (st / ft - 1)) * 100
            printf "%.17g %.17g\n", st, sn }')
        row=$(printf '%s\n' "$out" | sed -n 1p)
        slopes=$(printf '%s\n' "$out" | sed -n 2p)
        if [ -n "$slopes" ] && [ -z "$first_slope_t" ]; then
          first_slope_t=${slopes% *} first_slope_n=${slopes#* }
        fi
        prev="$units $t $n"
        SCALE="$SCALE$row
"
      fi
      cd "$ROOT"
    done
  done
  printf '%-9s %8s %12s %12s %12s %14s %14s %9s\n' program units "median ms" "us per unit" "instr/unit" \
    "us per added" "instr/added" change
  printf '%s' "$SCALE"
  say "(change: the cost per added unit from the half to the whole against that from the quarter"
  say " to the half, in instructions when valgrind counted them, else in wall time)"
fi
exit "$FAILED"
