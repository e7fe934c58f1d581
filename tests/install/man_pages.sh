#!/usr/bin/env bash
# Formats each manual page with man's warnings on; any warning fails the check.
# Exit 77 (skipped) when man is not installed.
# Usage: man_pages.sh PAGE...
set -uo pipefail
command -v man >/dev/null 2>&1 || { echo "man is not installed"; exit 77; }
failed=0
for page in "$@"; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "FAILED: $page"
    printf '%s\n' "$warnings"
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "$# manual pages without warnings"
exit $failed
