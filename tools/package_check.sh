#!/usr/bin/env bash
# Builds the Debian package of a build directory with CPack and checks what
# `dpkg-deb -x` gives: the version of the package is the project's, every program
# runs and answers --version (or --help for the tools), every program has a manual
# page that formats without warnings, the three programs have bash completion, and
# the README's walkthrough runs as written on the installed example.
# Usage: package_check.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
deb=$build/packages/qlx-suite_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAILED: no package $deb" >&2; exit 1; }
echo "Package: $deb"
dpkg-deb -f "$deb" Package Version Depends Suggests

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
# The form opens libtinfo at run time, so no scan of the programs finds it.
dpkg-deb -f "$deb" Depends | grep -q 'libtinfo6' || fail "the package does not depend on libtinfo6"
for program in veldrix nuvotrex lombarix; do
  out=$("$root/usr/bin/$program" --version) || fail "$program --version exits $?"
  case "$out" in
    # One version for the suite, from the project.
    "$program (QLX circuit file suite) $version") ;;
    *) fail "$program --version prints '$out'" ;;
  esac
  [ -f "$root/usr/share/bash-completion/completions/$program" ] || fail "no bash completion for $program"
done
for tool in qlxtool rawprobe; do
  "$root/usr/bin/$tool" --help >/dev/null || fail "$tool --help exits $?"
done
pages=()
for program in "$root"/usr/bin/*; do
  page=$root/usr/share/man/man1/$(basename "$program").1
  if [ -f "$page" ]; then pages+=("$page"); else fail "no manual page for $(basename "$program")"; fi
done
bash tests/install/man_pages.sh "$version" "${pages[@]}" || fail "manual pages"
[ -f "$root/usr/share/doc/qlx-suite/copyright" ] || fail "no copyright file"
bash tests/install/readme_walkthrough.sh README.md "$root/usr" >"$root/walkthrough.log" 2>&1 ||
  { cat "$root/walkthrough.log" >&2; fail "the README's walkthrough on the installed example"; }
tail -n 1 "$root/walkthrough.log"
[ $failed -eq 0 ] && echo "The package installs programs that run."
exit $failed
