#!/usr/bin/env bash
# Installs the Debian packages the suite needs, when any is missing. Needs root for
# apt-get; otherwise names what is missing and fails.
#   bash tools/deps.sh demo   what building the programs, simulating their decks and
#                             plotting the results (gnuplot) need
#   bash tools/deps.sh test   that, and what the tests need: GoogleTest, tmux for the
#                             form's terminal tests, man for checking the manual pages,
#                             dpkg-dev and file for the Debian package, clang and its fuzzer
#                             runtime for the fuzz targets, rsvg-convert and xmllint for
#                             checking the drawings (the default)
set -euo pipefail
build=(g++ cmake ninja-build libfmt-dev libncurses-dev ngspice gnuplot-nox)
tests=(libgtest-dev tmux man-db dpkg-dev file clang libclang-rt-14-dev librsvg2-bin libxml2-utils)
case "${1:-test}" in
  demo) wanted=("${build[@]}") ;;
  test) wanted=("${build[@]}" "${tests[@]}") ;;
  *) echo "Usage: bash tools/deps.sh [demo|test]" >&2; exit 2 ;;
esac
need=()
for pkg in "${wanted[@]}"; do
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
