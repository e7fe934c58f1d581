#!/usr/bin/env bash
# Formats each manual page with man's warnings on; any warning fails the check, and so
# does a .TH line that does not name the suite's version (a page not configured).
# Exit 77 (skipped) when man is not installed.
# Usage: man_pages.sh VERSION PAGE...
set -uo pipefail
command -v man >/dev/null 2>&1 || { echo "man is not installed"; exit 77; }
version=$1; shift
failed=0
for page in "$@"; do
  if ! head -n 1 "$page" | grep -q "^\.TH .* \"qlx_suite $version\" "; then
    echo "FAILED: $page: the .TH line does not name qlx_suite $version"
    failed=1
  fi
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "FAILED: $page"
    printf '%s\n' "$warnings"
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "$# manual pages without warnings"
exit $failed
