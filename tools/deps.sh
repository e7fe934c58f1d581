#!/usr/bin/env bash
# Installs the Debian packages the suite's build, tests, fuzz targets (clang and its
# fuzzer runtime) and demo (gnuplot for its plots, rsvg-convert and xmllint for checking its
# drawings) need, when any is missing. Needs root for apt-get;
# otherwise names what is missing and fails.
set -euo pipefail
need=()
for pkg in g++ cmake ninja-build libgtest-dev libfmt-dev libncurses-dev ngspice tmux \
    clang libclang-rt-14-dev gnuplot-nox librsvg2-bin libxml2-utils; do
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
